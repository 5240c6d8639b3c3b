#include "view_bridge/list_selection_bridge.h"

#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "core/uuid.h"
#include "db/db.h"
#include "documents/memo_loading.h"
#include "view_bridge/app_handle.h"
#include "view_bridge/front_end.h"
#include "view_bridge/pending_table.h"
#include "view_bridge/view_round_trip.h"

namespace quillet::view_bridge {

namespace types = application_api_types;
using core::ErrorCode;

namespace {

constexpr std::uint64_t kDefaultListPageSize = 200;
constexpr std::size_t kScopesPageBytes = 256 * 1024;

struct ListScopeEntry {
  std::string owner;  // the label of the window that reported it
  types::ListSelectionScope scope;
};

struct ListScopeRegistry {
  std::mutex mutex;
  std::map<std::string, ListScopeEntry, std::less<>> scopes;
};

ListScopeRegistry& list_scope_registry() {
  static ListScopeRegistry registry;
  return registry;
}

struct ListReceipt {
  std::string view_id;
  std::string request_digest;
};

struct ListReceipts {
  std::mutex mutex;
  std::map<std::string, ListReceipt, std::less<>> by_key;
};

ListReceipts& list_selection_receipts() {
  static ListReceipts receipts;
  return receipts;
}

using ListSelectionTable = PendingTable<types::ListSelectionBridgeOutcome>;

ListSelectionTable& pending_list_selections() {
  static ListSelectionTable table;
  return table;
}

core::ApiError invalid_list_view_response() {
  return core::ApiError::make(ErrorCode::ValidationFailed, "Invalid list view response", false);
}

core::ApiError list_view_unavailable() {
  return core::ApiError::make(ErrorCode::CapabilityUnavailable,
                              "The list view is unavailable; reopen or wait for the application view", true);
}

std::unexpected<core::Error> list_failure(core::ApiError error) {
  return std::unexpected(core::into_error(std::move(error)));
}

// Counts and next offset of a page of `count` items from `offset` within `total` items.
core::Result<void> check_page_counts(std::uint64_t offset, std::size_t count, std::uint64_t total,
                                     const std::optional<core::json::Size>& next_offset,
                                     const std::optional<std::uint64_t>& limit) {
  if (count > std::numeric_limits<std::uint64_t>::max() - offset) return list_failure(invalid_list_view_response());
  const std::uint64_t end = offset + count;
  if (count > limit.value_or(kDefaultListPageSize) || end > total) return list_failure(invalid_list_view_response());
  if (next_offset.has_value() != (end < total)) return list_failure(invalid_list_view_response());
  if (next_offset && (count == 0 || next_offset->value != end)) return list_failure(invalid_list_view_response());
  return {};
}

std::string list_request_payload(const std::string& request_id, std::string_view view_id, std::string_view scope_id,
                                 std::string_view request_json) {
  core::json::TextWriter w;
  w.begin_object();
  w.key("requestId");
  w.string(request_id);
  w.key("expiresAt");
  w.number(expires_at_millis(Clock::now() + kFrontEndDeadline));
  w.key("viewId");
  w.string(view_id);
  w.key("scopeId");
  w.string(scope_id);
  w.key("request");
  w.raw(request_json);
  w.end_object();
  return w.take();
}

// The view of the registered list scope `scope_id`; NOT_FOUND "The list scope is closed or reloaded" when none.
core::Result<std::string> list_scope_view_id(std::string_view scope_id) {
  ListScopeRegistry& registry = list_scope_registry();
  std::lock_guard guard(registry.mutex);
  auto it = registry.scopes.find(scope_id);
  if (it == registry.scopes.end()) {
    return core::api_failure(ErrorCode::NotFound, "The list scope is closed or reloaded");
  }
  return it->second.scope.view_id;
}

}  // namespace

void automation_list_scopes(std::string_view label, std::string_view view_id,
                            std::vector<types::ListSelectionScope> scopes) {
  if (attached_view_id(label) != view_id) return;
  ListScopeRegistry& registry = list_scope_registry();
  std::lock_guard guard(registry.mutex);
  std::erase_if(registry.scopes, [&](const auto& entry) { return entry.second.scope.view_id == view_id; });
  for (auto& scope : scopes) {
    if (scope.view_id != view_id) continue;
    std::string key = scope.scope_id;
    registry.scopes.insert_or_assign(std::move(key), ListScopeEntry{std::string(label), std::move(scope)});
  }
}

std::vector<types::ListSelectionScope> list_live_list_scopes() {
  const ViewIdSet live = collect_attached_views();
  ListScopeRegistry& registry = list_scope_registry();
  std::lock_guard guard(registry.mutex);
  std::erase_if(registry.scopes, [&](const auto& entry) { return !live.contains(entry.second.scope.view_id); });
  std::vector<types::ListSelectionScope> scopes;
  scopes.reserve(std::max<std::size_t>(registry.scopes.size(), 4));
  for (const auto& entry : registry.scopes) scopes.push_back(entry.second.scope);
  return scopes;
}

core::Result<types::ListSelectionScopesPage> list_scopes_page(const std::optional<std::uint64_t>& limit,
                                                              const std::optional<std::string>& cursor) {
  if (limit && (*limit < 1 || *limit > kDefaultListPageSize)) {
    return core::api_failure(ErrorCode::InvalidArgument, "Invalid list scope page size");
  }
  if (cursor && !core::Uuid::parse_lenient(*cursor)) {
    return core::api_failure(ErrorCode::InvalidArgument, "Invalid list scope cursor");
  }
  const std::uint64_t page_size = limit.value_or(kDefaultListPageSize);
  types::ListSelectionScopesPage page;
  std::size_t bytes = 0;
  for (auto& scope : list_live_list_scopes()) {
    if (cursor && !(scope.scope_id > *cursor)) continue;
    const std::size_t measure = core::json::to_text(scope).size();
    if (page.items.size() == page_size || (!page.items.empty() && bytes + measure > kScopesPageBytes)) {
      page.next_cursor = page.items.back().scope_id;
      break;
    }
    bytes += measure;
    page.items.push_back(std::move(scope));
  }
  return page;
}

core::Result<void> check_list_reply_scope(const types::ListSelectionScope& scope, std::string_view scope_id,
                                          const std::optional<std::string>& expected_revision) {
  if (scope.scope_id != scope_id) return list_failure(invalid_list_view_response());
  if (expected_revision && scope.revision != *expected_revision) {
    return core::api_failure(ErrorCode::RevisionConflict, "The list changed during observation; reread it");
  }
  return {};
}

core::Result<types::ListSelectionRawPage> accept_list_rows_reply(types::ListSelectionBridgeResult reply,
                                                                 const ListPageRequest& request) {
  auto* rows = std::get_if<types::ListSelectionGetReply>(&reply);
  if (rows == nullptr) return list_failure(invalid_list_view_response());
  types::ListSelectionRawPage& page = rows->page;
  QUILLET_TRY(check_list_reply_scope(page.scope, request.scope_id, request.expected_revision));
  const std::uint64_t total = request.selected_only ? page.scope.selected_row_count : page.scope.row_count;
  QUILLET_TRY(check_page_counts(request.offset, page.items.size(), total, page.next_offset, request.limit));
  if (request.selected_only && std::ranges::any_of(page.items, [](const auto& row) { return !row.selected; })) {
    return list_failure(invalid_list_view_response());
  }
  return std::move(page);
}

core::Result<types::ListSelectionChoicesPage> accept_list_choices_reply(types::ListSelectionBridgeResult reply,
                                                                        const ListPageRequest& request) {
  auto* choices = std::get_if<types::ListSelectionChoicesReply>(&reply);
  if (choices == nullptr) return list_failure(invalid_list_view_response());
  types::ListSelectionChoicesPage& page = choices->page;
  QUILLET_TRY(check_list_reply_scope(page.scope, request.scope_id, request.expected_revision));
  QUILLET_TRY(check_page_counts(request.offset, page.items.size(), page.choice_count, page.next_offset, request.limit));
  return std::move(page);
}

core::Result<std::vector<types::ListSelectionRow>> resolve_list_rows_on(
    core::Connection& c, const std::vector<types::ListSelectionRawRow>& rows,
    const NotificationReader& read_notification) {
  std::vector<types::ListSelectionRow> resolved;
  resolved.reserve(std::max<std::size_t>(rows.size(), 4));
  for (const auto& raw : rows) {
    auto memo = QUILLET_TRY(documents::load_memo_with_revision(c, raw.memo_id, true));
    if (!memo || !memo->document_revision) return core::fail("Stored memo not found");
    types::ListSelectionRow row;
    row.row_id = raw.row_id;
    row.source = types::MemoExportSource{.memo_id = memo->memo.id,
                                         .expected_revision = *memo->document_revision,
                                         .text_layer = types::TextLayer::Source,
                                         .editor_snapshot = std::nullopt};
    row.selected = raw.selected;
    row.origin = raw.origin;
    if (raw.notification_id) {
      LiveNotification notification = QUILLET_TRY(read_notification(c, *raw.notification_id));
      if (notification.memo_id != raw.memo_id) return list_failure(invalid_list_view_response());
      row.notification = types::NotificationPrecondition{*raw.notification_id, std::move(notification.revision)};
    }
    resolved.push_back(std::move(row));
  }
  return resolved;
}

core::Result<std::vector<types::ListSelectionRow>> resolve_list_rows(
    const std::vector<types::ListSelectionRawRow>& rows, const NotificationReader& read_notification) {
  return db::with_storage([&](core::Connection& c) { return resolve_list_rows_on(c, rows, read_notification); });
}

core::Result<void> reserve_list_receipt(std::string_view scope_id, std::string_view receipt_key,
                                        std::string_view request_digest) {
  std::string view_id = QUILLET_TRY(list_scope_view_id(scope_id));
  ListReceipts& receipts = list_selection_receipts();
  std::lock_guard guard(receipts.mutex);
  auto it = receipts.by_key.find(receipt_key);
  if (it == receipts.by_key.end()) {
    receipts.by_key.emplace(std::string(receipt_key), ListReceipt{std::move(view_id), std::string(request_digest)});
    return {};
  }
  if (it->second.request_digest != request_digest) {
    return core::api_failure(ErrorCode::IdempotencyConflict, "The original list request key has different arguments");
  }
  return {};
}

core::Result<types::ListSelectionBridgeResult> send_list_selection_request(std::string_view scope_id,
                                                                           std::string_view request_json,
                                                                           Clock::duration timeout) {
  if (!core::Uuid::parse_lenient(scope_id)) {
    return core::api_failure(ErrorCode::InvalidArgument, "Invalid list scope identity");
  }
  const std::string view_id = QUILLET_TRY(list_scope_view_id(scope_id));
  return ask_owning_view<types::ListSelectionBridgeResult>(
      pending_list_selections(), view_id, "automation-list-selection",
      [&](const std::string& request_id) { return list_request_payload(request_id, view_id, scope_id, request_json); },
      list_view_unavailable(), timeout);
}

core::Result<void> automation_list_selection_response(std::string_view calling_label, const nlohmann::json& ack) {
  return answer_owning_view_request<types::ListSelectionBridgeResult>(pending_list_selections(), calling_label, ack);
}

void remove_list_scopes_of_view(std::string_view view_id) {
  ListScopeRegistry& registry = list_scope_registry();
  std::lock_guard guard(registry.mutex);
  std::erase_if(registry.scopes, [&](const auto& entry) { return entry.second.scope.view_id == view_id; });
}

void remove_list_receipts_of_view(std::string_view view_id) {
  ListReceipts& receipts = list_selection_receipts();
  std::lock_guard guard(receipts.mutex);
  std::erase_if(receipts.by_key, [&](const auto& entry) { return entry.second.view_id == view_id; });
}

void fail_list_selections_of_view(std::string_view view_id) {
  pending_list_selections().fail_view(view_id, list_view_unavailable(), /*remove_entry=*/true);
}

bool list_selection_pending(std::string_view request_id) { return pending_list_selections().contains(request_id); }

}  // namespace quillet::view_bridge
