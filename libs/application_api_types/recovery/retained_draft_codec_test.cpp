// The JSON form of a retained draft, of a list of them and of a recovery page: every key is required and
// always written, and a key that is not the record's own is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/recovery/recovery.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::expect_refusals;

std::string retained_draft_text(const std::string& title = "Notes", const std::string& extra = "") {
  return R"({"memo_id":"m1","recovery_id":"rc1","conflict_id":"c1","revision":"r3","baseline_revision":"r2",)"
         R"("text_layer":"processed","title":")" +
         title + R"(","updated_at":"2026-01-02T03:04:05Z","body_bytes":12,"content_digest":"d")" + extra + "}";
}

TEST(RetainedDraftCodec, EncodesEveryKeyInByteOrder) {
  // An empty title is written, not left out; the value prints its keys in byte order.
  const auto draft = test_support::decode_case<RetainedDraftSnapshot>(retained_draft_text(""));
  EXPECT_EQ(json::write_compact(json::to_value(draft)),
            R"({"baseline_revision":"r2","body_bytes":12,"conflict_id":"c1","content_digest":"d","memo_id":"m1",)"
            R"("recovery_id":"rc1","revision":"r3","text_layer":"processed","title":"",)"
            R"("updated_at":"2026-01-02T03:04:05Z"})");
  test_support::expect_canonical_texts<RetainedDraftSnapshot>({
      {retained_draft_text(), retained_draft_text()},
      {R"(["m1","rc1","c1","r3","r2",{"processed":null},"Notes","2026-01-02T03:04:05Z",12,"d"])",
       retained_draft_text()},
  });
}

// The recovery records are closed, as the retained-draft decoders require: an unknown key is refused both in
// a draft and in the page that lists drafts.
TEST(RetainedDraftCodec, RefusedDrafts) {
  const std::string ten_keys =
      "one of `memo_id`, `recovery_id`, `conflict_id`, `revision`, `baseline_revision`, `text_layer`, `title`, "
      "`updated_at`, `body_bytes`, `content_digest`";
  expect_refusals<RetainedDraftSnapshot>({
      {retained_draft_text("Notes", R"(,"markdown":"x")"), "unknown field `markdown`, expected " + ten_keys,
       "markdown"},
      {retained_draft_text("Notes", R"(,"Title":"x")"), "unknown field `Title`, expected " + ten_keys, "Title"},
      {R"({"memo_id":"m1","recovery_id":"rc1","conflict_id":"c1","revision":"r3","baseline_revision":"r2",)"
       R"("text_layer":"source","title":"t","updated_at":"u","body_bytes":0})",
       "missing field `content_digest`", "."},
      {R"({"memo_id":"m1","conflict_id":"c1","revision":"r3","baseline_revision":"r2","text_layer":"source",)"
       R"("updated_at":"u","body_bytes":0,"content_digest":"d"})",
       "missing field `recovery_id`", "."},
      {R"({"memo_id":"m1","recovery_id":"rc1","conflict_id":null,"revision":"r3","baseline_revision":"r2",)"
       R"("text_layer":"source","title":"t","updated_at":"u","body_bytes":0,"content_digest":"d"})",
       "invalid type: null, expected a string", "conflict_id"},
      {R"({"memo_id":"m1","recovery_id":"rc1","conflict_id":"c1","revision":"r3","baseline_revision":"r2",)"
       R"("text_layer":"source","title":"t","updated_at":"u","body_bytes":-1,"content_digest":"d"})",
       "invalid value: integer `-1`, expected usize", "body_bytes"},
      {R"({"memo_id":"m1","recovery_id":"rc1","conflict_id":"c1","revision":"r3","baseline_revision":"r2",)"
       R"("text_layer":"source","title":"t","updated_at":"u","body_bytes":"12","content_digest":"d"})",
       "invalid type: string \"12\", expected usize", "body_bytes"},
      {R"({"memo_id":"m1","recovery_id":"rc1","conflict_id":"c1","revision":"r3","baseline_revision":"r2",)"
       R"("text_layer":"draft","title":"t","updated_at":"u","body_bytes":1,"content_digest":"d"})",
       "unknown variant `draft`, expected `source` or `processed`", "text_layer"},
      {R"(["m1","rc1","c1","r3","r2","source","t","u",1])",
       "invalid length 9, expected struct RetainedDraftSnapshot with 10 elements", "."},
      {R"(["m1","rc1","c1","r3","r2","source","t","u",1,"d",0])",
       "invalid length 11, expected fewer elements in array", "."},
      {R"("m1")", "invalid type: string \"m1\", expected struct RetainedDraftSnapshot", "."},
  });
}

TEST(RetainedDraftCodec, ListsAndPages) {
  using Drafts = std::vector<RetainedDraftSnapshot>;
  EXPECT_TRUE(test_support::decode_case<Drafts>("[]").empty());
  const auto two = test_support::decode_case<Drafts>("[" + retained_draft_text("a") + "," +
                                                     retained_draft_text("b") + "]");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].title, "a");
  EXPECT_EQ(two[1].title, "b");
  expect_refusals<Drafts>({
      {"{}", "invalid type: map, expected a sequence", "."},
      {"[" + retained_draft_text() + R"(,{"memo_id":"m2"}])", "missing field `recovery_id`", "[1]"},
  });

  test_support::expect_canonical_texts<RecoveryPage>({
      {R"({"items":[]})", R"({"items":[],"next_cursor":null})"},
      {"[[" + retained_draft_text() + R"(],"c2"])", "{\"items\":[" + retained_draft_text() +
                                                          R"(],"next_cursor":"c2"})"},
  });
  expect_refusals<RecoveryPage>({
      {R"({"items":[],"total":3})", "unknown field `total`, expected `items` or `next_cursor`", "total"},
      {R"({"next_cursor":"c1"})", "missing field `items`", "."},
      {R"({"items":null})", "invalid type: null, expected a sequence", "items"},
      {R"({"items":[],"next_cursor":5})", "invalid type: integer `5`, expected a string", "next_cursor"},
      {R"([[]])", "invalid length 1, expected struct RecoveryPage with 2 elements", "."},
      {R"([[],null,1])", "invalid length 3, expected fewer elements in array", "."},
      {R"({"items":[)" + retained_draft_text("t", R"(,"extra":1)") + "]}",
       "unknown field `extra`, expected one of `memo_id`, `recovery_id`, `conflict_id`, `revision`, "
       "`baseline_revision`, `text_layer`, `title`, `updated_at`, `body_bytes`, `content_digest`",
       "items[0].extra"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
