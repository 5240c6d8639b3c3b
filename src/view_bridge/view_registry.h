// The attached-view registry: for each application web view, by its window label, the id of the front-end view
// that reported itself there, or none while its page loads or after its view detached.
//
// Writers are the front end's heartbeat and detach reports and two window hooks of the shell (a window
// destroyed, a page load started). Each writer changes the map under its lock, wakes every waiter, and only
// then releases what belonged to a view that went away (detach_automation_view, detach.h). Request senders
// wait here, with a deadline, until every web view has connected.
//
// Thread use: every function may be called from any thread. Deadlines are instants of the monotonic clock.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/api_error.h"
#include "core/error.h"
#include "view_bridge/mailbox.h"

namespace quillet::view_bridge {

// How long a request to the front end waits for the views to connect and for their answers.
inline constexpr std::chrono::seconds kFrontEndDeadline{30};

// Window label → the view id reported there, none when not connected.
using ViewBindings = std::map<std::string, std::optional<std::string>, std::less<>>;
// Distinct view ids in ascending byte order.
using ViewIdSet = std::set<std::string, std::less<>>;
// The connected windows of a request, label → view id. A request expects one answer per window, so two
// windows that report the same view id are still asked and heard separately.
using ConnectedWindows = std::map<std::string, std::string, std::less<>>;

// --- Queries (pure, over a copy or under the caller's hold of the registry) ---

// True when there is at least one window and every window has a view id.
bool all_views_connected(const ViewBindings& bindings);
// The view ids present, distinct, ascending.
ViewIdSet connected_view_ids(const ViewBindings& bindings);

// --- Reading the registry ---

// The view ids currently bound; empty when no window has a view.
ViewIdSet collect_attached_views();
// The view bound to the window `label`; none when the window has none or is unknown.
std::optional<std::string> attached_view_id(std::string_view label);
// A copy of the whole map.
ViewBindings attached_view_bindings();
// The windows bound to the view `view_id` now.
ConnectedWindows windows_of_view(std::string_view view_id);

// Waits until every web view has connected and returns their view ids. When `deadline` passes first: the
// ApiError with `code`, retryable, "The application view did not finish connecting before the request
// deadline", details {"completion": "not_started", "phase": "waiting", "reason": "renderer_connecting"}. A
// registry connected when the call starts never fails, however early the deadline.
core::Result<ViewIdSet> wait_for_connected_views(core::ErrorCode code, Clock::time_point deadline);
// The same wait, returning each connected window with its view id.
core::Result<ConnectedWindows> wait_for_connected_windows(core::ErrorCode code, Clock::time_point deadline);

// --- Writers ---

// Heartbeat: the window `label` reports the view `view_id`. A different view bound there before is detached;
// repeating the bound view detaches nothing.
void report_view_heartbeat(std::string_view label, std::string_view view_id);
// Detach report: only when `label` is bound to exactly `view_id` does it lose its view, which is detached.
void report_view_detached(std::string_view label, std::string_view view_id);
// The window `label` was destroyed: its entry goes; a view bound there is detached.
void handle_window_destroyed(std::string_view label);
// The window `label` started loading a page: the main window's entry becomes "no view" (created when absent);
// another window's existing entry becomes "no view" and an absent one stays absent. A view bound there is
// detached.
void handle_page_load_started(std::string_view label);

// The label of the application's main window.
inline constexpr std::string_view kMainWindowLabel = "main";

}  // namespace quillet::view_bridge
