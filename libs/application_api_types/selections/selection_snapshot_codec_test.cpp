// The JSON form of a selection as the API reports it, of a page of selections, of the small records inside
// them (spans, link ends, discussion messages) and of the two selection lookup requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/selections/selection_anchors.h"
#include "application_api_types/selections/selection_records.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::expect_canonical_texts;
using test_support::expect_refusals;

// A selection object with every required key; `extra` is inserted after "memo_id".
std::string selection_object(const std::string& extra = "") {
  return R"({"memo_id":"m1",)" + extra +
         R"("selection_id":"s1","revision":"r7","text_layer":"source","selected_text":"hello",)"
         R"("source_spans":[{"start":0,"end":5}],"offset_encoding":"utf8_bytes","plan_ids":[],"links":[]})";
}

// The same selection as written, keys in declaration order.
std::string selection_written(const std::string& comment = "null", const std::string& messages = "[]",
                              const std::string& offset_encoding = "utf8_bytes") {
  return R"({"memo_id":"m1","selection_id":"s1","revision":"r7","text_layer":"source","selected_text":"hello",)"
         R"("source_spans":[{"start":0,"end":5}],"offset_encoding":")" +
         offset_encoding + R"(","comment":)" + comment + R"(,"messages":)" + messages +
         R"(,"plan_ids":[],"links":[]})";
}

TEST(SelectionSnapshotCodec, DecodedSelectionsWriteTheirCanonicalText) {
  expect_canonical_texts<SelectionSnapshot>({
      {selection_object(), selection_written()},
      // Open: an unknown key is skipped.
      {selection_object(R"("color":"red",)"), selection_written()},
      {selection_object(R"("comment":null,)"), selection_written()},
      {selection_object(R"("comment":"c",)"), selection_written(R"("c")")},
      {R"({"memo_id":"m1","selection_id":"s1","revision":"r7","text_layer":"source","selected_text":"hello",)"
       R"("source_spans":[{"start":0,"end":5}],"offset_encoding":"utf16","plan_ids":[],"links":[]})",
       selection_written("null", "[]", "utf16")},
      {selection_object(R"("messages":[{"id":"c1","text":"hi","author":{"ai":null}},["c2","yo"]],)"),
       selection_written("null", R"([{"id":"c1","text":"hi","author":"ai"},{"id":"c2","text":"yo"}])")},
      // By position, every field is needed; an absent discussion before the plan ids is the empty one.
      {R"(["m1","s1","r7","source","hello",[[0,5]],"utf8_bytes",null,[],[],[]])", selection_written()},
  });
  // The processed layer, from its single-key form.
  const auto processed = test_support::decode_case<SelectionSnapshot>(
      R"({"memo_id":"m","selection_id":"s","revision":"r","text_layer":{"processed":null},"selected_text":"t",)"
      R"("source_spans":[],"offset_encoding":"utf8_bytes","plan_ids":["p1","p1"],)"
      R"("links":[{"memo_id":"m2","selection_id":"s2","revision":"r2","x":1}]})");
  EXPECT_EQ(processed.text_layer, TextLayer::Processed);
  EXPECT_EQ(processed.plan_ids, (std::vector<std::string>{"p1", "p1"}));
  // A value prints its keys in byte order, a link end among them.
  EXPECT_EQ(json::write_compact(json::to_value(processed)),
            R"({"comment":null,"links":[{"memo_id":"m2","revision":"r2","selection_id":"s2"}],"memo_id":"m",)"
            R"("messages":[],"offset_encoding":"utf8_bytes","plan_ids":["p1","p1"],"revision":"r",)"
            R"("selected_text":"t","selection_id":"s","source_spans":[],"text_layer":"processed"})");
}

TEST(SelectionSnapshotCodec, RefusedSelections) {
  const std::string without_links =
      R"({"memo_id":"m1","selection_id":"s1","revision":"r7","text_layer":"source","selected_text":"hello",)"
      R"("source_spans":[],"offset_encoding":"utf8_bytes","plan_ids":[]})";
  expect_refusals<SelectionSnapshot>({
      {without_links, "missing field `links`", "."},
      {R"({"selection_id":"s1","revision":"r7","text_layer":"source","selected_text":"hello",)"
       R"("source_spans":[],"offset_encoding":"utf8_bytes","plan_ids":[]})",
       "missing field `memo_id`", "."},
      {R"({"memo_id":"m1","selection_id":"s1","revision":7,"text_layer":"source","selected_text":"hello",)"
       R"("source_spans":[],"offset_encoding":"utf8_bytes","plan_ids":[],"links":[]})",
       "invalid type: integer `7`, expected a string", "revision"},
      {selection_object(R"("messages":null,)"), "invalid type: null, expected a sequence", "messages"},
      {without_links.substr(0, without_links.size() - 1) + R"(,"links":null})",
       "invalid type: null, expected a sequence", "links"},
      {R"(["m1","s1","r7","draft","hello",[],"utf8_bytes",null,[],[],[]])",
       "unknown variant `draft`, expected `source` or `processed`", "[3]"},
      {R"(["m1","s1","r7","source","hello",[],"utf8_bytes",null])",
       "invalid length 9, expected struct SelectionSnapshot with 11 elements", "."},
      {R"(["m1","s1","r7","source","hello",[],"utf8_bytes",null,[]])",
       "invalid length 9, expected struct SelectionSnapshot with 11 elements", "."},
      {R"(["m1","s1","r7","source","hello",[],"utf8_bytes",null,[],[],[],1])",
       "invalid length 12, expected fewer elements in array", "."},
      {R"("s1")", "invalid type: string \"s1\", expected struct SelectionSnapshot", "."},
      {selection_object(R"("messages":[{"id":"c","text":"t","created_at":"x"}],)"),
       "unknown field `created_at`, expected one of `id`, `text`, `author`", "messages[0].created_at"},
  });
}

TEST(SelectionSnapshotCodec, Pages) {
  expect_canonical_texts<SelectionPage>({
      {R"({"items":[]})", R"({"items":[],"next_cursor":null})"},
      {R"({"items":[],"next_cursor":"c1","total":3})", R"({"items":[],"next_cursor":"c1"})"},
      {"[[" + selection_object() + "],null]", "{\"items\":[" + selection_written() + R"(],"next_cursor":null})"},
  });
  expect_refusals<SelectionPage>({
      {R"({"next_cursor":"c1"})", "missing field `items`", "."},
      {R"({"items":{}})", "invalid type: map, expected a sequence", "items"},
      {R"([[]])", "invalid length 1, expected struct SelectionPage with 2 elements", "."},
      {R"({"items":[)" + selection_object() + R"(,{"memo_id":"m"}]})", "missing field `selection_id`", "items[1]"},
  });
}

TEST(SelectionAnchorCodec, SpansLinkEndsAndMessages) {
  expect_canonical_texts<std::vector<SourceSpan>>({
      {"[]", "[]"},
      {R"([{"start":3,"end":7,"note":"x"},[3,7],{"start":9,"end":2}])",
       R"([{"start":3,"end":7},{"start":3,"end":7},{"start":9,"end":2}])"},
  });
  expect_refusals<std::vector<SourceSpan>>({
      {"{}", "invalid type: map, expected a sequence", "."},
      {"[[3]]", "invalid length 1, expected struct SourceSpan with 2 elements", "[0]"},
      {"[[3,7,9]]", "invalid length 3, expected fewer elements in array", "[0]"},
      {R"([{"start":-1,"end":2}])", "invalid value: integer `-1`, expected usize", "[0].start"},
      {R"([{"start":1.5,"end":2}])", "invalid type: floating point `1.5`, expected usize", "[0].start"},
      {R"([{"start":null,"end":2}])", "invalid type: null, expected usize", "[0].start"},
      {R"(["s"])", "invalid type: string \"s\", expected struct SourceSpan", "[0]"},
  });
  expect_canonical_texts<std::vector<SelectionLinkTarget>>({
      {R"([{"memo_id":"m","selection_id":"s","revision":"r","x":1},["m2","s2","r2"]])",
       R"([{"memo_id":"m","selection_id":"s","revision":"r"},{"memo_id":"m2","selection_id":"s2","revision":"r2"}])"},
  });
  expect_refusals<std::vector<SelectionLinkTarget>>({
      {R"([{"memo_id":"m","selection_id":"s"}])", "missing field `revision`", "[0]"},
      {R"([["m","s"]])", "invalid length 2, expected struct SelectionLinkTarget with 3 elements", "[0]"},
  });
  expect_canonical_texts<CommentMessage>({
      {R"({"id":"m1","text":"hi"})", R"({"id":"m1","text":"hi"})"},
      {R"({"id":"m1","text":"hi","author":null})", R"({"id":"m1","text":"hi"})"},
      {R"({"id":"m1","text":"hi","author":"ai"})", R"({"id":"m1","text":"hi","author":"ai"})"},
      {R"({"id":"m1","text":"hi","author":{"ai":null}})", R"({"id":"m1","text":"hi","author":"ai"})"},
      {R"(["m1","hi"])", R"({"id":"m1","text":"hi"})"},
      {R"(["m1","hi",null])", R"({"id":"m1","text":"hi"})"},
      {R"(["m1","hi","me"])", R"({"id":"m1","text":"hi","author":"me"})"},
  });
  expect_refusals<CommentMessage>({
      {R"({"id":"m1","text":"hi","author":"bot"})", "unknown variant `bot`, expected `me` or `ai`", "author"},
      {R"({"id":"m1","text":"hi","author":1})", "invalid type: integer `1`, expected string or map", "author"},
      {R"({"id":"m1","text":"hi","author":{"me":1}})", "invalid type: integer `1`, expected unit", "author.me"},
      {R"({"id":"m1","text":"hi","created_at":"x"})",
       "unknown field `created_at`, expected one of `id`, `text`, `author`", "created_at"},
      {R"({"text":"hi"})", "missing field `id`", "."},
      {R"({})", "missing field `id`", "."},
      {R"({"id":null,"text":"hi"})", "invalid type: null, expected a string", "id"},
      {R"(["m1"])", "invalid length 1, expected struct CommentMessage with 3 elements", "."},
      {R"([])", "invalid length 0, expected struct CommentMessage with 3 elements", "."},
      {R"(["m1","hi","me",1])", "invalid length 4, expected fewer elements in array", "."},
  });
  // Messages keep their order when written into a value.
  const auto messages = test_support::decode_case<std::vector<CommentMessage>>(
      R"([{"id":"b","text":"2","author":"me"},{"id":"a","text":"1"}])");
  EXPECT_EQ(json::write_compact(json::to_value(messages)),
            R"([{"author":"me","id":"b","text":"2"},{"id":"a","text":"1"}])");
}

TEST(SelectionRequestCodec, PageAndSelectionRequests) {
  expect_canonical_texts<SelectionPageRequest>({
      {R"({"memo_id":"m1"})", R"({"memo_id":"m1","text_layer":"source","limit":50,"cursor":null})"},
      {R"({"memo_id":"m1","text_layer":"processed","limit":10,"cursor":"c1"})",
       R"({"memo_id":"m1","text_layer":"processed","limit":10,"cursor":"c1"})"},
      {R"(["m1","processed",10,"c1"])", R"({"memo_id":"m1","text_layer":"processed","limit":10,"cursor":"c1"})"},
      {R"({"memo_id":"m1","limit":0,"cursor":null})", R"({"memo_id":"m1","text_layer":"source","limit":0,"cursor":null})"},
      {R"({"memo_id":"m1","limit":500})", R"({"memo_id":"m1","text_layer":"source","limit":500,"cursor":null})"},
  });
  const std::string four_keys = "one of `memo_id`, `text_layer`, `limit`, `cursor`";
  expect_refusals<SelectionPageRequest>({
      {R"(["m1"])", "invalid length 3, expected struct SelectionPageRequest with 4 elements", "."},
      {R"(["m1","source",5])", "invalid length 3, expected struct SelectionPageRequest with 4 elements", "."},
      {R"(["m1","source",5,null,1])", "invalid length 5, expected fewer elements in array", "."},
      {R"({"memo_id":"m1","offset":0})", "unknown field `offset`, expected " + four_keys, "offset"},
      {R"({"memo_id":"m1","Limit":5})", "unknown field `Limit`, expected " + four_keys, "Limit"},
      {R"({"memo_id":"m1","limit":null})", "invalid type: null, expected usize", "limit"},
      {R"({"memo_id":null})", "invalid type: null, expected a string", "memo_id"},
      {R"({})", "missing field `memo_id`", "."},
      {R"("m1")", "invalid type: string \"m1\", expected struct SelectionPageRequest", "."},
  });
  expect_canonical_texts<SelectionRequest>({
      {R"({"memo_id":"m1","selection_id":"s1"})", R"({"memo_id":"m1","selection_id":"s1","text_layer":"source"})"},
  });
  expect_refusals<SelectionRequest>({
      {R"({"memo_id":"m1","selection_id":"s1","revision":"r"})",
       "unknown field `revision`, expected one of `memo_id`, `selection_id`, `text_layer`", "revision"},
      {R"(["m1"])", "invalid length 1, expected struct SelectionRequest with 3 elements", "."},
  });
  // Read from text, a repeated key is refused.
  test_support::expect_duplicate_key_in_text<SelectionPageRequest>(R"({"memo_id":"a","memo_id":"b"})", "memo_id");
}

}  // namespace
}  // namespace quillet::application_api_types
