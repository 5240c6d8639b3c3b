#include "application_api_types/plans/plan_time.h"

#include <nlohmann/json.hpp>

namespace quillet::core::json {

void Codec<application_api_types::LocalDateTimeText>::schema(SchemaContext&, Json& out) {
  detail::schema_string(out);
  out["description"] =
      "Whole-second local YYYY-MM-DDTHH:MM:SS; no Z or UTC offset. Use instant for offset-bearing timestamps.";
  out["pattern"] = "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}$";
}

}  // namespace quillet::core::json

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kPlanTimeModule = "plans";
}

const json::UnitEnumSpec& describe(const LocalTimeDisambiguation*) {
  static const auto spec =
      json::unit_enum<LocalTimeDisambiguation>("LocalTimeDisambiguation", {"reject"}).api_module(kPlanTimeModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ElapsedTimeUnit*) {
  static const auto spec = json::unit_enum<ElapsedTimeUnit>(
                               "ElapsedTimeUnit", {"seconds", "minutes", "hours", "days"},
                               {"", "", "", "Exactly24 elapsed hours, including across daylight-saving transitions."})
                               .group_undocumented_values()
                               .api_module(kPlanTimeModule);
  return spec;
}

const json::RecordSpec& describe(const DeviceLocalPlanTime*) {
  using R = DeviceLocalPlanTime;
  static const auto spec =
      json::record<R>("DeviceLocalPlanTime", json::closed)
          .describe_as("Unqualified clock time in the device zone; ambiguous/nonexistent times are rejected.")
          .field<&R::date_time>("date_time")
          .field<&R::disambiguation>("disambiguation")
          .build();
  return spec;
}

const json::RecordSpec& describe(const InstantPlanTime*) {
  static const auto spec =
      json::record<InstantPlanTime>("InstantPlanTime", json::closed)
          .describe_as(
              "Explicit UTC-offset timestamp, stored as device-local wall time. Unqualified clocks use device_local.")
          .field<&InstantPlanTime::rfc3339>("rfc3339")
          .build();
  return spec;
}

const json::RecordSpec& describe(const DeviceLocalAnchor*) {
  using R = DeviceLocalAnchor;
  static const auto spec = json::record<R>("DeviceLocalAnchor", json::closed)
                               .field<&R::date_time>("date_time")
                               .field<&R::disambiguation>("disambiguation")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const InstantAnchor*) {
  static const auto spec =
      json::record<InstantAnchor>("InstantAnchor", json::closed).field<&InstantAnchor::rfc3339>("rfc3339").build();
  return spec;
}

const json::TaggedSpec& describe(const PlanTimeAnchor*) {
  static const auto spec = json::tagged<PlanTimeAnchor>("PlanTimeAnchor", "kind", json::closed,
                                                        {json::alternative<DeviceLocalAnchor>("device_local"),
                                                         json::alternative<InstantAnchor>("instant")})
                               .api_module(kPlanTimeModule);
  return spec;
}

const json::RecordSpec& describe(const ElapsedOffsetPlanTime*) {
  using R = ElapsedOffsetPlanTime;
  static const auto spec =
      json::record<R>("ElapsedOffsetPlanTime", json::closed)
          .describe_as("Use the original source time and signed shift; native code computes the result.")
          .field<&R::anchor>("anchor")
          .field<&R::amount>("amount")
          .field<&R::unit>("unit")
          .build();
  return spec;
}

const json::TaggedSpec& describe(const PlanTime*) {
  static const auto spec = json::tagged<PlanTime>("PlanTime", "kind", json::closed,
                                                  {json::alternative<DeviceLocalPlanTime>("device_local"),
                                                   json::alternative<InstantPlanTime>("instant"),
                                                   json::alternative<ElapsedOffsetPlanTime>("elapsed_offset")})
                               .api_module(kPlanTimeModule);
  return spec;
}

}  // namespace quillet::application_api_types
