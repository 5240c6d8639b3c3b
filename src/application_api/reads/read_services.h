// What the storage reads ask of the running application beyond the database: whether every editor view has an
// attached editor session, the stored receipts of earlier mutating calls, the delivery state of the editor write
// a receipt started, and the current status of a Shared-folder move. Each is one function in a process-wide
// set that the application installs at start-up and tests replace; a function left empty answers as an
// application with no editor view, no tracked delivery and no move would, and receipts are read from their files
// in the document store.
//
// Threading: install_read_services and read_services may be called from any thread; read_services hands out a
// copy, so a call never sees the set change under it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/error.h"

namespace quillet::application_api::reads {

// A stored operation receipt, as far as the receipt reads use it.
struct StoredOperationRecord {
  std::string client_id;
  nlohmann::json result = nlohmann::json::object();
  // The request that a resumable operation recorded, already in its JSON form {"operation", "arguments"}.
  std::optional<nlohmann::json> original_request;
};

struct ReadServices {
  // True when at least one editor view is registered and every registered view has an attached editor session.
  std::function<bool()> editor_sessions_all_attached = {};
  // The receipt stored under a receipt id (64 lower-case hex digits), none when there is none, or the read error.
  std::function<core::Result<std::optional<StoredOperationRecord>>(std::string_view receipt_id)>
      load_operation_record = {};
  // "pending", "applied", "editor_conflict_preserved", "no_open_editor", "unavailable" or
  // "unknown_after_restart" for a receipt id.
  std::function<std::string(std::string_view receipt_id)> editor_delivery_state = {};
  // The current status of a Shared-folder move as its JSON value, or the error ("Move not found").
  std::function<core::Result<nlohmann::json>(std::string_view move_id)> current_move_status = {};
};

// Replaces the process-wide set.
void install_read_services(ReadServices services);
// A copy of the process-wide set, each empty function replaced by its default answer.
ReadServices read_services();

}  // namespace quillet::application_api::reads
