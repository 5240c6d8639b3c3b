#include <type_traits>
#include <utility>

#include "view_bridge/app_handle.h"
#include "application_api/pipeline/change_events.h"
#include "application_api/pipeline/mutation_services.h"
#include "application_api/api_entry.h"
#include "application_api/failure_conversion.h"
#include "application_api/operation_receipts.h"
#include "core/text.h"
#include "db/db.h"
#include "events/change_hooks.h"
#include "panel_notifications/command_support.h"

namespace quillet::application_api {

namespace {

// The plain failure of a service that no module of the program provides.
std::unexpected<core::Error> service_unavailable(std::string_view service) {
  return core::fail(core::concat({"The service ", service, " is not available"}));
}

}  // namespace

MutationServices default_mutation_services() {
  MutationServices s;

  s.authorize_client = [](std::string_view client_id) -> std::expected<ServiceHold, core::ApiError> {
    auto hold = authorize_api_client(client_id);
    if (!hold) return std::unexpected(api_error_from_error(std::move(hold).error()));
    return std::make_shared<std::decay_t<decltype(*hold)>>(std::move(*hold));
  };
  s.check_receipt = [](std::string_view identity, const automation_access::ApiRequestContext& context,
                       const std::vector<std::string>& accepted_digests) {
    return db::with_storage([&](core::Connection&) {
      return check_idempotency_receipt(identity, context.client_id, accepted_digests);
    });
  };

  s.collect_admission_memo_ids =
      [](std::string_view, const nlohmann::json&) -> core::Result<std::optional<std::set<std::string>>> {
    return service_unavailable("collect_admission_memo_ids");
  };
  s.load_admission_memo_revisions = [](const std::set<std::string>&) -> core::Result<AdmissionMap> {
    return service_unavailable("load_admission_memo_revisions");
  };
  s.load_folder_delete_impact = [](const application_api_types::FolderDeleteRequest&)
      -> core::Result<application_api_types::FolderDeleteImpact> {
    return service_unavailable("load_folder_delete_impact");
  };
  s.load_memo_delete_impact = [](const application_api_types::MemoDeleteManyRequest&)
      -> core::Result<application_api_types::MemoDeleteImpact> { return service_unavailable("load_memo_delete_impact"); };
  s.check_editor_state = [](std::string_view) -> ApiOutcome {
    return std::unexpected(api_error_from_error(service_unavailable("check_editor_state").error()));
  };

  s.handle_assistant_delete = [](std::string_view) -> core::Result<std::vector<std::string>> {
    return service_unavailable("handle_assistant_delete");
  };
  s.collect_renderer_confirmations = [](const automation_access::ApiRequestContext&, std::string_view,
                                        const nlohmann::json&,
                                        std::string_view) -> std::expected<RendererConfirmations, core::ApiError> {
    return std::unexpected(api_error_from_error(service_unavailable("collect_renderer_confirmations").error()));
  };
  s.try_claim_folder_sync_lock = []() -> core::Result<ServiceHold> {
    return service_unavailable("try_claim_folder_sync_lock");
  };
  s.run_admitted_mutation = [](const AdmittedMutation&) -> core::Result<nlohmann::json> {
    return service_unavailable("run_admitted_mutation");
  };

  // The reminder loop delivers no due alert, so no delivered key is kept to forget.
  s.forget_plan_due_alerts = [](std::string_view) {};
  s.emit_editing_conflicts_changed = [] { emit_change_event("editing-conflicts-changed"); };
  // No conflict registration is held by any client.
  s.release_client_conflict_registrations = [](std::string_view) {};
  s.emit_assistant_updated = [] { emit_change_event("assistant-updated"); };
  s.notify_memos_changed = [] { events::notify_memos_changed(); };
  s.notify_shared_folder_placement = [] {
    events::notify_documents_saved();
    events::notify_memos_changed();
  };
  s.reclaim_drawing_aliases = []() -> core::Result<void> { return service_unavailable("reclaim_drawing_aliases"); };
  s.reclaim_attachment_aliases = [](const std::vector<std::string>&) -> core::Result<void> {
    return service_unavailable("reclaim_attachment_aliases");
  };
  s.emit_memo_files_changed = [](const nlohmann::json& result) { emit_memo_files_changed(result); };
  s.emit_panel_notifications_changed = [] { emit_change_event("panel-notifications-changed"); };
  s.emit_agent_reports_changed = [] {
    if (view_bridge::global_app_handle()) panel_notifications::emit_agent_reports_changed(db::app_database());
  };
  s.reindex_memo = [](std::string_view memo_id) { events::notify_memo_embedding(memo_id); };
  s.emit_documents_changed = [](const nlohmann::json& result) { emit_documents_changed(result); };
  return s;
}

}  // namespace quillet::application_api
