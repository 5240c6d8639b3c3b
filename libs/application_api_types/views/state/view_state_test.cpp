#include "application_api_types/views/state/view_state.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// A row per variant: its smallest accepted object, and refusals for a stray member and a missing one.
struct ViewStateRow {
  const char* kind;
  std::string minimal;  // the members beside `kind`
  std::string stray;    // a member the variant does not declare
  std::string missing;  // the minimal members without the first required one
  const char* first_required;
};

TEST(ViewStates, EveryVariantReadsStrictly) {
  constexpr const char* kPeriod = R"("period":{"mode":"day","anchor":"a","custom_start":"","custom_end":""})";
  const std::vector<ViewStateRow> rows = {
      {"application", "", R"("title":"t")", "", nullptr},
      {"history", R"("open":true,"query":"q","choices":[{"choice_id":"c","label":"l"}],"matching_choice_ids":["c"])",
       R"("memo_id":"m")", R"("query":"q","choices":[],"matching_choice_ids":[])", "open"},
      {"document", R"("title":"t","read_only":false)", R"("memo_id":"m")", R"("read_only":false)", "title"},
      {"document_layer", R"("memo_id":"m","text_layer":"processed","busy":false)", R"("panel":"links")",
       R"("text_layer":"source","busy":true)", "memo_id"},
      {"document_panel", R"("memo_id":"m","panel":"links","available_panels":["details","links"])",
       R"("busy":false)", R"("memo_id":"m","available_panels":[])", "panel"},
      {"document_sidebar", R"("memo_id":"m","compact":true,"open":false)", R"("title":"t")",
       R"("memo_id":"m","open":false)", "compact"},
      {"document_search",
       R"("memo_id":"m","open":true,"query":"q","mode":"meaning","available_modes":["exact"],"results_open":false,)"
       R"("current":0,"total":3,"busy":false,"choices":[{"index":1,"text":"x"}])",
       R"("page":1)",
       R"("memo_id":"m","open":true,"query":"q","mode":"exact","available_modes":[],"results_open":false,)"
       R"("current":0,"busy":false,"choices":[])",
       "total"},
      {"attachments",
       R"("owner":{"memo_id":"m","expected_revision":"r"},"items":[{"attachment_id":"a","name":"n",)"
       R"("revision":"r","selected":true}])",
       R"("memo_id":"m")", R"("owner":{"memo_id":"m","expected_revision":"r"})", "items"},
      {"inbox", R"("available_dates":["2026-01-01"],"unread_count":2)", R"("date":"d")", R"("available_dates":[])",
       "unread_count"},
      {"navigation", R"("history":[],"can_go_back":false,"can_go_forward":false,"loading":false,"editor_ready":true)",
       R"("memo_id":"m")", R"("history":[],"can_go_back":false,"can_go_forward":false,"loading":false)",
       "editor_ready"},
      {"filters",
       std::string(R"("screen":"memos","search":"","tag_ids":["t"],"category_ids":[],"date_filter":false,)") +
           kPeriod,
       R"("query":"q")",
       std::string(R"("search":"","tag_ids":[],"category_ids":[],"date_filter":false,)") + kPeriod, "screen"},
      {"nested",
       R"("sort":"name","direction":"desc","pinned_folder_ids":["f"],)"
       R"("pinned_order":[{"kind":"folder","folder_id":"f"}],)"
       R"("unfiled_order":[{"kind":"memo","memo_id":"m"}])",
       R"("section":"pinned")",
       R"("direction":"desc","pinned_folder_ids":[],"pinned_order":[],"unfiled_order":[])", "sort"},
  };
  for (const ViewStateRow& row : rows) {
    SCOPED_TRACE(row.kind);
    const std::string kind = std::string(R"({"kind":")") + row.kind + "\"";
    const auto object = [&kind](const std::string& members) {
      return kind + (members.empty() ? "" : ",") + members + "}";
    };
    const ViewState state = test_support::decode_case<ViewState>(object(row.minimal));
    test_support::expect_round_trip(state);
    // Every member is written; a none member as null.
    const json::Json written = json::to_value(state);
    EXPECT_EQ(written["kind"], row.kind);
    const std::string stray_key = row.stray.substr(1, row.stray.find('"', 1) - 1);
    std::vector<test_support::Refusal> refusals = {
        {object(row.minimal + (row.minimal.empty() ? "" : ",") + row.stray),
         "unknown field `" + stray_key + "`", "."},
    };
    if (row.first_required != nullptr) {
      refusals.push_back({object(row.missing), std::string("missing field `") + row.first_required + "`", "."});
    }
    for (const test_support::Refusal& refusal : refusals) {
      SCOPED_TRACE(refusal.input);
      auto decoded = json::decode_value<ViewState>(test_support::parse_case(refusal.input));
      ASSERT_FALSE(decoded.has_value());
      EXPECT_EQ(decoded.error().message.rfind(refusal.message, 0), 0u) << decoded.error().message;
      EXPECT_EQ(decoded.error().path, refusal.path);
    }
  }
  test_support::expect_refusals<ViewState>({
      {"{}", "missing field `kind`", "."},
      {R"({"kind":"Document","title":"t","read_only":true})",
       "unknown variant `Document`, expected one of `application`, `history`, `document`, `document_layer`, "
       "`document_panel`, `document_sidebar`, `document_search`, `attachments`, `inbox`, `navigation`, `filters`, "
       "`nested`",
       "kind"},
      {R"({"kind":"document_panel","memo_id":"m","panel":"Links","available_panels":[]})",
       "unknown variant `Links`, expected one of `details`, `links`, `comments`", "."},
      {R"({"kind":"document","title":null,"read_only":true})", "invalid type: null, expected a string", "."},
  });
}

TEST(ViewStates, EdgeCases) {
  const ViewState application = test_support::decode_case<ViewState>(R"({"kind":"application"})");
  EXPECT_EQ(application, ViewState(ApplicationViewState{}));
  EXPECT_EQ(json::to_value(application), (json::Json{{"kind", "application"}, {"activity_section", nullptr}}));

  const std::string filters =
      R"({"kind":"filters","screen":"reminders","search":"s","tag_ids":[],"category_ids":["c"],"date_filter":true,)"
      R"("period":{"mode":"week","anchor":"a","custom_start":"","custom_end":""}})";
  const ViewState read = test_support::decode_case<ViewState>(filters);
  const auto& state = std::get<FiltersViewState>(read);
  EXPECT_EQ(state.shared_folder_scope, SharedFolderScope(AllScope{}));
  EXPECT_EQ(state.completion, std::nullopt);
  EXPECT_EQ(state.sort, std::nullopt);
  EXPECT_EQ(state.schedule_kind, std::nullopt);
  const json::Json written = json::to_value(read);
  EXPECT_EQ(written["shared_folder_scope"], (json::Json{{"kind", "all"}}));
  EXPECT_TRUE(written["schedule_kind"].is_null());
  EXPECT_EQ(written["category_ids"], json::Json::array({"c"}));
  test_support::expect_refusals<ViewState>({
      {R"({"kind":"filters","screen":"memos","search":"","tag_ids":[],"category_ids":[],"date_filter":true})",
       "missing field `period`", "."},
  });

  const ViewState navigation = test_support::decode_case<ViewState>(
      R"({"kind":"navigation","history":[],"can_go_back":true,"can_go_forward":false,"loading":false,)"
      R"("editor_ready":false})");
  EXPECT_EQ(std::get<NavigationViewState>(navigation).current, std::nullopt);
  EXPECT_EQ(test_support::decode_case<NavigationLocation>("{}"), NavigationLocation{});
  EXPECT_EQ(json::to_value(NavigationLocation{}).size(), 7u);

  // The internal form differs only in the label identities, which it writes as numbers.
  InternalViewState internal = FiltersViewStateOf<std::int64_t>{};
  std::get<FiltersViewStateOf<std::int64_t>>(internal).tag_ids = {7, -2};
  const json::Json internal_written = json::to_value(internal);
  EXPECT_EQ(internal_written["tag_ids"], json::Json::array({7, -2}));
  test_support::expect_round_trip(internal);
  test_support::expect_refusals<InternalViewState>({
      {R"({"kind":"filters","screen":"memos","search":"","tag_ids":["t"],"category_ids":[],"date_filter":true,)"
       R"("period":{"mode":"week","anchor":"a","custom_start":"","custom_end":""}})",
       "invalid type: string \"t\", expected i64", "."},
  });
}

// A record that holds a view state, for its published schema.
struct ViewStateHolder {
  ViewState state;
};
const json::RecordSpec& describe(const ViewStateHolder*) {
  static const auto spec =
      json::record<ViewStateHolder>("ViewStateHolder", json::closed).field<&ViewStateHolder::state>("state").build();
  return spec;
}

TEST(ViewStates, Schema) {
  const json::Json document = json::root_schema<ViewStateHolder>();
  const json::Json& state = document["$defs"]["ViewState"];
  ASSERT_EQ(state.size(), 1u);
  const json::Json& variants = state["oneOf"];
  ASSERT_EQ(variants.size(), 12u);
  const std::vector<std::vector<std::string>> required = {
      {"kind"},
      {"kind", "open", "query", "choices", "matching_choice_ids"},
      {"kind", "title", "read_only"},
      {"kind", "memo_id", "text_layer", "busy"},
      {"kind", "memo_id", "panel", "available_panels"},
      {"kind", "memo_id", "compact", "open"},
      {"kind", "memo_id", "open", "query", "mode", "available_modes", "results_open", "current", "total", "busy",
       "choices"},
      {"kind", "owner", "items"},
      {"kind", "available_dates", "unread_count"},
      {"kind", "history", "can_go_back", "can_go_forward", "loading", "editor_ready"},
      {"kind", "screen", "search", "tag_ids", "category_ids", "date_filter", "period"},
      {"kind", "sort", "direction", "pinned_folder_ids", "pinned_order", "unfiled_order"},
  };
  for (std::size_t i = 0; i < variants.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(variants[i]["required"], json::Json(required[i]));
    EXPECT_EQ(variants[i]["additionalProperties"], false);
    EXPECT_EQ(variants[i]["type"], "object");
    EXPECT_FALSE(variants[i].contains("title"));
    EXPECT_FALSE(variants[i].contains("description"));
  }
  EXPECT_EQ(variants[0]["properties"]["kind"], (json::Json{{"type", "string"}, {"const", "application"}}));
  EXPECT_EQ(variants[11]["properties"]["kind"]["const"], "nested");
  EXPECT_EQ(variants[0]["properties"]["activity_section"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/ActivitySection"}}, {{"type", "null"}}}}, {"default", nullptr}}));
  const json::Json& filters = variants[10]["properties"];
  EXPECT_EQ(filters["shared_folder_scope"],
            (json::Json{{"$ref", "#/$defs/SharedFolderScope"}, {"default", {{"kind", "all"}}}}));
  EXPECT_EQ(filters["schedule_kind"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/ViewScheduleKind"}}, {{"type", "null"}}}}}));
  EXPECT_EQ(filters["tag_ids"], (json::Json{{"type", "array"}, {"items", {{"type", "string"}}}}));
  EXPECT_EQ(variants[11]["properties"]["pinned_order"],
            (json::Json{{"type", "array"}, {"items", {{"$ref", "#/$defs/FolderItem"}}}}));
  EXPECT_EQ(variants[6]["properties"]["current"],
            (json::Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}}));
  EXPECT_EQ(variants[6]["properties"]["result_query"], (json::Json{{"type", json::Json::array({"string", "null"})}}));
  EXPECT_EQ(variants[4]["properties"]["available_panels"]["items"], (json::Json{{"$ref", "#/$defs/DocumentPanel"}}));
  const json::Json& defs = document["$defs"];
  for (const char* name : {"NavigationLocation", "NavigationHistoryChoice", "HistoryViewChoice", "DocumentSearchChoice",
                           "ViewAttachment", "ViewScreen", "ViewPeriod", "MemoPrecondition", "TextLayer"}) {
    EXPECT_TRUE(defs.contains(name)) << name;
  }
  EXPECT_EQ(defs["ViewAttachment"]["required"], json::Json::array({"attachment_id", "name", "revision", "selected"}));
  EXPECT_FALSE(defs["NavigationLocation"].contains("title"));
  EXPECT_EQ(defs["NavigationLocation"]["additionalProperties"], false);
}

}  // namespace
}  // namespace quillet::application_api_types
