#include "application_api_types/views/view_options.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kViewOptionsModule = "views";

template <class E>
json::UnitEnumSpec view_option(std::string_view name, std::initializer_list<std::string_view> values) {
  return json::unit_enum<E>(name, values).api_module(kViewOptionsModule);
}
}  // namespace

const json::UnitEnumSpec& describe(const ViewSort*) {
  static const auto spec = view_option<ViewSort>("ViewSort", {"custom", "name", "created", "reminder", "agent"});
  return spec;
}

const json::UnitEnumSpec& describe(const ViewDirection*) {
  static const auto spec = view_option<ViewDirection>("ViewDirection", {"asc", "desc"});
  return spec;
}

const json::UnitEnumSpec& describe(const ViewCompletion*) {
  static const auto spec = view_option<ViewCompletion>("ViewCompletion", {"all", "completed", "uncompleted"});
  return spec;
}

const json::UnitEnumSpec& describe(const ViewScheduleKind*) {
  static const auto spec = view_option<ViewScheduleKind>("ViewScheduleKind", {"reminder", "agent"});
  return spec;
}

const json::UnitEnumSpec& describe(const ViewPeriodMode*) {
  static const auto spec = view_option<ViewPeriodMode>("ViewPeriodMode", {"day", "week", "month", "custom", "year"});
  return spec;
}

const json::UnitEnumSpec& describe(const ViewPeriodStep*) {
  static const auto spec = view_option<ViewPeriodStep>("ViewPeriodStep", {"previous", "next", "today"});
  return spec;
}

const json::UnitEnumSpec& describe(const InboxPeriod*) {
  static const auto spec = view_option<InboxPeriod>("InboxPeriod", {"all", "day"});
  return spec;
}

const json::UnitEnumSpec& describe(const ViewMatchStep*) {
  static const auto spec = view_option<ViewMatchStep>("ViewMatchStep", {"previous", "next"});
  return spec;
}

const json::UnitEnumSpec& describe(const DocumentPanel*) {
  static const auto spec = view_option<DocumentPanel>("DocumentPanel", {"details", "links", "comments"});
  return spec;
}

const json::UnitEnumSpec& describe(const ActivitySection*) {
  static const auto spec = view_option<ActivitySection>(
      "ActivitySection", {"memos", "notifications", "reminders", "agents", "drafts", "conflicts"});
  return spec;
}

const json::UnitEnumSpec& describe(const DocumentSearchMode*) {
  static const auto spec = view_option<DocumentSearchMode>("DocumentSearchMode", {"exact", "meaning"});
  return spec;
}

const json::UnitEnumSpec& describe(const ViewSection*) {
  static const auto spec = view_option<ViewSection>("ViewSection", {"pinned", "unfiled"});
  return spec;
}

const json::RecordSpec& describe(const ViewPeriod*) {
  static const auto spec =
      json::record<ViewPeriod>("ViewPeriod", json::closed)
          .api_module(kViewOptionsModule)
          .field<&ViewPeriod::mode>("mode")
          .field<&ViewPeriod::anchor>("anchor", json::doc("Local YYYY-MM-DD, matching the visible date input."))
          .field<&ViewPeriod::custom_start>("custom_start")
          .field<&ViewPeriod::custom_end>("custom_end")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
