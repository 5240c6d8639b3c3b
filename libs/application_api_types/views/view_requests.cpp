#include "application_api_types/views/view_requests.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kViewRequestsModule = "views";
}

const json::RecordSpec& describe(const ViewsListRequest*) {
  static const auto spec = json::record<ViewsListRequest>("ViewsListRequest", json::closed)
                               .api_module(kViewRequestsModule)
                               .field<&ViewsListRequest::cursor>("cursor")
                               .field<&ViewsListRequest::limit>("limit")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ViewGetRequest*) {
  static const auto spec =
      json::record<ViewGetRequest>("ViewGetRequest", json::closed)
          .api_module(kViewRequestsModule)
          .field<&ViewGetRequest::scope_id>("scope_id")
          .field<&ViewGetRequest::expected_revision>(
              "expected_revision", json::doc("Omit for a fresh observation. Supply only to assert that a previously\n"
                                             "observed view revision remains unchanged."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const NavigationReportTarget*) {
  static const auto spec = json::record<NavigationReportTarget>("NavigationReportTarget", json::closed)
                               .field<&NavigationReportTarget::report_id>("report_id")
                               .field<&NavigationReportTarget::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NavigationSelectionTarget*) {
  static const auto spec = json::record<NavigationSelectionTarget>("NavigationSelectionTarget", json::closed)
                               .field<&NavigationSelectionTarget::memo_id>("memo_id")
                               .field<&NavigationSelectionTarget::selection_id>("selection_id")
                               .field<&NavigationSelectionTarget::expected_revision>("expected_revision")
                               .field<&NavigationSelectionTarget::text_layer>("text_layer", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NavigationMemoTarget*) {
  static const auto spec = json::record<NavigationMemoTarget>("NavigationMemoTarget", json::closed)
                               .field<&NavigationMemoTarget::memo_id>("memo_id")
                               .field<&NavigationMemoTarget::plan_id>("plan_id")
                               .field<&NavigationMemoTarget::instance_date>("instance_date")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NavigationNotificationTarget*) {
  static const auto spec = json::record<NavigationNotificationTarget>("NavigationNotificationTarget", json::closed)
                               .field<&NavigationNotificationTarget::notification_id>("notification_id")
                               .field<&NavigationNotificationTarget::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NavigationHistoryTarget*) {
  static const auto spec = json::record<NavigationHistoryTarget>("NavigationHistoryTarget", json::closed)
                               .field<&NavigationHistoryTarget::choice_id>("choice_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NavigationBackTarget*) {
  static const auto spec = json::record<NavigationBackTarget>("NavigationBackTarget", json::open).build();
  return spec;
}

const json::RecordSpec& describe(const NavigationForwardTarget*) {
  static const auto spec = json::record<NavigationForwardTarget>("NavigationForwardTarget", json::open).build();
  return spec;
}

const json::RecordSpec& describe(const NavigationCloseTarget*) {
  static const auto spec = json::record<NavigationCloseTarget>("NavigationCloseTarget", json::open).build();
  return spec;
}

const json::TaggedSpec& describe(const NavigationTarget*) {
  static const auto spec =
      json::tagged<NavigationTarget>(
          "NavigationTarget", "kind", json::closed,
          {json::alternative<NavigationReportTarget>("report"),
           json::alternative<NavigationSelectionTarget>("selection"), json::alternative<NavigationMemoTarget>("memo"),
           json::alternative<NavigationNotificationTarget>("notification"),
           json::alternative<NavigationHistoryTarget>("history"), json::alternative<NavigationBackTarget>("back"),
           json::alternative<NavigationForwardTarget>("forward"), json::alternative<NavigationCloseTarget>("close")})
          .api_module(kViewRequestsModule);
  return spec;
}

const json::RecordSpec& describe(const NavigationOpenRequest*) {
  using R = NavigationOpenRequest;
  static const auto spec =
      json::record<R>("NavigationOpenRequest", json::closed)
          .api_module(kViewRequestsModule)
          .field<&R::scope_id>(
              "scope_id", json::doc("Discover scopes with views.list and choose an item whose screen is navigation.\n"
                                    "Refresh it with views.get immediately before this operation and bind\n"
                                    "/scope/scope_id; returned state.kind must be \"navigation\".\n"
                                    "app.context.scope is an application context scope instead."))
          .field<&R::expected_revision>(
              "expected_revision",
              json::doc("Bind /scope/revision from that same fresh views.get in the current flow.\n"
                        "Earlier UI actions can invalidate an old view revision."))
          .field<&R::target>("target")
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::UnitEnumSpec& describe(const ViewOperationStatus*) {
  static const auto spec =
      json::unit_enum<ViewOperationStatus>("ViewOperationStatus", {"applied_to_view"}).api_module(kViewRequestsModule);
  return spec;
}

const json::RecordSpec& describe(const ViewOperationResult*) {
  static const auto spec = json::record<ViewOperationResult>("ViewOperationResult", json::closed)
                               .api_module(kViewRequestsModule)
                               .field<&ViewOperationResult::operation_id>("operation_id")
                               .field<&ViewOperationResult::status>("status")
                               .field<&ViewOperationResult::scope>("scope")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ViewsPage*) {
  static const auto spec = json::record<ViewsPage>("ViewsPage", json::closed)
                               .api_module(kViewRequestsModule)
                               .field<&ViewsPage::items>("items")
                               .field<&ViewsPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ViewSnapshot*) {
  static const auto spec = json::record<ViewSnapshot>("ViewSnapshot", json::closed)
                               .api_module(kViewRequestsModule)
                               .field<&ViewSnapshot::scope>("scope")
                               .field<&ViewSnapshot::state>("state")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
