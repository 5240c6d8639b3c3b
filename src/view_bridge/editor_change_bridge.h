// The answering side of change announcements: after a mutating operation the back end tells the web views that
// documents changed, and keeps an announcement under the operation id with the time it was made, the view it
// concerns and three flags. Each web view answers with automation_editor_changed_response, whose
// acknowledgement sets the flags; the operation's editor delivery state is read from them afterwards.
//
// Thread use: every function may be called from any thread; the registry has its own lock.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "view_bridge/mailbox.h"

namespace quillet::view_bridge {

// How long after an announcement a view's acknowledgement still reports on it.
inline constexpr std::chrono::seconds kChangeAcknowledgementWindow{5};

// What the views reported about one announced change. Flags are only ever set, never cleared.
struct ChangeAnnouncementFlags {
  bool applied = false;             // a view applied the change in one of its editor scopes
  bool conflict_preserved = false;  // a view kept an editing conflict instead of applying it
  bool unavailable = false;         // a view's editor could not take it, or answered too late
  bool operator==(const ChangeAnnouncementFlags&) const = default;
};

// Keeps (or replaces) the announcement of `operation_id`, made at `made_at`, concerning the view `view_id`
// (empty when it concerns no view in particular), with its flags cleared.
void record_change_announcement(std::string_view operation_id, std::string_view view_id,
                                Clock::time_point made_at = Clock::now());
// The flags of the announcement of `operation_id`; none when there is none.
std::optional<ChangeAnnouncementFlags> change_announcement_flags(std::string_view operation_id);
// Forgets the announcement of `operation_id`.
void forget_change_announcement(std::string_view operation_id);

// Whether `operation_id` names an announced change: 64 hexadecimal digits of either case, after one leading
// "editor:" if present.
bool is_change_operation_id(std::string_view operation_id);

// The answer of the window `calling_label` (command automation_editor_changed_response, argument `ack`, an
// EditorChangedAcknowledgement), received at `now`. In this order it fails, changing nothing, when `ack` does
// not decode, when the window's current view is not `viewId` ("Editor session expired"), when `operationId` is
// malformed or two deliveries name one scope ("Invalid editor acknowledgement"). Then the announcement stored
// under the whole `operationId`, when there is one: younger than the acknowledgement window and concerning
// `viewId`, it becomes unavailable when `available` is false, applied when a delivery was applied, conflict
// preserved when a delivery preserved a conflict; as old as the window or older, it becomes unavailable when it
// concerns a view. Every other answer is accepted and changes nothing.
core::Result<void> automation_editor_changed_response(std::string_view calling_label, const nlohmann::json& ack,
                                                      Clock::time_point now = Clock::now());

}  // namespace quillet::view_bridge
