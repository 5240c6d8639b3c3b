// The view bridge: requests to the view that owns a mounted view scope (event "automation-view", answered
// through automation_view_response), and the back end's side of the view operations' read path: paging the
// reported views, checking a snapshot against its request and publishing it with portable label ids.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/views/view_bridge.h"
#include "application_api_types/views/view_requests.h"
#include "core/error.h"
#include "core/sqlite.h"
#include "view_bridge/view_registry.h"

namespace quillet::view_bridge {

// CAPABILITY_UNAVAILABLE, retryable, "The view is unavailable; reopen or wait for the application view".
core::ApiError view_unavailable_error();
// VALIDATION_FAILED "Invalid native view response": a reply that does not fit its request.
core::ApiError invalid_native_view_response();
// NOT_FOUND "The view scope is closed or reloaded", details {"repair_operations": ["views.list"]}.
core::ApiError view_scope_closed_error();

// Sends `action` (a JSON object text whose "kind" names the action) to the view that owns `scope_id` and
// waits at most `timeout` for its answer. Fails with INVALID_ARGUMENT "Invalid view scope identity" for a scope
// id that is not a UUID, view_scope_closed_error for a scope not registered or whose view is not attached, the
// error the view answered with, and CAPABILITY_UNAVAILABLE (retryable) "The view is unavailable; reopen or
// wait for the application view" when there is no handle, the event cannot go out, no answer comes in time or
// the view goes away meanwhile.
core::Result<application_api_types::ViewBridgeResult> send_view_request(std::string_view scope_id,
                                                                        std::string_view action_json,
                                                                        Clock::duration timeout = kFrontEndDeadline);
// The action text of a get: {"kind": "get", "request": {"scope_id", "expected_revision" or null}}.
std::string view_get_action(std::string_view scope_id, const std::optional<std::string>& expected_revision);

// The answer of the window `calling_label` (argument `ack`, a ViewBridgeAcknowledgement). Fails when `ack`
// does not decode; an answer to no pending request, or from a window or view other than the addressed one, is
// dropped.
core::Result<void> automation_view_response(std::string_view calling_label, const nlohmann::json& ack);

// Fails and removes every pending request addressed to the view `view_id`.
void fail_view_requests_of_view(std::string_view view_id);
bool view_request_pending(std::string_view request_id);

// --- views.list ---

// The page size of a views.list: `limit` or 200; INVALID_ARGUMENT "Invalid view page range" for a limit outside
// 1..200 or a cursor that is not a UUID.
core::Result<std::size_t> views_page_size(const application_api_types::ViewsListRequest& request);
// The view ids of the application-screen summaries whose view confirms a fresh get of its scope at its
// revision with a snapshot of the same view; failures only leave a view out. One request per such summary,
// in order.
ViewIdSet eligible_application_view_ids(const std::vector<application_api_types::ViewSummary>& summaries,
                                        Clock::duration timeout = kFrontEndDeadline);
// Up to `limit` summaries after `cursor` (byte order of scope ids) that are listed: application, document and
// history screens only when their view is eligible. `next_cursor` is the last scope id taken when another
// listed summary follows a non-empty page.
application_api_types::ViewsPage take_views_page(const std::vector<application_api_types::ViewSummary>& summaries,
                                                 const ViewIdSet& eligible, const std::optional<std::string>& cursor,
                                                 std::size_t limit);
nlohmann::json views_page_json(const application_api_types::ViewsPage& page);

// --- views.get ---

// The snapshot answers the requested scope (else invalid_native_view_response) at the expected revision when
// one is given (else REVISION_CONFLICT "The view changed; reread it").
core::Result<void> check_view_reply_scope(const application_api_types::FrontEndViewSnapshot& snapshot,
                                          std::string_view scope_id,
                                          const std::optional<std::string>& expected_revision);
// The snapshot in its published form: an attachments view's memo must still exist ("Live memo missing"), and a
// filters view's local label numbers become portable label ids, read under the storage gate (a number without
// a portable id fails the call). Storage failures come back as they are.
core::Result<application_api_types::ViewSnapshot> publish_view_snapshot(
    application_api_types::FrontEndViewSnapshot snapshot);
// The filters state with its tag and category numbers replaced by their portable ids, read on `c`, in order;
// a number without a portable id fails.
core::Result<application_api_types::FiltersViewState> publish_filters_on(
    core::Connection& c, const application_api_types::FiltersViewStateOf<std::int64_t>& filters);
nlohmann::json view_snapshot_json(const application_api_types::ViewSnapshot& snapshot);

}  // namespace quillet::view_bridge
