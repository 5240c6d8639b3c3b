#include "application_api_types/core_types/document_edit.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/selections/selection_removal.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::Refusal;

TEST(DocumentEditTypes, UpdateWithOnlyACandidateTakesTheDefaults) {
  const auto update = decode_case<MemoDocumentUpdate>(R"({"candidate":{"kind":"replace","markdown":"# A"}})");
  EXPECT_EQ(update.text_layer, TextLayer::Source);
  EXPECT_EQ(update.candidate, Candidate(ReplaceCandidate{"# A"}));
  EXPECT_TRUE(update.comment_changes.empty());
  EXPECT_EQ(json::to_text(update), R"({"text_layer":"source","candidate":{"kind":"replace","markdown":"# A"}})");

  // The array form: the text layer first, the comment changes may be missing.
  const auto processed = decode_case<MemoDocumentUpdate>(R"(["processed",{"kind":"edit","replacements":[]}])");
  EXPECT_EQ(processed.text_layer, TextLayer::Processed);
  EXPECT_EQ(processed.candidate, Candidate(EditCandidate{}));
}

TEST(DocumentEditTypes, CandidateKindMayStandAnywhere) {
  EXPECT_EQ(decode_case<Candidate>(R"({"markdown":"x","kind":"replace"})"), Candidate(ReplaceCandidate{"x"}));
  EXPECT_EQ(
      json::to_text(decode_case<Candidate>(R"({"replacements":[{"new_text":"b","old_text":"a"}],"kind":"edit"})")),
      R"({"kind":"edit","replacements":[{"old_text":"a","new_text":"b"}]})");
}

TEST(DocumentEditTypes, CommentChangesWithoutACommentRemoveIt) {
  const auto changes = decode_case<std::vector<MemoCommentChange>>(
      R"([{"selection_id":"s1","comment":null},{"selection_id":"s2"},{"selection_id":"s3","comment":""}])");
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].comment, std::nullopt);
  EXPECT_EQ(changes[1].comment, std::nullopt);
  EXPECT_EQ(changes[2].comment, "");
  EXPECT_EQ(json::to_text(changes[1]), R"({"selection_id":"s2","comment":null})");
}

TEST(DocumentEditTypes, Refusals) {
  {
    SCOPED_TRACE("MemoDocumentUpdate");
    test_support::expect_refusals<MemoDocumentUpdate>({
        {R"({"text_layer":"source"})", "missing field `candidate`", "."},
        {R"({"candidate":null})", "invalid type: null, expected internally tagged enum Candidate", "candidate"},
        {R"({"candidate":{"kind":"replace","markdown":""},"text_layer":null})",
         "invalid type: null, expected string or map", "text_layer"},
        {R"({"candidate":{"kind":"replace","markdown":""},"comment_changes":null})",
         "invalid type: null, expected a sequence", "comment_changes"},
        {R"({"candidate":{"kind":"replace","markdown":""},"extra":1})",
         "unknown field `extra`, expected one of `text_layer`, `candidate`, `comment_changes`", "extra"},
        // A candidate alone stands where the text layer belongs.
        {R"([{"kind":"replace","markdown":""}])", "invalid value: map, expected map with a single key", "[0]"},
        {R"([])", "invalid length 1, expected struct MemoDocumentUpdate with 3 elements", "."},
        {R"("x")", "invalid type: string \"x\", expected struct MemoDocumentUpdate", "."},
    });
  }
  {
    SCOPED_TRACE("Candidate");
    // A failure inside the chosen alternative is reported at the candidate itself.
    test_support::expect_refusals<Candidate>({
        {R"({"kind":"Edit","replacements":[]})", "unknown variant `Edit`, expected `edit` or `replace`", "kind"},
        {R"({"kind":"edit","markdown":"x"})", "unknown field `markdown`, expected `replacements`", "."},
        {R"({"kind":"replace","replacements":[]})", "unknown field `replacements`, expected `markdown`", "."},
        {R"({"kind":0,"markdown":"x"})", "invalid type: integer `0`, expected variant identifier", "kind"},
        {R"({"kind":"edit","replacements":[{"old_text":"a"}]})", "missing field `new_text`", "."},
        {R"({"markdown":"x"})", "missing field `kind`", "."},
    });
    // Held as buffered content, a variant index chooses the alternative.
    EXPECT_EQ(json::decode_content<Candidate>(test_support::parse_case(R"({"kind":1,"markdown":"x"})")).value(),
              Candidate(ReplaceCandidate{"x"}));
    EXPECT_EQ(json::decode_content<Candidate>(test_support::parse_case(R"({"kind":0,"replacements":[]})")).value(),
              Candidate(EditCandidate{}));
    test_support::expect_content_refusals<Candidate>({
        {R"({"kind":2,"markdown":"x"})", "invalid value: integer `2`, expected variant index 0 <= i < 2", "kind"},
    });
  }
  {
    SCOPED_TRACE("Replacement and MemoCommentChange");
    test_support::expect_refusals<Replacement>({
        {R"({"old_text":"a","new_text":"b","x":1})", "unknown field `x`, expected `old_text` or `new_text`", "x"},
        {R"(["a"])", "invalid length 1, expected struct Replacement with 2 elements", "."},
        {R"(1)", "invalid type: integer `1`, expected struct Replacement", "."},
    });
    test_support::expect_refusals<MemoCommentChange>({
        {R"({"comment":"c"})", "missing field `selection_id`", "."},
        {R"(["s1"])", "invalid length 1, expected struct MemoCommentChange with 2 elements", "."},
        {R"({"selection_id":"s","x":1})", "unknown field `x`, expected `selection_id` or `comment`", "x"},
    });
  }
}

TEST(DocumentEditTypes, Schemas) {
  const json::Json update = json::root_schema<MemoDocumentUpdate>();
  EXPECT_EQ(update["required"], json::Json::array({"candidate"}));
  EXPECT_EQ(update["properties"]["text_layer"], (json::Json{{"$ref", "#/$defs/TextLayer"}, {"default", "source"}}));
  EXPECT_FALSE(update["properties"]["comment_changes"].contains("default"));
  EXPECT_EQ(update["properties"]["comment_changes"]["description"],
            "Explicit existing-comment changes, checked against the final body.");

  const json::Json& candidate = update["$defs"]["Candidate"];
  ASSERT_EQ(candidate["oneOf"].size(), 2u);
  EXPECT_EQ(candidate["oneOf"][0]["required"], json::Json::array({"kind", "replacements"}));
  EXPECT_EQ(candidate["oneOf"][1]["required"], json::Json::array({"kind", "markdown"}));
  EXPECT_EQ(candidate["oneOf"][1]["properties"]["kind"], (json::Json{{"type", "string"}, {"const", "replace"}}));
  EXPECT_EQ(candidate["oneOf"][0]["additionalProperties"], false);

  EXPECT_EQ(update["$defs"]["MemoCommentChange"]["properties"]["comment"],
            (json::Json{{"type", json::Json::array({"string", "null"})},
                        {"description", "Null/empty removes only the comment; its anchor remains."}}));
  EXPECT_EQ(update["$defs"]["Replacement"]["required"], json::Json::array({"old_text", "new_text"}));

  const json::Json removal = json::root_schema<SelectionRemoveManyRequest>();
  EXPECT_EQ(removal["required"],
            json::Json::array({"memo_id", "expected_revision", "selection_ids", "related_policy", "idempotency_key"}));
  EXPECT_EQ(removal["properties"]["related_memos"]["default"], json::Json::array());
  EXPECT_FALSE(removal["properties"]["document"].contains("default"));
  EXPECT_EQ(removal["properties"]["document"]["anyOf"].size(), 2u);
  std::vector<std::string> defs;
  for (const auto& [name, value] : removal["$defs"].items()) defs.push_back(name);
  EXPECT_EQ(defs, (std::vector<std::string>{"Candidate", "MemoCommentChange", "MemoDocumentUpdate", "MemoPrecondition",
                                            "RelatedRemovalPolicy", "Replacement", "TextLayer"}));
  EXPECT_EQ(removal["$defs"]["RelatedRemovalPolicy"],
            (json::Json{{"type", "string"}, {"enum", json::Json::array({"reject", "remove"})}}));
}

}  // namespace
}  // namespace quillet::application_api_types
