#include "application_api_types/links/fragment_links.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

// A request whose source end is `source` and whose target end is a minimal existing selection.
std::string fragment_request(std::string_view source) {
  return std::string(R"({"source":)") + std::string(source) +
         R"(,"target":{"memo_id":"b","expected_revision":"rb","target":{"kind":"existing","selection_id":"s"}},)"
         R"("idempotency_key":"k"})";
}

constexpr const char* kNormalisedExistingEnd =
    R"({"comment":null,"expected_revision":"rb","memo_id":"b","target":{"kind":"existing","selection_id":"s"},
        "text_layer":"source"})";

std::string normalised_fragment_request(std::string_view source_end) {
  return std::string(R"({"idempotency_key":"k","source":)") + std::string(source_end) + R"(,"target":)" +
         kNormalisedExistingEnd + "}";
}

TEST(FragmentLinks, NormalisedRequests) {
  const std::string quote_end =
      R"({"comment":null,"expected_revision":"ra","memo_id":"a","target":{"kind":"exact","quote":""},)"
      R"("text_layer":"source"})";
  expect_normaliser_cases(
      &normalise_request<FragmentLinkCreateRequest>,
      {
          // Defaults filled in; an empty quote is the operation's to refuse.
          {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":{"kind":"exact","quote":""}})").c_str(),
           normalised_fragment_request(quote_end).c_str()},
          // A null comment and document read as absent; the comment is written as null, the document left out.
          {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":["exact",""],"comment":null,)"
                            R"("document":null})")
               .c_str(),
           normalised_fragment_request(quote_end).c_str()},
          // A range is not compared with anything; an empty comment stays.
          {fragment_request(R"({"memo_id":"a","expected_revision":"ra","text_layer":"processed",)"
                            R"("target":{"end":2,"kind":"range","start":9},"comment":""})")
               .c_str(),
           normalised_fragment_request(R"({"comment":"","expected_revision":"ra","memo_id":"a",)"
                                       R"("target":{"end":2,"kind":"range","start":9},"text_layer":"processed"})")
               .c_str()},
          // The array forms: an end of five elements has no document; the request's three make an object.
          {(std::string(R"([["a","ra","source",["existing",""],"c"],)") + kNormalisedExistingEnd + R"(,""])").c_str(),
           R"({"idempotency_key":"","source":{"comment":"c","expected_revision":"ra","memo_id":"a",
               "target":{"kind":"existing","selection_id":""},"text_layer":"source"},
               "target":{"comment":null,"expected_revision":"rb","memo_id":"b",
               "target":{"kind":"existing","selection_id":"s"},"text_layer":"source"}})"},
          {fragment_request(R"(["a","ra","source",["exact","q"],null,{"candidate":["replace","x"]}])").c_str(),
           normalised_fragment_request(R"({"comment":null,"document":{"candidate":{"kind":"replace","markdown":"x"},)"
                                       R"("text_layer":"source"},"expected_revision":"ra","memo_id":"a",)"
                                       R"("target":{"kind":"exact","quote":"q"},"text_layer":"source"})")
               .c_str()},
      });
}

TEST(FragmentLinks, Refusals) {
  const std::string end_names = "one of `memo_id`, `expected_revision`, `text_layer`, `target`, `comment`, `document`";
  test_support::expect_refusals<FragmentLinkCreateRequest>({
      {fragment_request(R"({"memo_id":1,"expected_revision":"ra","target":["exact","q"]})"),
       "invalid type: integer `1`, expected a string", "source.memo_id"},
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":{"kind":"Exact","quote":"a"}})"),
       "unknown variant `Exact`, expected one of `exact`, `range`, `existing`", "source.target.kind"},
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":{"kind":1}})"),
       "invalid type: integer `1`, expected variant identifier", "source.target.kind"},
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":{"quote":"q"}})"), "missing field `kind`",
       "source.target"},
      // Failures inside the target's members are reported at the target.
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":{"kind":"exact"}})"),
       "missing field `quote`", "source.target"},
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":{"kind":"exact","quote":"q",)"
                        R"("selection_id":"s"}})"),
       "unknown field `selection_id`, expected `quote`", "source.target"},
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":{"kind":"range","start":-1,"end":2}})"),
       "invalid value: integer `-1`, expected usize", "source.target"},
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":{"kind":"range","start":3.0,"end":2}})"),
       "invalid type: floating point `3.0`, expected usize", "source.target"},
      {fragment_request(
           R"({"memo_id":"a","expected_revision":"ra","target":{"kind":"range","start":1,"end":2,"x":0}})"),
       "unknown field `x`, expected `start` or `end`", "source.target"},
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":["range",1]})"),
       "invalid length 1, expected struct variant FragmentTarget::Range with 2 elements", "source.target"},
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":["existing","s","t"]})"),
       "invalid length 2, expected 1 element in sequence", "source.target"},
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":"s"})"),
       "invalid type: string \"s\", expected internally tagged enum FragmentTarget", "source.target"},
      // A selection id belongs inside the target.
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","selection_id":"s","target":["exact","q"]})"),
       "unknown field `selection_id`, expected " + end_names, "source.selection_id"},
      {fragment_request(R"({"memo_id":"a","target":["exact","q"]})"), "missing field `expected_revision`", "source"},
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":["exact","q"],"comment":5})"),
       "invalid type: integer `5`, expected a string", "source.comment"},
      {fragment_request(R"({"memo_id":"a","expected_revision":"ra","target":["exact","q"],"text_layer":"Source"})"),
       "unknown variant `Source`, expected `source` or `processed`", "source.text_layer"},
      {fragment_request(R"(["a","ra"])"), "invalid length 3, expected struct FragmentCreateEndpoint with 6 elements",
       "source"},
      {fragment_request(R"(["a","ra","source",["exact","q"]])"),
       "invalid length 4, expected struct FragmentCreateEndpoint with 6 elements", "source"},
      {fragment_request(R"(["a","ra","source",["exact","q"],null,null,1])"),
       "invalid length 7, expected fewer elements in array", "source"},
      {fragment_request(R"(null)"), "invalid type: null, expected struct FragmentCreateEndpoint", "source"},
      {R"({"source":["a","ra","source",["exact","q"],null],"target":["b","rb","source",["exact","q"],null]})",
       "missing field `idempotency_key`", "."},
      {R"({"source":["a","ra","source",["exact","q"],null],"expected_revision":"r"})",
       "unknown field `expected_revision`, expected one of `source`, `target`, `idempotency_key`", "expected_revision"},
      {R"([["a",1]])", "invalid type: integer `1`, expected a string", "[0][1]"},
      {R"([["a","ra","source",["exact","q"],null],["b","rb","source",["exact","q"],null]])",
       "invalid length 2, expected struct FragmentLinkCreateRequest with 3 elements", "."},
      {R"("k")", "invalid type: string \"k\", expected struct FragmentLinkCreateRequest", "."},
  });
}

TEST(FragmentLinks, WrittenFormsAndSchemas) {
  const FragmentCreateEndpoint end{"a",
                                   "ra",
                                   TextLayer::Processed,
                                   RangeSelectionTarget{1, 4},
                                   "note",
                                   MemoDocumentUpdate{TextLayer::Processed, EditCandidate{{{"x", "y"}}}, {}}};
  EXPECT_EQ(json::to_text(FragmentLinkCreateRequest{end, end, "k"}.source),
            R"({"memo_id":"a","expected_revision":"ra","text_layer":"processed",)"
            R"("target":{"kind":"range","start":1,"end":4},"comment":"note",)"
            R"("document":{"text_layer":"processed","candidate":{"kind":"edit",)"
            R"("replacements":[{"old_text":"x","new_text":"y"}]}}})");
  test_support::expect_round_trip(FragmentLinkCreateRequest{end, end, "k"});
  test_support::expect_round_trip(FragmentLinkResult{
      MutationResult{"op", {"l"}, std::nullopt, "committed", {}, {}},
      CreatedFragment{"a", "s1", "ra2", TextLayer::Processed}, CreatedFragment{"b", "s2", "rb2", TextLayer::Source},
      LinkSnapshot{"l", "lr", LinkKind::Selection, LinkOwner{"a", "s1", "ra2", true},
                   LinkOwner{"b", "s2", "rb2", false}}});
  test_support::expect_round_trip(FragmentTarget{ExistingFragmentTarget{"s"}});

  const json::Json request = json::root_schema<FragmentLinkCreateRequest>();
  EXPECT_EQ(request["additionalProperties"], false);
  EXPECT_EQ(request["required"], json::Json::array({"source", "target", "idempotency_key"}));
  const json::Json& endpoint = request["$defs"]["FragmentCreateEndpoint"];
  EXPECT_EQ(endpoint["required"], json::Json::array({"memo_id", "expected_revision", "target"}));
  EXPECT_EQ(endpoint["properties"]["target"],
            (json::Json{{"$ref", "#/$defs/FragmentTarget"},
                        {"description",
                         "Range offsets address the complete working candidate, or the observed\npersisted layer when "
                         "no candidate is supplied, in UTF-8 bytes."}}));
  EXPECT_EQ(endpoint["properties"]["text_layer"], (json::Json{{"$ref", "#/$defs/TextLayer"}, {"default", "source"}}));
  EXPECT_EQ(endpoint["properties"]["comment"], (json::Json{{"type", {"string", "null"}}}));
  EXPECT_EQ(endpoint["properties"]["document"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/MemoDocumentUpdate"}}, {{"type", "null"}}}}}));
  const json::Json& target = request["$defs"]["FragmentTarget"];
  ASSERT_EQ(target["oneOf"].size(), 3u);
  EXPECT_EQ(
      target["oneOf"][2],
      (json::Json{{"type", "object"},
                  {"additionalProperties", false},
                  {"properties",
                   {{"kind", {{"type", "string"}, {"const", "existing"}}}, {"selection_id", {{"type", "string"}}}}},
                  {"required", {"kind", "selection_id"}}}));
  EXPECT_EQ(target["oneOf"][1]["required"], json::Json::array({"kind", "start", "end"}));
  EXPECT_FALSE(target.contains("type"));

  const json::Json result = json::root_schema<FragmentLinkResult>();
  EXPECT_FALSE(result.contains("additionalProperties"));
  EXPECT_EQ(result["required"],
            json::Json::array({"operation_id", "affected_ids", "status", "source", "target", "link"}));
  EXPECT_EQ(result["$defs"]["CreatedFragment"]["required"],
            json::Json::array({"memo_id", "selection_id", "revision", "text_layer"}));
  EXPECT_TRUE(result["$defs"].contains("LinkSnapshot"));
}

}  // namespace
}  // namespace quillet::application_api_types
