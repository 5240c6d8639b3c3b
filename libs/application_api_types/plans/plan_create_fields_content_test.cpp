// The plan fields of a creation request as read from buffered content (as an internally tagged request hands
// them over), with their enums, repetition and due time.
#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/plans/plan_create_fields.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

template <class T>
T decode_plan_content(const std::string& text) {
  auto decoded = json::decode_content<T>(test_support::parse_case(text));
  EXPECT_TRUE(decoded.has_value()) << text << ": " << decoded.error().message << " at " << decoded.error().path;
  return decoded.has_value() ? *decoded : T{};
}

TEST(PlanCreateFieldsContent, AcceptedForms) {
  const PlanCreateFields bare{PlanKind::Reminder, std::nullopt, {}, std::nullopt};
  const PlanCreateFields agent{PlanKind::Agent, std::nullopt, {}, std::nullopt};
  const PlanCreateFields agent_alert{PlanKind::Agent, std::nullopt, {10}, std::nullopt};
  const struct {
    const char* input;
    PlanCreateFields expected;
  } cases[] = {
      {R"({"kind":"reminder"})", bare},
      {R"({"kind":"reminder","due_time":null,"recurrence":null})", bare},
      {R"({"kind":{"agent":null}})", agent},
      {R"({"kind":{"agent":{}}})", agent},
      {R"(["agent",null,[10],null])", agent_alert},
      {R"({"kind":"reminder","alert_minutes":[15,-5,15]})",
       PlanCreateFields{PlanKind::Reminder, std::nullopt, {15, -5, 15}, std::nullopt}},
      {R"({"kind":"agent","recurrence":{"recurrence_type":"weekly"}})",
       PlanCreateFields{PlanKind::Agent, std::nullopt, {},
                        PlanRecurrence{RecurrenceKind::Weekly, 1, std::nullopt, std::nullopt, std::nullopt}}},
      {R"({"kind":"agent","recurrence":{"recurrence_type":"custom","custom_unit":"weeks","interval_value":2}})",
       PlanCreateFields{PlanKind::Agent, std::nullopt, {},
                        PlanRecurrence{RecurrenceKind::Custom, 2, RecurrenceUnit::Weeks, std::nullopt, std::nullopt}}},
      {R"({"kind":"agent","recurrence":{"recurrence_type":"daily","interval_value":0}})",
       PlanCreateFields{PlanKind::Agent, std::nullopt, {},
                        PlanRecurrence{RecurrenceKind::Daily, 0, std::nullopt, std::nullopt, std::nullopt}}},
      {R"({"kind":"agent","recurrence":{"recurrence_type":"daily","interval_value":-3}})",
       PlanCreateFields{PlanKind::Agent, std::nullopt, {},
                        PlanRecurrence{RecurrenceKind::Daily, -3, std::nullopt, std::nullopt, std::nullopt}}},
      {R"({"kind":"agent","recurrence":["daily",1,null,null,null]})",
       PlanCreateFields{PlanKind::Agent, std::nullopt, {},
                        PlanRecurrence{RecurrenceKind::Daily, 1, std::nullopt, std::nullopt, std::nullopt}}},
      {R"({"kind":"agent","due_time":{"kind":1,"rfc3339":"2025-01-01T09:00:00Z"}})",
       PlanCreateFields{PlanKind::Agent, PlanTime(InstantPlanTime{"2025-01-01T09:00:00Z"}), {}, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(decode_plan_content<PlanCreateFields>(c.input), c.expected);
  }
}

TEST(PlanCreateFieldsContent, Refusals) {
  test_support::expect_content_refusals<PlanCreateFields>({
      {R"({})", "missing field `kind`", "."},
      {R"({"kind":"Reminder"})", "unknown variant `Reminder`, expected `reminder` or `agent`", "kind"},
      {R"({"kind":"agent","title":"x"})",
       "unknown field `title`, expected one of `kind`, `due_time`, `alert_minutes`, `recurrence`", "title"},
      {R"({"kind":"reminder","alert_minutes":null})", "invalid type: null, expected a sequence", "alert_minutes"},
      {R"({"kind":"reminder","alert_minutes":[2147483648]})", "invalid value: integer `2147483648`, expected i32",
       "alert_minutes[0]"},
      {R"({"kind":"reminder","alert_minutes":[5.0]})", "invalid type: floating point `5.0`, expected i32",
       "alert_minutes[0]"},
      {R"({"kind":{"agent":1}})", "invalid type: integer `1`, expected unit", "kind.agent"},
      {R"({"kind":1})", "invalid type: integer `1`, expected string or map", "kind"},
      {R"(["agent",null,[10]])", "invalid length 3, expected struct PlanCreateFields with 4 elements", "."},
      {R"(["agent",null])", "invalid length 3, expected struct PlanCreateFields with 4 elements", "."},
      {R"(["agent"])", "invalid length 1, expected struct PlanCreateFields with 4 elements", "."},
      {R"(["agent",null,[],null,1])", "invalid length 5, expected 4 elements in sequence", "."},
      {R"({"kind":"agent","recurrence":["daily"]})",
       "invalid length 2, expected struct PlanRecurrence with 5 elements", "recurrence"},
      {R"({"kind":"agent","recurrence":{"recurrence_type":"hourly"}})",
       "unknown variant `hourly`, expected one of `daily`, `weekly`, `monthly`, `yearly`, `custom`",
       "recurrence.recurrence_type"},
      {R"({"kind":"agent","recurrence":{"recurrence_type":"custom","custom_unit":"years"}})",
       "unknown variant `years`, expected one of `days`, `weeks`, `months`", "recurrence.custom_unit"},
      {R"({"kind":"agent","due_time":{"kind":"later"}})",
       "unknown variant `later`, expected one of `device_local`, `instant`, `elapsed_offset`", "due_time.kind"},
      {R"({"kind":"agent","due_time":{"kind":3}})",
       "invalid value: integer `3`, expected variant index 0 <= i < 3", "due_time.kind"},
      {R"({"kind":"agent","due_time":{"rfc3339":"2025-01-01T09:00:00Z"}})", "missing field `kind`", "due_time"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
