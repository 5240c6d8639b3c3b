#include "agent_task/interp/plan_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/write.h"
#include "core/text.h"

namespace quillet::agent_task::interp {
namespace {

namespace api = application_api_types;
using nlohmann::json;

json parse_fact_input(std::string_view text) { return json::parse(text); }

TEST(PlanFacts, RequestedDueTimeIsFoundOnlyWhereTheCreatingOperationsPutIt) {
  struct Case {
    std::string operation;
    std::string arguments;
    std::optional<std::string> found;  // compact text of the value found
  };
  const std::vector<Case> cases = {
      {"plans.create", R"({"kind":"reminder","due_time":{"kind":"instant","rfc3339":"2026-01-01T00:00:00Z"}})",
       R"({"kind":"instant","rfc3339":"2026-01-01T00:00:00Z"})"},
      {"plans.create", "[]", std::nullopt},
      {"plans.create", R"({"due_time":"tomorrow"})", R"("tomorrow")"},
      {"memos.create", R"({"plan":{"due_time":{"kind":"instant","rfc3339":"x"}}})", R"({"kind":"instant","rfc3339":"x"})"},
      {"memos.create", R"({"due_time":{"kind":"instant","rfc3339":"x"}})", std::nullopt},
      {"memos.create", R"({"plan":null})", std::nullopt},
      {"plans.update", R"({"due_time":1})", std::nullopt},
      {"Plans.create", R"({"due_time":1})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(core::concat({c.operation, " ", c.arguments}));
    const json arguments = parse_fact_input(c.arguments);
    const json* found = find_requested_due_time(c.operation, arguments);
    if (!c.found) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(core::json::write_compact(*found), *c.found);
  }
}

TEST(PlanFacts, ElapsedOffsetMultipliesByTheUnitUnlessItOverflows) {
  constexpr std::string_view kAnchor = R"({"kind":"instant","rfc3339":"2026-01-01T00:00:00Z"})";
  struct Case {
    std::string due_time;
    std::optional<std::string> offset;
  };
  const std::vector<Case> cases = {
      {core::concat({R"({"kind":"elapsed_offset","anchor":)", kAnchor, R"(,"amount":90,"unit":"minutes"})"}),
       core::concat({R"({"amount":90,"anchor":)", kAnchor, R"(,"offset_seconds":5400,"unit":"minutes"})"})},
      {core::concat({R"({"kind":"elapsed_offset","anchor":)", kAnchor, R"(,"amount":-2,"unit":"days"})"}),
       core::concat({R"({"amount":-2,"anchor":)", kAnchor, R"(,"offset_seconds":-172800,"unit":"days"})"})},
      {core::concat({R"({"kind":"elapsed_offset","anchor":)", kAnchor,
                    R"(,"amount":9223372036854775807,"unit":"seconds"})"}),
       core::concat({R"({"amount":9223372036854775807,"anchor":)", kAnchor,
                    R"(,"offset_seconds":9223372036854775807,"unit":"seconds"})"})},
      {core::concat({R"({"kind":"elapsed_offset","anchor":)", kAnchor,
                    R"(,"amount":9223372036854775807,"unit":"minutes"})"}),
       std::nullopt},
      {std::string(kAnchor), std::nullopt},
      {R"("tomorrow")", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.due_time);
    const auto offset = requested_elapsed_offset(parse_fact_input(c.due_time));
    ASSERT_EQ(offset.has_value(), c.offset.has_value());
    if (offset) {
      EXPECT_EQ(core::json::write_compact(*offset), *c.offset);
    }
  }
}

TEST(PlanFacts, MemoSummaryBoundsEachTextAtACharacterBoundary) {
  EXPECT_EQ(core::json::write_compact(memo_fact_summary(parse_fact_input(R"({"memo_id":"m1","revision":7,"title":"T"})"))),
            R"({"memo_id":"m1","revision":null,"title":"T"})");
  EXPECT_EQ(core::json::write_compact(memo_fact_summary(parse_fact_input(R"(["m1"])"))),
            R"({"memo_id":null,"revision":null,"title":null})");

  const std::string long_title(5000, 'a');
  json summary = memo_fact_summary(json{{"title", long_title}});
  EXPECT_EQ(summary["title"], (json{{"prefix", std::string(4096, 'a')}, {"truncated", true}}));

  // A two-byte character at offsets 4095 and 4096 does not fit: the prefix stops before it.
  const std::string split_title = core::concat({std::string(4095, 'a'), "\xC3\xA9", "b"});
  summary = memo_fact_summary(json{{"title", split_title}});
  EXPECT_EQ(summary["title"], (json{{"prefix", std::string(4095, 'a')}, {"truncated", true}}));

  const std::string exact_title(4096, 'a');
  EXPECT_EQ(memo_fact_summary(json{{"title", exact_title}})["title"], json(exact_title));
}

api::PlanSnapshot plan_with_action_text(std::string custom_action_text) {
  return api::PlanSnapshot{.plan_id = "p1",
                           .revision = "r1",
                           .memo_id = "m1",
                           .owner_revision = "mr",
                           .kind = api::PlanKind::Reminder,
                           .target = api::MemoPlanTarget{},
                           .due_date = std::nullopt,
                           .time_semantics = "device_local_wall_time",
                           .alert_minutes = {},
                           .recurrence = std::nullopt,
                           .selection_text = std::nullopt,
                           .selection_anchor_present = std::nullopt,
                           .custom_action_text = std::move(custom_action_text),
                           .active = std::nullopt,
                           .completion_count = 0};
}

TEST(PlanFacts, CommittedPlanIsCarriedWholeUpTo4096Bytes) {
  const std::size_t bare = plan_json_text(plan_snapshot_into_value(plan_with_action_text(""))).size();
  ASSERT_LT(bare, 4096U);
  const api::PlanSnapshot at_limit = plan_with_action_text(std::string(4096 - bare, 'x'));
  ASSERT_EQ(plan_json_text(plan_snapshot_into_value(at_limit)).size(), 4096U);
  EXPECT_EQ(committed_plan_value(at_limit), plan_snapshot_into_value(at_limit));
  EXPECT_EQ(committed_plan_value(plan_with_action_text(std::string(4097 - bare, 'x'))), (json{{"omitted", true}}));
}

}  // namespace
}  // namespace quillet::agent_task::interp
