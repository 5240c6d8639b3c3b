// Device commits: the device-local state a publication changed (agent activity of plans, viewing state of agent
// reports, the rows of changed runs, routing changes), kept as one file "device-commits/<id>.json" of the store,
// so that a rebuild of the database from the documents does not lose it.
//
// A commit is staged in the publication's pending batch and acknowledged by its row in
// `document_device_commits`, written in the writer's transaction. A file without its row is the trace of a
// transaction that did not commit: recover_device_commits replays it. A file with its row is settled and removed
// once the transaction has ended. Staging and recording run inside the caller's transaction; cleanup and
// recovery need none to be open.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "core/json/codec.h"
#include "documents/shared_folders/routing_delta.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

class PendingBatch;

struct DeviceChoice {
  std::string plan_id;
  bool active = false;
  std::string enabled_at;
};
const core::json::RecordSpec& describe(const DeviceChoice*);

struct DeviceReportChoice {
  std::string report_id;
  std::string session_id;
  bool is_viewed = false;
  bool is_deferred = false;
  std::optional<std::string> last_opened_at;
};
const core::json::RecordSpec& describe(const DeviceReportChoice*);

// The whole `agent_reports` row of a run (a row object), or null when the row no longer exists.
struct DeviceReportExecution {
  std::string report_id;
  nlohmann::json payload;
};
const core::json::RecordSpec& describe(const DeviceReportExecution*);

// One commit file: compact JSON, members in this order.
struct DeviceCommit {
  std::string id;
  std::vector<DeviceChoice> choices;
  std::vector<DeviceReportChoice> report_choices;
  std::vector<DeviceReportExecution> report_executions;
  RoutingDelta routing;
};
const core::json::RecordSpec& describe(const DeviceCommit*);

// Stages the commit of the given plans, reports and runs (values as the transaction leaves them, lists in the
// order given) and the routing delta under "device-commits/<new uuid>.json"; none when the three lists and the
// delta are empty.
core::Result<std::optional<std::string>> stage_device_commit(core::Connection& c,
                                                             const std::vector<std::string>& plan_ids,
                                                             const std::vector<std::string>& report_ids,
                                                             const std::vector<std::string>& run_ids,
                                                             PendingBatch& batch);

// Acknowledges a commit: its row in `document_device_commits`.
core::Result<void> record_device_commit(core::Connection& c, std::string_view id);

// Whether the commit has its row.
core::Result<bool> device_commit_acknowledged(core::Connection& c, std::string_view id);

// The commit files of the store as (path, id), in listing order; none when the folder does not exist. Entries
// without the extension "json" are skipped. Fails with "Invalid device commit file" (a ".json" entry that is not a
// regular file), "Invalid device commit identity", "Invalid UUID" (a name that is not one) or the system's error.
core::Result<std::vector<std::pair<std::filesystem::path, std::string>>> list_device_commit_files();

// Removes the file (flushing its folder), then its row.
core::Result<void> remove_device_commit(core::Connection& c, const std::filesystem::path& file, std::string_view id);

// Removes every acknowledged commit file with its row; unacknowledged files stay for recovery. Requires that no
// transaction is open. Never fails: the first failure ends it with the warning "Device commit cleanup deferred
// until recovery".
void remove_settled_device_commits(core::Connection& c);

// Settles the commit files, in listing order: an acknowledged one is removed with its row; the one unacknowledged
// commit, if any, is read, checked against its file name and applied in a transaction of its own (routing, agent
// activity, report viewing state in `report_local_state` and the index, run checkpoints in `agent_run_state`,
// acknowledgement, routing marks cleared), then removed. Requires that no transaction is open ("Device recovery
// requires a completed SQL transaction"). Fails, before anything is applied, with "Multiple device commits lack
// acknowledgements; restore the complete device data", the listing's or the reader's error or "Mismatched device
// commit identity"; inside the transaction, which is then rolled back, with "Mismatched execution checkpoint" (a
// payload that is not an object whose string `id` is its report's), the date parser's error for a timestamp that
// is not RFC 3339, a routing refusal or the database's error.
core::Result<void> recover_device_commits(core::Connection& c);

}  // namespace quillet::documents
