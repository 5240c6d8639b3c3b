#include "application_api_types/views/state/navigation_target.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const ReportNavigationTarget*) {
  using T = ReportNavigationTarget;
  static const auto spec = json::record<T>("ReportNavigationTarget", json::closed)
                               .field<&T::report_id>("report_id")
                               .field<&T::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionNavigationTarget*) {
  using T = SelectionNavigationTarget;
  static const auto spec = json::record<T>("SelectionNavigationTarget", json::closed)
                               .field<&T::memo_id>("memo_id")
                               .field<&T::selection_id>("selection_id")
                               .field<&T::expected_revision>("expected_revision")
                               .field<&T::text_layer>("text_layer", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoNavigationTarget*) {
  using T = MemoNavigationTarget;
  static const auto spec = json::record<T>("MemoNavigationTarget", json::closed)
                               .field<&T::memo_id>("memo_id")
                               .field<&T::plan_id>("plan_id")
                               .field<&T::instance_date>("instance_date")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NotificationNavigationTarget*) {
  using T = NotificationNavigationTarget;
  static const auto spec = json::record<T>("NotificationNavigationTarget", json::closed)
                               .field<&T::notification_id>("notification_id")
                               .field<&T::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const HistoryNavigationTarget*) {
  static const auto spec = json::record<HistoryNavigationTarget>("HistoryNavigationTarget", json::closed)
                               .field<&HistoryNavigationTarget::choice_id>("choice_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const BackNavigationTarget*) {
  static const auto spec = json::record<BackNavigationTarget>("BackNavigationTarget", json::closed).build();
  return spec;
}

const json::RecordSpec& describe(const ForwardNavigationTarget*) {
  static const auto spec = json::record<ForwardNavigationTarget>("ForwardNavigationTarget", json::closed).build();
  return spec;
}

const json::RecordSpec& describe(const CloseNavigationTarget*) {
  static const auto spec = json::record<CloseNavigationTarget>("CloseNavigationTarget", json::closed).build();
  return spec;
}

const json::TaggedSpec& describe(const NavigationTarget*) {
  static const auto spec =
      json::tagged<NavigationTarget>(
          "NavigationTarget", "kind", json::closed,
          {json::alternative<ReportNavigationTarget>("report"),
           json::alternative<SelectionNavigationTarget>("selection"), json::alternative<MemoNavigationTarget>("memo"),
           json::alternative<NotificationNavigationTarget>("notification"),
           json::alternative<HistoryNavigationTarget>("history"), json::alternative<BackNavigationTarget>("back"),
           json::alternative<ForwardNavigationTarget>("forward"), json::alternative<CloseNavigationTarget>("close")})
          .api_module("views");
  return spec;
}

}  // namespace quillet::application_api_types
