#include "view_bridge/editor_read_bridge.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "application_api_types/editor/editor_bridge.h"
#include "core/json/codec_io.h"
#include "db/db.h"
#include "view_bridge/app_handle.h"
#include "view_bridge/front_end.h"
#include "view_bridge/pending_table.h"
#include "view_bridge/view_scopes.h"

namespace quillet::view_bridge {

namespace types = application_api_types;
using core::ErrorCode;

namespace {

using EditorReadTable = PendingTable<types::EditorReadOutcome>;

EditorReadTable& pending_editor_reads() {
  static EditorReadTable table;
  return table;
}

std::unexpected<core::Error> capture_unavailable(std::string message) {
  return core::api_failure(ErrorCode::DraftCapabilityUnavailable, std::move(message), true);
}

std::string editor_read_payload(const std::string& request_id, Clock::time_point deadline,
                                const types::EditorReadRequest& request, bool selection_only, bool full_capture) {
  core::json::TextWriter w;
  w.begin_object();
  w.key("requestId");
  w.string(request_id);
  w.key("expiresAt");
  w.number(expires_at_millis(deadline));
  w.key("request");
  w.raw(core::json::to_text(request));
  w.key("selectionOnly");
  w.boolean(selection_only);
  w.key("fullCapture");
  w.boolean(full_capture);
  w.end_object();
  return w.take();
}

bool repeats_a_scope(const std::vector<types::EditorDraftSnapshot>& snapshots) {
  std::set<types::EditorScope> seen;
  return std::ranges::any_of(snapshots, [&](const auto& s) { return !seen.insert(s.scope).second; });
}

}  // namespace

core::Result<std::vector<types::EditorDraftSnapshot>> capture_editor_snapshots(const types::EditorReadRequest& request,
                                                                               bool selection_only, bool full_capture,
                                                                               Clock::duration timeout) {
  auto app = global_app_handle();
  if (!app) return capture_unavailable("Editor capture is unavailable");
  const Clock::time_point deadline = Clock::now() + timeout;

  ConnectedWindows windows = QUILLET_TRY(wait_for_connected_windows(ErrorCode::DraftCapabilityUnavailable, deadline));
  if (windows.empty()) return capture_unavailable("No connected editor view can capture a working draft");

  auto request_id = new_request_id();
  if (!request_id) return capture_unavailable("Editor capture could not be requested");
  const std::size_t expected = windows.size();
  auto registration = pending_editor_reads().insert(*request_id, std::move(windows));

  std::string payload = editor_read_payload(*request_id, deadline, request, selection_only, full_capture);
  if (!emit_request_event(*app, "automation-editor-read", payload)) {
    return capture_unavailable("Editor capture could not be requested");
  }

  std::vector<types::EditorDraftSnapshot> snapshots;
  for (std::size_t answered = 0; answered < expected; ++answered) {
    auto outcome = registration.receive_until(deadline);
    if (!outcome) return capture_unavailable("Editor did not acknowledge its working snapshot");
    if (auto* error = std::get_if<core::ApiError>(&*outcome)) return std::unexpected(core::into_error(*error));
    auto& received = std::get<std::vector<types::EditorDraftSnapshot>>(*outcome);
    std::ranges::move(received, std::back_inserter(snapshots));
  }
  if (snapshots.empty()) return std::unexpected(core::into_error(no_matching_editor_error(request, selection_only)));
  std::ranges::stable_sort(snapshots, [](const auto& a, const auto& b) {
    if (a.scope != b.scope) return a.scope < b.scope;  // record-detail before memo-modal
    return a.editor_session_id < b.editor_session_id;
  });
  return snapshots;
}

core::Result<void> automation_editor_read_response(std::string_view calling_label, const nlohmann::json& ack) {
  auto decoded = core::json::decode_value<types::EditorReadAcknowledgement>(ack);
  if (!decoded) return core::fail(decoded.error().message);
  if (attached_view_id(calling_label) != decoded->view_id) return core::fail("Editor session expired");
  auto delivered = pending_editor_reads().deliver(
      decoded->request_id, calling_label, decoded->view_id,
      [&](const EditorReadTable::Entry&) -> core::Result<types::EditorReadOutcome> {
        auto* snapshots = std::get_if<std::vector<types::EditorDraftSnapshot>>(&decoded->outcome);
        if (snapshots != nullptr && repeats_a_scope(*snapshots)) {
          return core::fail("An editor scope may appear only once in a view capture");
        }
        return decoded->outcome;
      });
  if (!delivered) return std::unexpected(std::move(delivered).error());
  return {};
}

core::ApiError no_matching_editor_error(const types::EditorReadRequest& request, bool selection_only) {
  nlohmann::json scopes = nlohmann::json::array();
  for (const auto& summary : list_view_summaries()) {
    if (summary.screen == types::ViewScreen::Navigation) scopes.push_back(core::json::to_value(summary));
  }
  nlohmann::json details = {
      {"repair_operations",
       {"views.list", "views.get", "navigation.open", selection_only ? "editor.get_selection" : "editor.get_draft"}},
      {"repair_guidance",
       "Repeating the editor read cannot open an editor. Choose a current navigation scope below (or discover one "
       "with views.list), refresh it with views.get, then use navigation.open with its scope_id and revision to "
       "open the requested memo. Read the newly mounted editor afterward; old scope and editor-session IDs may "
       "have expired."},
      {"navigation_scopes", std::move(scopes)},
      {"requested_memo_id", request.memo_id},
  };
  return core::ApiError::make(request.editor_session_id ? ErrorCode::DraftSessionExpired : ErrorCode::NotFound,
                              "No matching mounted editor session; open the memo or reread the new session", false,
                              std::move(details));
}

core::Result<std::optional<documents::MemoRecord>> read_memo_document_guarded(std::string_view memo_id) {
  return db::with_storage([&](core::Connection& c) { return documents::load_memo_with_revision(c, memo_id, true); });
}

void fail_editor_reads_of_view(std::string_view view_id) {
  pending_editor_reads().fail_view(
      view_id, core::ApiError::make(ErrorCode::DraftSessionExpired, "Editor view detached during capture", false),
      /*remove_entry=*/false);
}

bool editor_read_pending(std::string_view request_id) { return pending_editor_reads().contains(request_id); }

}  // namespace quillet::view_bridge
