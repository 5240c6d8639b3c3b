#include "application_api_types/views/view_options.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/views/view_actions.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// The option values are read from a view action's members, as they arrive inside a views.update request.
std::string direction_action(const std::string& value) { return R"({"kind":"direction","direction":)" + value + "}"; }

TEST(ViewOptions, NamesRoundTrip) {
  test_support::expect_names_round_trip<ViewSort>();
  test_support::expect_names_round_trip<ViewDirection>();
  test_support::expect_names_round_trip<ViewCompletion>();
  test_support::expect_names_round_trip<ViewScheduleKind>();
  test_support::expect_names_round_trip<ViewPeriodMode>();
  test_support::expect_names_round_trip<ViewPeriodStep>();
  test_support::expect_names_round_trip<InboxPeriod>();
  test_support::expect_names_round_trip<ViewMatchStep>();
  test_support::expect_names_round_trip<DocumentPanel>();
  test_support::expect_names_round_trip<ActivitySection>();
  test_support::expect_names_round_trip<DocumentSearchMode>();
  test_support::expect_names_round_trip<ViewSection>();
  test_support::expect_round_trip(ViewPeriod{ViewPeriodMode::Custom, "2024-01-13", "a", "b"});
}

TEST(ViewOptions, ClosedListsReadByExactName) {
  EXPECT_EQ(test_support::decode_case<ViewSection>(R"("unfiled")"), ViewSection::Unfiled);
  EXPECT_EQ(test_support::decode_case<ViewSort>(R"("reminder")"), ViewSort::Reminder);
  EXPECT_EQ(test_support::decode_case<ViewScheduleKind>(R"("reminder")"), ViewScheduleKind::Reminder);
  EXPECT_EQ(test_support::decode_case<ViewScheduleKind>(R"("agent")"), ViewScheduleKind::Agent);
  EXPECT_EQ(test_support::decode_case<ViewPeriodStep>(R"("today")"), ViewPeriodStep::Today);
  EXPECT_EQ(test_support::decode_case<ActivitySection>(R"("conflicts")"), ActivitySection::Conflicts);
  EXPECT_EQ(json::to_value(DocumentSearchMode::Meaning), "meaning");
  test_support::expect_refusals<ViewSection>({
      {R"("Unfiled")", "unknown variant `Unfiled`, expected `pinned` or `unfiled`", "."},
  });
  test_support::expect_refusals<ViewMatchStep>({
      {R"("today")", "unknown variant `today`, expected `previous` or `next`", "."},
  });
  test_support::expect_refusals<ViewDirection>({
      {R"(" desc")", "unknown variant ` desc`, expected `asc` or `desc`", "."},
      {"1", "invalid type: integer `1`, expected string or map", "."},
      {"null", "invalid type: null, expected string or map", "."},
  });
  test_support::expect_refusals<ActivitySection>({
      {R"("agent")",
       "unknown variant `agent`, expected one of `memos`, `notifications`, `reminders`, `agents`, `drafts`, "
       "`conflicts`",
       "."},
  });
  test_support::expect_refusals<ViewPeriod>({
      {R"({"mode":"day","anchor":"2026-01-01","custom_start":""})", "missing field `custom_end`", "."},
      {R"({"mode":"day","anchor":"2026-01-01","custom_start":"","custom_end":"","step":"next"})",
       "unknown field `step`, expected one of `mode`, `anchor`, `custom_start`, `custom_end`", "step"},
      {R"({"mode":"Week","anchor":"","custom_start":"","custom_end":""})",
       "unknown variant `Week`, expected one of `day`, `week`, `month`, `custom`, `year`", "mode"},
  });
  // The dates are kept as given, in any form and order.
  EXPECT_EQ(test_support::decode_case<ViewPeriod>(R"({"mode":"day","anchor":"13/01/2024","custom_start":"",)"
                                                  R"("custom_end":""})"),
            (ViewPeriod{ViewPeriodMode::Day, "13/01/2024", "", ""}));

  EXPECT_EQ(json::root_schema<ViewPeriod>()["$defs"]["ViewPeriodMode"],
            (json::Json{{"type", "string"}, {"enum", {"day", "week", "month", "custom", "year"}}}));
}

TEST(ViewOptions, EnumValuesInsideActions) {
  for (const char* accepted : {R"("desc")", R"({"desc":null})", R"({"desc":{}})"}) {
    SCOPED_TRACE(accepted);
    EXPECT_EQ(test_support::decode_case<ViewAction>(direction_action(accepted)),
              ViewAction{DirectionAction{ViewDirection::Desc}});
  }
  test_support::expect_refusals<ViewAction>({
      {direction_action(R"("Desc")"), "unknown variant `Desc`, expected `asc` or `desc`", "."},
      {direction_action(R"("DESC")"), "unknown variant `DESC`, expected `asc` or `desc`", "."},
      {direction_action(R"(" desc")"), "unknown variant ` desc`, expected `asc` or `desc`", "."},
      {direction_action(R"("")"), "unknown variant ``, expected `asc` or `desc`", "."},
      {direction_action(R"({"desc":1})"), "invalid type: integer `1`, expected unit", "."},
      {direction_action(R"({"desc":{"a":1}})"), "invalid type: map, expected unit", "."},
      {direction_action("{}"), "invalid value: map, expected map with a single key", "."},
      {direction_action(R"({"asc":null,"desc":null})"), "invalid value: map, expected map with a single key", "."},
      {direction_action("1"), "invalid type: integer `1`, expected string or map", "."},
      {direction_action("true"), "invalid type: boolean `true`, expected string or map", "."},
      {direction_action("null"), "invalid type: null, expected string or map", "."},
      {direction_action(R"(["asc"])"), "invalid type: sequence, expected string or map", "."},
      // Shared words belong to separate types.
      {R"({"kind":"history_match","step":"today"})", "unknown variant `today`, expected `previous` or `next`", "."},
      {R"({"kind":"activity","section":"reminder"})",
       "unknown variant `reminder`, expected one of `memos`, `notifications`, `reminders`, `agents`, `drafts`, "
       "`conflicts`",
       "."},
      {R"({"kind":"sort","sort":null})", "invalid type: null, expected string or map", "."},
  });
  EXPECT_EQ(test_support::decode_case<ViewAction>(R"({"kind":"shift_period","step":"today"})"),
            ViewAction{ShiftPeriodAction{ViewPeriodStep::Today}});
  EXPECT_EQ(test_support::decode_case<ViewAction>(R"({"kind":"sort","sort":"reminder"})"),
            ViewAction{SortAction{ViewSort::Reminder}});
  EXPECT_EQ(test_support::decode_case<ViewAction>(R"({"kind":"schedule_kind","schedule_kind":null})"),
            ViewAction{ScheduleKindAction{std::nullopt}});
}

TEST(ViewOptions, PeriodAndSharedFolderScope) {
  const auto period = [](const std::string& value) { return R"({"kind":"period","period":)" + value + "}"; };
  EXPECT_EQ(test_support::decode_case<ViewAction>(period(R"(["week","","",""])")),
            (ViewAction{PeriodAction{ViewPeriod{ViewPeriodMode::Week, "", "", ""}}}));
  // No date format is enforced on reading.
  EXPECT_EQ(std::get<PeriodAction>(test_support::decode_case<ViewAction>(period(
                                       R"({"mode":"day","anchor":"13/01/2024","custom_start":"","custom_end":""})")))
                .period.anchor,
            "13/01/2024");
  test_support::expect_refusals<ViewAction>({
      {period(R"({"mode":"day","anchor":"a","custom_end":""})"), "missing field `custom_start`", "."},
      {period(R"({"mode":"day","custom_start":""})"), "missing field `anchor`", "."},
      {period(R"({"mode":"day","anchor":"a","custom_start":"","custom_end":"","x":1})"),
       "unknown field `x`, expected one of `mode`, `anchor`, `custom_start`, `custom_end`", "."},
      {period(R"(["week","",""])"), "invalid length 3, expected struct ViewPeriod with 4 elements", "."},
      {period("5"), "invalid type: integer `5`, expected struct ViewPeriod", "."},
      {period("null"), "invalid type: null, expected struct ViewPeriod", "."},
  });
  const auto scope = [](const std::string& value) { return R"({"kind":"shared_folder_scope","scope":)" + value + "}"; };
  EXPECT_EQ(test_support::decode_case<ViewAction>(scope(R"({"kind":"all","folder_ids":["f1"]})")),
            ViewAction{SharedFolderScopeAction{SharedFolderScope{AllScope{}}}});
  test_support::expect_refusals<ViewAction>({
      {scope(R"({"kind":"folders"})"), "missing field `folder_ids`", "."},
      {scope(R"({"folder_ids":[]})"), "missing field `kind`", "."},
  });
}

TEST(ViewOptions, Schemas) {
  const json::Json schema = json::root_schema<ViewUpdateRequest>();
  const json::Json& defs = schema["$defs"];
  EXPECT_EQ(defs["ViewSort"],
            *json::parse(R"({"type":"string","enum":["custom","name","created","reminder","agent"]})"));
  EXPECT_EQ(defs["ActivitySection"]["enum"].size(), 6u);
  EXPECT_EQ(defs["ViewPeriod"]["required"], *json::parse(R"(["mode","anchor","custom_start","custom_end"])"));
  EXPECT_EQ(defs["ViewPeriod"]["properties"]["anchor"],
            *json::parse(R"({"type":"string","description":"Local YYYY-MM-DD, matching the visible date input."})"));
  EXPECT_EQ(defs["ViewPeriod"]["properties"]["mode"], *json::parse(R"({"$ref":"#/$defs/ViewPeriodMode"})"));
  for (const char* name :
       {"DocumentSearchMode", "ViewMatchStep", "ActivitySection", "DocumentPanel", "TextLayer", "InboxPeriod",
        "SharedFolderScope", "ViewPeriod", "ViewPeriodMode", "ViewPeriodStep", "ViewCompletion", "ViewSort",
        "ViewDirection", "ViewScheduleKind", "ViewSection", "FolderItem"}) {
    EXPECT_TRUE(defs.contains(name)) << name;
  }
}

}  // namespace
}  // namespace quillet::application_api_types
