// The list-selection bridge: the selectable memo lists the front end's views report (list scopes), requests to
// the view that owns a scope (event "automation-list-selection", answered through
// automation_list_selection_response), and the back end's side of the list-selection operations: paging the
// live scopes, checking each page the front end returns against its request, resolving raw rows into rows with
// live storage preconditions, and the idempotency receipts of updates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/list_selection/list_selection.h"
#include "application_api_types/list_selection/list_selection_bridge.h"
#include "core/error.h"
#include "core/sqlite.h"
#include "view_bridge/view_registry.h"

namespace quillet::view_bridge {

// The window `label` reports every list scope of its view `view_id`, in place of the ones reported before.
// Ignored unless `label` is bound to `view_id`; scopes naming another view are not taken.
void automation_list_scopes(std::string_view label, std::string_view view_id,
                            std::vector<application_api_types::ListSelectionScope> scopes);

// Every scope whose view is attached, in scope id order; the scopes of other views leave the registry.
std::vector<application_api_types::ListSelectionScope> list_live_list_scopes();

// One page of list_selection.scopes: at most `limit` (default 200, 1..200, else INVALID_ARGUMENT "Invalid list
// scope page size") live scopes after `cursor` (a UUID, else INVALID_ARGUMENT "Invalid list scope cursor",
// compared as given), and at most 256 KiB of their compact JSON unless the first alone exceeds it.
core::Result<application_api_types::ListSelectionScopesPage> list_scopes_page(const std::optional<std::uint64_t>& limit,
                                                                              const std::optional<std::string>& cursor);

// The page scope answers the requested scope (else VALIDATION_FAILED "Invalid list view response") at the
// expected revision when one is given (else REVISION_CONFLICT "The list changed during observation; reread
// it").
core::Result<void> check_list_reply_scope(const application_api_types::ListSelectionScope& scope,
                                          std::string_view scope_id,
                                          const std::optional<std::string>& expected_revision);

// What a page request asked for: the scope, revision, first item and size.
struct ListPageRequest {
  std::string scope_id;
  std::optional<std::string> expected_revision;
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> limit;
  bool selected_only = false;  // rows only
};

// The checks of a rows page (kind, scope, counts, next offset, selected rows) and of a choices page. Failures
// are "Invalid list view response" except a changed revision.
core::Result<application_api_types::ListSelectionRawPage> accept_list_rows_reply(
    application_api_types::ListSelectionBridgeResult reply, const ListPageRequest& request);
core::Result<application_api_types::ListSelectionChoicesPage> accept_list_choices_reply(
    application_api_types::ListSelectionBridgeResult reply, const ListPageRequest& request);

// The inbox notification a row names: its memo and current revision, read on the connection.
struct LiveNotification {
  std::string memo_id;
  std::string revision;
};
using NotificationReader = std::function<core::Result<LiveNotification>(core::Connection&, std::string_view)>;

// The rows with the stored memo's id and current revision (source layer), and for a row that names a
// notification its id and current revision; a notification of another memo fails with "Invalid list view
// response", a missing memo with "Stored memo not found". Runs on `c`, the caller holding the storage gate.
core::Result<std::vector<application_api_types::ListSelectionRow>> resolve_list_rows_on(
    core::Connection& c, const std::vector<application_api_types::ListSelectionRawRow>& rows,
    const NotificationReader& read_notification);
// The same through the storage gate (store ready, database open, pending commit replayed, after-write hook).
core::Result<std::vector<application_api_types::ListSelectionRow>> resolve_list_rows(
    const std::vector<application_api_types::ListSelectionRawRow>& rows, const NotificationReader& read_notification);

// Reserves an update's receipt: NOT_FOUND "The list scope is closed or reloaded" for a scope not registered,
// IDEMPOTENCY_CONFLICT "The original list request key has different arguments" for a key kept with another
// digest; the same key and digest pass again.
core::Result<void> reserve_list_receipt(std::string_view scope_id, std::string_view receipt_key,
                                        std::string_view request_digest);

// Sends `request_json` (a front-end request object) to the view that owns `scope_id` and waits at most
// `timeout`. INVALID_ARGUMENT "Invalid list scope identity" for a scope id that is not a UUID, NOT_FOUND "The
// list scope is closed or reloaded" for one not registered, the error the view answered with, and
// CAPABILITY_UNAVAILABLE (retryable) "The list view is unavailable; reopen or wait for the application view"
// when the view is gone, silent or cannot be reached.
core::Result<application_api_types::ListSelectionBridgeResult> send_list_selection_request(
    std::string_view scope_id, std::string_view request_json, Clock::duration timeout = kFrontEndDeadline);
core::Result<void> automation_list_selection_response(std::string_view calling_label, const nlohmann::json& ack);

// What the detach pass does to the view `view_id`: its scopes and receipts go, its pending requests fail and go.
void remove_list_scopes_of_view(std::string_view view_id);
void remove_list_receipts_of_view(std::string_view view_id);
void fail_list_selections_of_view(std::string_view view_id);
bool list_selection_pending(std::string_view request_id);

}  // namespace quillet::view_bridge
