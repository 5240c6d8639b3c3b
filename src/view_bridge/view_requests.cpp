#include "view_bridge/view_requests.h"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "core/sqlite.h"
#include "core/uuid.h"
#include "db/db.h"
#include "documents/memo_loading.h"
#include "view_bridge/app_handle.h"
#include "view_bridge/front_end.h"
#include "view_bridge/pending_table.h"
#include "view_bridge/view_round_trip.h"
#include "view_bridge/view_scopes.h"

namespace quillet::view_bridge {

namespace types = application_api_types;
using core::ErrorCode;

namespace {

using ViewRequestTable = PendingTable<types::ViewBridgeOutcome>;

ViewRequestTable& pending_view_requests() {
  static ViewRequestTable table;
  return table;
}

std::unexpected<core::Error> fail_with(core::ApiError error) {
  return std::unexpected(core::into_error(std::move(error)));
}

std::string view_request_payload(const std::string& request_id, std::string_view view_id, std::string_view scope_id,
                                 std::string_view action_json) {
  core::json::TextWriter w;
  w.begin_object();
  w.key("requestId");
  w.string(request_id);
  w.key("viewId");
  w.string(view_id);
  w.key("scopeId");
  w.string(scope_id);
  w.key("action");
  w.raw(action_json);
  w.key("expiresAt");
  w.number(expires_at_millis(Clock::now() + kFrontEndDeadline));
  w.end_object();
  return w.take();
}

bool listed_screen_needs_eligible_view(types::ViewScreen screen) {
  return screen == types::ViewScreen::Application || screen == types::ViewScreen::Document ||
         screen == types::ViewScreen::History;
}

// The portable id of a local label number; a number without one fails.
core::Result<std::string> stored_portable_label_id(core::Connection& c, std::string_view kind, std::int64_t local_id) {
  core::Statement select =
      QUILLET_TRY(c.prepare("SELECT portable_id FROM document_label_ids WHERE kind=?1 AND local_id=?2"));
  QUILLET_TRY(select.bind_all(kind, local_id));
  auto found = QUILLET_TRY(select.query_one([](const core::Statement& row) { return row.column_text(0); }));
  if (!found) return core::fail(fmt::format("No portable id for the {} {}", kind, local_id));
  return std::move(*found);
}

core::Result<std::vector<std::string>> portable_label_ids(core::Connection& c, std::string_view kind,
                                                          const std::vector<std::int64_t>& local_ids) {
  std::vector<std::string> portable;
  portable.reserve(std::max<std::size_t>(local_ids.size(), 4));
  for (std::int64_t id : local_ids) portable.push_back(QUILLET_TRY(stored_portable_label_id(c, kind, id)));
  return portable;
}

}  // namespace

core::Result<types::FiltersViewState> publish_filters_on(core::Connection& c,
                                                         const types::FiltersViewStateOf<std::int64_t>& filters) {
  // Each list is read before the record is built: a return from inside an initialiser would leak the members
  // built before it.
  std::vector<std::string> tag_ids = QUILLET_TRY(portable_label_ids(c, "tag", filters.tag_ids));
  std::vector<std::string> category_ids = QUILLET_TRY(portable_label_ids(c, "category", filters.category_ids));
  return types::FiltersViewState{.shared_folder_scope = filters.shared_folder_scope,
                                 .screen = filters.screen,
                                 .search = filters.search,
                                 .tag_ids = std::move(tag_ids),
                                 .category_ids = std::move(category_ids),
                                 .date_filter = filters.date_filter,
                                 .period = filters.period,
                                 .completion = filters.completion,
                                 .sort = filters.sort,
                                 .schedule_kind = filters.schedule_kind};
}

namespace {

core::Result<void> confirm_live_memo(std::string_view memo_id) {
  auto memo = db::with_storage([&](core::Connection& c) { return documents::load_memo_by_id(c, memo_id); });
  if (!memo) return std::unexpected(std::move(memo).error());
  if (!*memo) return core::fail("Live memo missing");
  return {};
}

}  // namespace

core::ApiError view_unavailable_error() {
  return core::ApiError::make(ErrorCode::CapabilityUnavailable,
                              "The view is unavailable; reopen or wait for the application view", true);
}

core::ApiError invalid_native_view_response() {
  return core::ApiError::make(ErrorCode::ValidationFailed, "Invalid native view response", false);
}

core::ApiError view_scope_closed_error() {
  return core::ApiError::make(ErrorCode::NotFound, "The view scope is closed or reloaded", false,
                              {{"repair_operations", {"views.list"}}});
}

std::string view_get_action(std::string_view scope_id, const std::optional<std::string>& expected_revision) {
  core::json::TextWriter w;
  w.begin_object();
  w.key("kind");
  w.string("get");
  w.key("request");
  w.begin_object();
  w.key("scope_id");
  w.string(scope_id);
  w.key("expected_revision");
  if (expected_revision) {
    w.string(*expected_revision);
  } else {
    w.null();
  }
  w.end_object();
  w.end_object();
  return w.take();
}

core::Result<types::ViewBridgeResult> send_view_request(std::string_view scope_id, std::string_view action_json,
                                                        Clock::duration timeout) {
  if (!core::Uuid::parse_lenient(scope_id)) {
    return core::api_failure(ErrorCode::InvalidArgument, "Invalid view scope identity");
  }
  auto scope = find_view_scope(scope_id);
  if (!scope || windows_of_view(scope->view_id).empty()) return fail_with(view_scope_closed_error());
  return ask_owning_view<types::ViewBridgeResult>(
      pending_view_requests(), scope->view_id, "automation-view",
      [&](const std::string& request_id) {
        return view_request_payload(request_id, scope->view_id, scope_id, action_json);
      },
      view_unavailable_error(), timeout);
}

core::Result<void> automation_view_response(std::string_view calling_label, const nlohmann::json& ack) {
  return answer_owning_view_request<types::ViewBridgeResult>(pending_view_requests(), calling_label, ack);
}

void fail_view_requests_of_view(std::string_view view_id) {
  pending_view_requests().fail_view(view_id, view_unavailable_error(), /*remove_entry=*/true);
}

bool view_request_pending(std::string_view request_id) { return pending_view_requests().contains(request_id); }

core::Result<std::size_t> views_page_size(const types::ViewsListRequest& request) {
  const bool limit_ok = !request.limit || (*request.limit >= 1 && *request.limit <= 200);
  const bool cursor_ok = !request.cursor || core::Uuid::parse_lenient(*request.cursor).has_value();
  if (!limit_ok || !cursor_ok) return core::api_failure(ErrorCode::InvalidArgument, "Invalid view page range");
  return request.limit ? static_cast<std::size_t>(*request.limit) : std::size_t{200};
}

ViewIdSet eligible_application_view_ids(const std::vector<types::ViewSummary>& summaries, Clock::duration timeout) {
  ViewIdSet eligible;
  for (const auto& summary : summaries) {
    if (summary.screen != types::ViewScreen::Application) continue;
    auto reply = send_view_request(summary.scope_id, view_get_action(summary.scope_id, summary.revision), timeout);
    if (!reply) continue;
    auto* get = std::get_if<types::ViewGetReply>(&*reply);
    if (get != nullptr && get->view.scope.view_id == summary.view_id) eligible.insert(summary.view_id);
  }
  return eligible;
}

types::ViewsPage take_views_page(const std::vector<types::ViewSummary>& summaries, const ViewIdSet& eligible,
                                 const std::optional<std::string>& cursor, std::size_t limit) {
  types::ViewsPage page;
  page.items.reserve(std::min<std::size_t>(limit, 4));
  for (const auto& summary : summaries) {
    if (cursor && !(summary.scope_id > *cursor)) continue;
    if (listed_screen_needs_eligible_view(summary.screen) && !eligible.contains(summary.view_id)) continue;
    if (page.items.size() == limit) {
      if (!page.items.empty()) page.next_cursor = page.items.back().scope_id;
      break;
    }
    page.items.push_back(summary);
  }
  return page;
}

nlohmann::json views_page_json(const types::ViewsPage& page) { return core::json::to_value(page); }

core::Result<void> check_view_reply_scope(const types::FrontEndViewSnapshot& snapshot, std::string_view scope_id,
                                          const std::optional<std::string>& expected_revision) {
  if (snapshot.scope.scope_id != scope_id) return fail_with(invalid_native_view_response());
  if (expected_revision && snapshot.scope.revision != *expected_revision) {
    return core::api_failure(ErrorCode::RevisionConflict, "The view changed; reread it");
  }
  return {};
}

core::Result<types::ViewSnapshot> publish_view_snapshot(types::FrontEndViewSnapshot snapshot) {
  if (auto* attachments = std::get_if<types::AttachmentsViewState>(&snapshot.state)) {
    QUILLET_TRY(confirm_live_memo(attachments->owner.memo_id));
  }
  types::ViewSnapshot published{.scope = std::move(snapshot.scope), .state = {}};
  if (auto* filters = std::get_if<types::FiltersViewStateOf<std::int64_t>>(&snapshot.state)) {
    published.state = QUILLET_TRY(db::with_storage([&](core::Connection& c) -> core::Result<types::ViewState> {
      return types::ViewState{QUILLET_TRY(publish_filters_on(c, *filters))};
    }));
    return published;
  }
  std::visit(
      [&](auto&& state) {
        using State = std::decay_t<decltype(state)>;
        if constexpr (!std::is_same_v<State, types::FiltersViewStateOf<std::int64_t>>) {
          published.state = std::move(state);
        }
      },
      std::move(snapshot.state));
  return published;
}

nlohmann::json view_snapshot_json(const types::ViewSnapshot& snapshot) { return core::json::to_value(snapshot); }

}  // namespace quillet::view_bridge
