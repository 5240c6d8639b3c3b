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
