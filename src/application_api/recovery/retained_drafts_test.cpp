#include "application_api/recovery/retained_drafts.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/crypto.h"

namespace quillet::application_api {
namespace {

namespace types = application_api_types;
using core::ErrorCode;

ParsedRetainedDraft draft(std::string recovery_id, std::string updated_at, std::string revision = "rev-1") {
  ParsedRetainedDraft d;
  d.memo_id = "memo-1";
  d.recovery_id = std::move(recovery_id);
  d.conflict_id = "editing:" + d.recovery_id;
  d.revision = std::move(revision);
  d.baseline_revision = "doc:base";
  d.text_layer = "source";
  d.title = "Title";
  d.updated_at = std::move(updated_at);
  d.body = "Body of " + d.recovery_id;
  return d;
}

std::vector<std::string> ids(const std::vector<types::RetainedDraftSnapshot>& items) {
  std::vector<std::string> out;
  for (const auto& s : items) out.push_back(s.recovery_id);
  return out;
}

std::string cursor_text(const Cursor& c) { return core::base64url_encode(cursor_to_json(c)); }

// Three drafts of memo-1 as client "client-a" lists them.
class RetainedDraftPaging : public ::testing::Test {
 protected:
  std::vector<ParsedRetainedDraft> drafts{draft("r2", "2025-01-02T00:00:00+00:00"),
                                          draft("r1", "2025-01-03T00:00:00+00:00"),
                                          draft("r3", "2025-01-01T00:00:00+00:00")};

  std::expected<types::RecoveryPage, core::ApiError> page(const std::optional<std::string>& cursor,
                                                          std::uint64_t limit, std::string_view client = "client-a",
                                                          std::string_view memo = "memo-1") {
    return retained_drafts_page(drafts, client, memo, cursor, limit);
  }
  Cursor cursor_at(std::uint64_t after) {
    std::vector<types::RetainedDraftSnapshot> listing;
    for (const auto& d : drafts) listing.push_back(retained_draft_snapshot(d));
    sort_retained_drafts(listing);
    return Cursor{retained_drafts_query_digest("client-a", "memo-1"), retained_drafts_revision(listing), after};
  }
};

TEST(RetainedDrafts, EmptyListing) {
  EXPECT_EQ(retained_drafts_revision({}), "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");
  auto page = retained_drafts_page({}, "client", "memo", std::nullopt, 50);
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->items.empty());
  EXPECT_FALSE(page->next_cursor.has_value());
}

TEST(RetainedDrafts, SnapshotFields) {
  ParsedRetainedDraft d = draft("r1", "2025-01-01T00:00:00+00:00");
  d.body = "\xC3\xA9\xC3\xA9";  // two characters, four bytes
  d.text_layer = "processed";
  auto s = retained_draft_snapshot(d);
  EXPECT_EQ(s.text_layer, types::TextLayer::Processed);
  EXPECT_EQ(s.body_bytes.value, 4u);
  EXPECT_EQ(s.content_digest, core::sha256_hex(d.body));
  EXPECT_EQ(s.content_digest.size(), 64u);
  EXPECT_EQ(s.baseline_revision, "doc:base");
  EXPECT_EQ(s.conflict_id, "editing:r1");
  d.text_layer = "source";
  EXPECT_EQ(retained_draft_snapshot(d).text_layer, types::TextLayer::Source);
  d.text_layer = "Source";
  EXPECT_EQ(retained_draft_snapshot(d).text_layer, types::TextLayer::Processed);
}

TEST(RetainedDrafts, ListingOrderAndRevision) {
  std::vector<types::RetainedDraftSnapshot> listing;
  for (const auto& d : {draft("b", "2025-02-28T09:00:00+00:00"), draft("c", "2025-03-01T08:00:00+00:00"),
                        draft("a", "2025-03-01T08:00:00+00:00"), draft("d", "2025-03-01T08:00:00.5+00:00")})
    listing.push_back(retained_draft_snapshot(d));
  sort_retained_drafts(listing);
  // Times compare as text, newest first; equal times by recovery id.
  EXPECT_EQ(ids(listing), (std::vector<std::string>{"d", "a", "c", "b"}));

  // The revision covers only recovery ids and revisions, in listing order.
  const std::string revision = retained_drafts_revision(listing);
  EXPECT_EQ(revision, core::sha256_hex(R"([["d","rev-1"],["a","rev-1"],["c","rev-1"],["b","rev-1"]])"));
  listing[1].title = "Other";
  listing[1].body_bytes = 99;
  listing[1].updated_at = "2030";
  EXPECT_EQ(retained_drafts_revision(listing), revision);
  listing[1].revision = "rev-2";
  EXPECT_NE(retained_drafts_revision(listing), revision);

  EXPECT_EQ(retained_drafts_query_digest("c\"1", "m"), core::sha256_hex(R"(["c\"1","m"])"));
}

TEST_F(RetainedDraftPaging, PageCuts) {
  // limit n: one page, no cursor.
  auto all = page(std::nullopt, 3);
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(ids(all->items), (std::vector<std::string>{"r1", "r2", "r3"}));
  EXPECT_FALSE(all->next_cursor.has_value());

  // limit n - 1: a cursor after n - 1, then one draft and no cursor.
  auto first = page(std::nullopt, 2);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(ids(first->items), (std::vector<std::string>{"r1", "r2"}));
  ASSERT_TRUE(first->next_cursor.has_value());
  EXPECT_EQ(*first->next_cursor, cursor_text(cursor_at(2)));
  EXPECT_EQ(first->next_cursor->find_first_of("=+/"), std::string::npos);
  auto second = page(first->next_cursor, 2);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(ids(second->items), (std::vector<std::string>{"r3"}));
  EXPECT_FALSE(second->next_cursor.has_value());

  // after == n: an empty last page; after == n + 1: refused.
  auto at_end = page(cursor_text(cursor_at(3)), 5);
  ASSERT_TRUE(at_end.has_value());
  EXPECT_TRUE(at_end->items.empty());
  EXPECT_FALSE(at_end->next_cursor.has_value());
  auto past_end = page(cursor_text(cursor_at(4)), 5);
  ASSERT_FALSE(past_end.has_value());
  EXPECT_EQ(past_end.error().code, ErrorCode::InvalidArgument);
  EXPECT_EQ(past_end.error().message, "Invalid retained-draft continuation");

  for (std::uint64_t limit : {0u, 201u}) {
    auto refused = page(std::nullopt, limit);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "Use the shared page size and continuation cursor");
  }
  EXPECT_TRUE(page(std::nullopt, 200).has_value());
}

TEST_F(RetainedDraftPaging, CursorOfAnotherOwnerOrClientOrListing) {
  const std::string cursor = *page(std::nullopt, 1)->next_cursor;
  for (auto [client, memo] : {std::pair{"client-b", "memo-1"}, std::pair{"client-a", "memo-2"}}) {
    auto other = page(cursor, 1, client, memo);
    ASSERT_FALSE(other.has_value());
    EXPECT_EQ(other.error().code, ErrorCode::InvalidArgument);
    EXPECT_EQ(other.error().message, "Cursor belongs to another owner or client");
  }

  // Title, body or time changes without a new revision keep the cursor valid.
  drafts[0].title = "Renamed";
  drafts[0].body = "Changed";
  EXPECT_TRUE(page(cursor, 1).has_value());

  auto expect_stale = [&](const char* what) {
    SCOPED_TRACE(what);
    auto stale = page(cursor, 1);
    ASSERT_FALSE(stale.has_value());
    EXPECT_EQ(stale.error().code, ErrorCode::RevisionConflict);
    EXPECT_EQ(stale.error().message, "Retained drafts changed; restart pagination");
    EXPECT_FALSE(stale.error().retryable);
    EXPECT_TRUE(stale.error().details.is_null());
    // The owner check comes first: another memo's stale cursor reports the owner.
    EXPECT_EQ(page(cursor, 1, "client-a", "memo-2").error().message, "Cursor belongs to another owner or client");
  };
  const auto saved = drafts;
  drafts[0].revision = "rev-2";
  expect_stale("new revision");
  drafts = saved;
  drafts.push_back(draft("r4", "2024-12-31T00:00:00+00:00"));
  expect_stale("draft added");
  drafts = saved;
  drafts.pop_back();
  expect_stale("draft removed");
}

TEST_F(RetainedDraftPaging, CursorTexts) {
  const Cursor c = cursor_at(1);
  const std::string valid = cursor_text(c);
  auto encoded = [](std::string_view json) { return core::base64url_encode(json); };
  const std::string q = c.query;
  const std::string r = c.revision;

  struct CursorCase {
    std::string name;
    std::string text;
    bool accepted;
  };
  const std::vector<CursorCase> cases = {
      {"canonical", valid, true},
      {"fields in another order", encoded(R"({"after":1,"revision":")" + r + R"(","query":")" + q + R"("})"), true},
      {"array form", encoded(R"([")" + q + R"(",")" + r + R"(",1])"), true},
      {"white space around", encoded(" " + cursor_to_json(c) + "\n\t "), true},
      {"padding", valid + "=", false},
      {"plus", "+" + valid.substr(1), false},
      {"slash", "/" + valid.substr(1), false},
      {"not base64", "*", false},
      {"extra field", encoded(R"({"query":")" + q + R"(","revision":")" + r + R"(","after":1,"x":0})"), false},
      {"missing field", encoded(R"({"query":")" + q + R"(","revision":")" + r + R"("})"), false},
      {"repeated field", encoded(R"({"query":")" + q + R"(","revision":")" + r + R"(","after":1,"after":1})"), false},
      {"negative after", encoded(R"({"query":")" + q + R"(","revision":")" + r + R"(","after":-1})"), false},
      {"fractional after", encoded(R"({"query":")" + q + R"(","revision":")" + r + R"(","after":1.0})"), false},
      {"text after the object", encoded(cursor_to_json(c) + "x"), false},
      {"two objects", encoded(cursor_to_json(c) + cursor_to_json(c)), false},
      {"empty", "", false},
  };
  for (const CursorCase& k : cases) {
    SCOPED_TRACE(k.name);
    auto result = page(k.text, 1);
    if (k.accepted) {
      ASSERT_TRUE(result.has_value()) << result.error().message;
      EXPECT_EQ(ids(result->items), (std::vector<std::string>{"r2"}));
      continue;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, ErrorCode::InvalidArgument);
    EXPECT_EQ(result.error().message, "Invalid retained-draft cursor");
    EXPECT_TRUE(result.error().details.is_null());
  }
  EXPECT_EQ(cursor_to_json(Cursor{"q", "r", 7}), R"({"query":"q","revision":"r","after":7})");
}

TEST(RetainedDrafts, PageOfDrafts) {
  std::vector<types::RetainedDraftSnapshot> listing;
  for (const char* id : {"a", "b", "c"}) listing.push_back(retained_draft_snapshot(draft(id, "t")));
  EXPECT_EQ(ids(page_of_retained_drafts(listing, 1, 5)), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ids(page_of_retained_drafts(listing, 0, 2)), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(page_of_retained_drafts(listing, 3, 2).empty());
  EXPECT_TRUE(page_of_retained_drafts(listing, 9, 2).empty());
}

TEST(RetainedDrafts, RecoveryTextJson) {
  types::RecoveryText text;
  text.recovery = retained_draft_snapshot(draft("r1", "2025-01-01T00:00:00+00:00"));
  text.markdown = "chunk";
  text.offset = 3;
  nlohmann::json last = recovery_text_to_json(text);
  ASSERT_TRUE(last.contains("next_offset"));
  EXPECT_TRUE(last["next_offset"].is_null());
  EXPECT_EQ(last["offset"], 3u);
  EXPECT_EQ(last["markdown"], "chunk");
  EXPECT_EQ(last["recovery"]["text_layer"], "source");
  EXPECT_EQ(last["recovery"]["body_bytes"], text.recovery.body_bytes.value);
  text.next_offset = 8;
  EXPECT_EQ(recovery_text_to_json(text)["next_offset"], 8u);
}

}  // namespace
}  // namespace quillet::application_api
