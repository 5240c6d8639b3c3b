#include "application_api_types/request_context/captured_context.h"

#include <gtest/gtest.h>

#include "application_api_types/catalogue.h"
#include "application_api_types/contract.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

RequestContextSnapshot captured_snapshot() {
  AppContextSnapshot presentation;
  presentation.state = AppContextState::Available;
  presentation.scope = ViewSummary{"s", "w", "Main", "r", ViewScreen::AgentSchedule};
  presentation.document = VisibleDocumentContext{"d", "mr", "m", TextLayer::Processed, "T", 1, false,
                                                 VisibleDocumentSource::Rendered, false, true, "b", std::nullopt,
                                                 false};
  return RequestContextSnapshot{"job", "rev", "2026-01-01T00:00:00Z", presentation, CapturedTextSummary{5, "h"},
                                std::nullopt};
}

TEST(CapturedContext, RecordsReadStrictly) {
  EXPECT_EQ(test_support::decode_case<CapturedSelectionLocator>(R"({"prefix":"","suffix":"x","occurrence":0})"),
            (CapturedSelectionLocator{"", "x", 0}));
  test_support::expect_refusals<CapturedSelectionLocator>({
      {R"({"prefix":"a","suffix":"b"})", "missing field `occurrence`", "."},
      {R"({"prefix":"a","suffix":"b","occurrence":1,"text":"t"})",
       "unknown field `text`, expected one of `prefix`, `suffix`, `occurrence`", "text"},
      {R"({"prefix":"a","suffix":"b","occurrence":-1})", "invalid value: integer `-1`, expected u64", "occurrence"},
  });
  test_support::expect_refusals<CapturedTextSummary>({
      {R"({"byte_count":1})", "missing field `sha256`", "."},
      {R"({"byte_count":1,"sha256":"h","text":"t"})", "unknown field `text`, expected `byte_count` or `sha256`",
       "text"},
  });
  test_support::expect_refusals<RequestContextPart>({
      {R"("Document")", "unknown variant `Document`, expected `document` or `selection`", "."},
  });
  // A missing optional summary reads as none and is written back as null.
  const json::Json snapshot = json::to_value(captured_snapshot());
  EXPECT_TRUE(snapshot["selection_input"].is_null());
  EXPECT_EQ(snapshot["presentation"]["scope"]["screen"], "agent_schedule");
  test_support::expect_round_trip(captured_snapshot());
}

TEST(CapturedContext, ReadResultLeavesOutTheLocatorOfDocumentReads) {
  RequestContextReadResult page{captured_snapshot(), RequestContextPart::Document, 0, "abc", "h", std::nullopt,
                                true, std::nullopt};
  const json::Json document = json::to_value(page);
  EXPECT_FALSE(document.contains("selection_locator"));
  EXPECT_TRUE(document["next_offset"].is_null());
  test_support::expect_round_trip(page);
  page.part = RequestContextPart::Selection;
  page.selection_locator = CapturedSelectionLocator{"before ", " after", 2};
  page.next_offset = 3;
  page.complete = false;
  EXPECT_EQ(json::to_value(page)["selection_locator"]["occurrence"], 2);
  test_support::expect_round_trip(page);
}

TEST(CapturedContext, Schemas) {
  const json::Json result = root_contract<RequestContextReadResult>();
  EXPECT_EQ(result["title"], "RequestContextReadResult");
  EXPECT_EQ(result["required"],
            json::Json::array({"context", "part", "offset", "text", "chunk_sha256", "complete"}));
  EXPECT_EQ(result["properties"]["selection_locator"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/CapturedSelectionLocator"}}, {{"type", "null"}}}}}));
  EXPECT_EQ(result["properties"]["next_offset"],
            (json::Json{{"type", json::Json::array({"integer", "null"})}, {"format", "uint64"}, {"minimum", 0}}));
  const json::Json& defs = result["$defs"];
  EXPECT_EQ(defs["RequestContextPart"], (json::Json{{"type", "string"}, {"enum", {"document", "selection"}}}));
  EXPECT_EQ(defs["CapturedTextSummary"],
            (json::Json{{"type", "object"},
                        {"additionalProperties", false},
                        {"properties",
                         {{"byte_count", {{"type", "integer"}, {"format", "uint64"}, {"minimum", 0}}},
                          {"sha256", {{"type", "string"}}}}},
                        {"required", {"byte_count", "sha256"}}}));
  EXPECT_EQ(defs["CapturedSelectionLocator"]["required"], json::Json::array({"prefix", "suffix", "occurrence"}));
  EXPECT_EQ(defs["CapturedSelectionLocator"]["properties"]["occurrence"]["description"],
            "One-based occurrence among overlapping matches in the original plain text.");
  EXPECT_EQ(defs["RequestContextSnapshot"]["description"],
            "Immutable invocation observation. None of these versions authorize writes.");
  EXPECT_EQ(defs["RequestContextSnapshot"]["properties"]["document_input"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/CapturedTextSummary"}}, {{"type", "null"}}}}}));
  for (const char* name : {"AppContextSnapshot", "ViewSummary", "ViewScreen", "VisibleDocumentContext",
                           "ContextSavedMetadata", "ContextLabels", "ContextFolder", "TextLayer"}) {
    EXPECT_TRUE(defs.contains(name)) << name;
  }
}

TEST(CapturedContext, ReadOperationIsCatalogued) {
  const OperationDescriptor* read = search_operation_table("request_context.read");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->output_schema["title"], "RequestContextReadResult");
  EXPECT_EQ(read->input_schema["title"], "RequestContextReadRequest");
}

}  // namespace
}  // namespace quillet::application_api_types
