#include "application_api_types/plans/plan_time.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

TEST(PlanTimeTypes, DecodesEveryFormWithoutCheckingTheTexts) {
  EXPECT_EQ(
      decode_case<PlanTime>(R"({"kind":"device_local","date_time":"2025-03-30T02:30:00","disambiguation":"reject"})"),
      PlanTime(DeviceLocalPlanTime{{"2025-03-30T02:30:00"}, LocalTimeDisambiguation::Reject}));
  EXPECT_EQ(decode_case<PlanTime>(R"({"kind":"instant","rfc3339":"tomorrow"})"), PlanTime(InstantPlanTime{"tomorrow"}));
  EXPECT_EQ(
      decode_case<PlanTime>(R"({"kind":"elapsed_offset","anchor":{"kind":"instant","rfc3339":"2025-01-01T09:00:00Z"},)"
                            R"("amount":-2,"unit":"days"})"),
      PlanTime(ElapsedOffsetPlanTime{InstantAnchor{"2025-01-01T09:00:00Z"}, -2, ElapsedTimeUnit::Days}));
  EXPECT_EQ(decode_case<PlanTime>(R"(["instant","2025-01-01T09:00:00Z"])"),
            PlanTime(InstantPlanTime{"2025-01-01T09:00:00Z"}));
  // Inside buffered content a unit value may be a single-key map, and an anchor's tag its index.
  for (const char* unit : {R"({"hours":null})", R"({"hours":{}})"}) {
    SCOPED_TRACE(unit);
    auto decoded = json::decode_value<PlanTime>(test_support::parse_case(
        std::string(R"({"kind":"elapsed_offset","anchor":{"kind":1,"rfc3339":"t"},"amount":3,"unit":)") + unit + "}"));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
    EXPECT_EQ(*decoded, PlanTime(ElapsedOffsetPlanTime{InstantAnchor{"t"}, 3, ElapsedTimeUnit::Hours}));
  }
}

TEST(PlanTimeTypes, Refusals) {
  const std::string elapsed = R"({"kind":"elapsed_offset","anchor":{"kind":"instant","rfc3339":"t"},)";
  test_support::expect_refusals<PlanTime>({
      {R"({"kind":"device_local","date_time":"2025-03-30T02:30:00"})", "missing field `disambiguation`", "."},
      {R"({"kind":"device_local","date_time":"x","disambiguation":"later"})",
       "unknown variant `later`, expected `reject`", "."},
      {R"({"kind":"instant","rfc3339":5})", "invalid type: integer `5`, expected a string", "."},
      {R"({"kind":"instant","rfc3339":"x","zone":"UTC"})", "unknown field `zone`, expected `rfc3339`", "."},
      {R"({"kind":"instant","date_time":"x"})", "unknown field `date_time`, expected `rfc3339`", "."},
      {elapsed + R"("amount":1.0,"unit":"days"})", "invalid type: floating point `1.0`, expected i64", "."},
      {elapsed + R"("amount":9223372036854775808,"unit":"days"})",
       "invalid value: integer `9223372036854775808`, expected i64", "."},
      {elapsed + R"("amount":1,"unit":{}})", "invalid value: map, expected map with a single key", "."},
      {elapsed + R"("amount":1,"unit":"weeks"})",
       "unknown variant `weeks`, expected one of `seconds`, `minutes`, `hours`, `days`", "."},
      {elapsed + R"("amount":1,"unit":3})", "invalid type: integer `3`, expected string or map", "."},
      {elapsed + R"("amount":1})", "missing field `unit`", "."},
      {R"({"kind":"elapsed_offset","anchor":{"kind":2,"rfc3339":"t"},"amount":1,"unit":"days"})",
       "invalid value: integer `2`, expected variant index 0 <= i < 2", "."},
      {R"({"kind":"elapsed_offset","anchor":{"kind":"elapsed_offset"},"amount":1,"unit":"days"})",
       "unknown variant `elapsed_offset`, expected `device_local` or `instant`", "."},
      {R"({"kind":"elapsed_offset","anchor":null,"amount":1,"unit":"days"})",
       "invalid type: null, expected internally tagged enum PlanTimeAnchor", "."},
      // Members come in byte order: `amount` is met before `anchor`.
      {R"({"kind":"elapsed_offset","amount":"x","anchor":5})", "invalid type: string \"x\", expected i64", "."},
      {R"({"date_time":"x","kind":"nope"})",
       "unknown variant `nope`, expected one of `device_local`, `instant`, `elapsed_offset`", "kind"},
      {R"({"kind":"days"})", "unknown variant `days`, expected one of `device_local`, `instant`, `elapsed_offset`",
       "kind"},
      {R"({"kind":1,"rfc3339":"x"})", "invalid type: integer `1`, expected variant identifier", "kind"},
      {R"({"rfc3339":"x"})", "missing field `kind`", "."},
      {R"("2025-01-01T09:00:00")",
       "invalid type: string \"2025-01-01T09:00:00\", expected internally tagged enum PlanTime", "."},
      {R"(["instant"])", "invalid length 0, expected struct variant PlanTime::Instant with 1 element", "."},
      {R"(["device_local","x"])", "invalid length 1, expected struct variant PlanTime::DeviceLocal with 2 elements",
       "."},
      {R"(["instant","a","b"])", "invalid length 2, expected 1 element in sequence", "."},
      {R"([])", "missing field `kind`", "."},
  });
}

TEST(PlanTimeTypes, Schemas) {
  const json::Json root = json::root_schema<ElapsedOffsetPlanTime>();
  const json::Json& defs = root["$defs"];
  const json::Json date_time{
      {"type", "string"},
      {"description",
       "Whole-second local YYYY-MM-DDTHH:MM:SS; no Z or UTC offset. Use instant for offset-bearing timestamps."},
      {"pattern", "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}$"}};
  const json::Json device_local{{"type", "object"},
                                {"additionalProperties", false},
                                {"properties",
                                 {{"date_time", date_time},
                                  {"disambiguation", {{"$ref", "#/$defs/LocalTimeDisambiguation"}}},
                                  {"kind", {{"type", "string"}, {"const", "device_local"}}}}},
                                {"required", {"kind", "date_time", "disambiguation"}}};
  const json::Json instant{
      {"type", "object"},
      {"additionalProperties", false},
      {"properties", {{"rfc3339", {{"type", "string"}}}, {"kind", {{"type", "string"}, {"const", "instant"}}}}},
      {"required", {"kind", "rfc3339"}}};
  EXPECT_EQ(defs["PlanTimeAnchor"], (json::Json{{"oneOf", {device_local, instant}}}));
  EXPECT_EQ(defs["LocalTimeDisambiguation"], (json::Json{{"type", "string"}, {"enum", {"reject"}}}));
  EXPECT_EQ(
      defs["ElapsedTimeUnit"],
      (json::Json{{"oneOf",
                   {{{"type", "string"}, {"enum", {"seconds", "minutes", "hours"}}},
                    {{"type", "string"},
                     {"const", "days"},
                     {"description", "Exactly24 elapsed hours, including across daylight-saving transitions."}}}}}));
  EXPECT_EQ(root["properties"]["amount"], (json::Json{{"type", "integer"}, {"format", "int64"}}));

  const json::Json time = json::root_schema<PlanTime>();
  const json::Json& arms = time["oneOf"];
  ASSERT_EQ(arms.size(), 3u);
  json::Json described = device_local;
  described["description"] = "Unqualified clock time in the device zone; ambiguous/nonexistent times are rejected.";
  EXPECT_EQ(arms[0], described);
  EXPECT_EQ(arms[1]["description"],
            "Explicit UTC-offset timestamp, stored as device-local wall time. Unqualified clocks use device_local.");
  EXPECT_EQ(arms[2]["required"], json::Json::array({"kind", "anchor", "amount", "unit"}));
  EXPECT_EQ(arms[2]["description"], "Use the original source time and signed shift; native code computes the result.");
}

TEST(PlanTimeTypes, RoundTrips) {
  quillet::test_support::expect_round_trip(PlanTime(DeviceLocalPlanTime{{"2025-01-01T09:00:00"}}));
  quillet::test_support::expect_round_trip(PlanTime(InstantPlanTime{"2025-01-01T09:00:00+02:00"}));
  quillet::test_support::expect_round_trip(
      PlanTime(ElapsedOffsetPlanTime{DeviceLocalAnchor{{"2025-01-01T09:00:00"}}, -90, ElapsedTimeUnit::Minutes}));
  EXPECT_EQ(json::to_text(PlanTime(ElapsedOffsetPlanTime{InstantAnchor{"t"}, 5, ElapsedTimeUnit::Hours})),
            R"({"kind":"elapsed_offset","anchor":{"kind":"instant","rfc3339":"t"},"amount":5,"unit":"hours"})");
  quillet::test_support::expect_names_round_trip<ElapsedTimeUnit>();
}

}  // namespace
}  // namespace quillet::application_api_types
