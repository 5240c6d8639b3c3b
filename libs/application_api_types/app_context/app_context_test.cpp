#include "application_api_types/app_context/app_context.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

const ViewSummary kView{"s", "v", "Window", "r", ViewScreen::AgentSchedule};

TEST(AppContextRecords, RoundTripsAndWrittenForms) {
  const VisibleDocumentContext document{
      "d", "mr",  "m", TextLayer::Processed, "Ti", 90, true, VisibleDocumentSource::Rendered, true, true,
      "b", false, true};
  test_support::expect_round_trip(kView);
  test_support::expect_round_trip(document);
  test_support::expect_round_trip(AppContextSnapshot{
      AppContextState::Ambiguous,
      kView,
      document,
      {kView, kView},
      ContextSavedMetadata{"m", "r", "T", 1, true, ContextLabels{{"t"}, {"c"}}, ContextFolder{"p", std::nullopt}}});
  test_support::expect_names_round_trip<ViewScreen>();
  test_support::expect_names_round_trip<AppContextState>();
  test_support::expect_names_round_trip<VisibleDocumentSource>();

  // No view and no document: the optional members are null and the candidates an empty list; reading the smallest
  // object gives the same value.
  const AppContextSnapshot nothing{AppContextState::NoDocument, std::nullopt, std::nullopt, {}, std::nullopt};
  EXPECT_EQ(
      json::to_value(nothing),
      *json::parse(R"({"candidates":[],"document":null,"saved_metadata":null,"scope":null,"state":"no_document"})"));
  EXPECT_EQ(test_support::decode_case<AppContextSnapshot>(R"({"state":"no_document","candidates":[]})"), nothing);
  // The title's full length is not checked against the shortened title.
  VisibleDocumentContext shortened = document;
  shortened.title_total_bytes = 1000;
  test_support::expect_round_trip(shortened);
  EXPECT_EQ(json::to_value(ViewScreen::AgentSchedule), "agent_schedule");
}

TEST(AppContextRecords, Refusals) {
  json::Json with_markdown = json::to_value(VisibleDocumentContext{});
  with_markdown["markdown"] = "# full text";
  test_support::expect_refusals<AppContextSnapshot>({
      {R"({"state":"available"})", "missing field `candidates`", "."},
      {R"({"state":"Available","candidates":[]})",
       "unknown variant `Available`, expected one of `available`, `no_document`, `ambiguous`, `unavailable`", "state"},
  });
  test_support::expect_refusals<VisibleDocumentContext>({
      {with_markdown.dump(),
       "unknown field `markdown`, expected one of `document_scope_id`, `metadata_revision`, `memo_id`, "
       "`text_layer`, `title`, `title_total_bytes`, `title_truncated`, `source`, `dirty`, `read_only`, "
       "`base_revision`, `selection_available`, `pending_input`",
       "markdown"},
      {"[]", "invalid length 0, expected struct VisibleDocumentContext with 13 elements", "."},
  });
  test_support::expect_refusals<ViewSummary>({
      {R"({"scope_id":"s","view_id":"v","label":"l","revision":"r","screen":"agentSchedule"})",
       "unknown variant `agentSchedule`, expected one of `application`, `document`, `attachments`, `memos`, "
       "`reminders`, `agent_schedule`, `folders`, `navigation`, `history`, `notifications`, `drafts`",
       "screen"},
  });
}

TEST(AppContextSchemas, Snapshot) {
  const json::Json schema = json::root_schema<AppContextSnapshot>();
  EXPECT_EQ(schema["required"], *json::parse(R"(["state","candidates"])"));
  EXPECT_EQ(schema["properties"]["scope"],
            *json::parse(R"({"anyOf":[{"$ref":"#/$defs/ViewSummary"},{"type":"null"}]})"));
  const json::Json& defs = schema["$defs"];
  for (const char* name : {"AppContextState", "ViewSummary", "ViewScreen", "VisibleDocumentContext", "TextLayer",
                           "VisibleDocumentSource", "ContextSavedMetadata", "ContextLabels", "ContextFolder"}) {
    EXPECT_TRUE(defs.contains(name)) << name;
  }
  const json::Json& document = defs["VisibleDocumentContext"];
  EXPECT_EQ(document["required"],
            *json::parse(R"(["document_scope_id","metadata_revision","title","title_total_bytes","title_truncated",)"
                         R"("source","dirty","read_only","pending_input"])"));
  EXPECT_EQ(document["properties"]["metadata_revision"]["description"],
            "Version of this metadata observation, never a document-write revision.");
  EXPECT_EQ(document["properties"]["selection_available"], *json::parse(R"({"type":["boolean","null"]})"));
  EXPECT_EQ(defs["ContextFolder"].contains("required"), false);
  EXPECT_EQ(defs["ViewScreen"]["enum"].size(), 11u);
}

}  // namespace
}  // namespace quillet::application_api_types
