#include "documents/projection/applied_output.h"

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "documents/assets/attachments.h"
#include "documents/memo_loading.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

// The two members of a processing output record that the memo checks read.
struct OutputRecord {
  std::optional<std::string> memo_id;
  std::string completed_at;
};

TEST(AppliedOutputMemo, FactsOfTheTargetMemo) {
  // The older layout allows NULL in both columns.
  core::Connection db = core::Connection::open(":memory:").value();
  ASSERT_TRUE(db.execute("CREATE TABLE memos (id TEXT PRIMARY KEY, is_fast_record INTEGER, source_type TEXT);"
                         "INSERT INTO memos VALUES ('plain', NULL, NULL), ('fast', 1, 'upload'), ('zero', 0, '')")
                  .has_value());
  const AppliedOutputMemo plain =
      load_applied_output_memo(db, OutputRecord{"plain", "2024-05-01T10:00:00.5+00:00"}).value();
  EXPECT_EQ(plain.memo_id, "plain");
  EXPECT_EQ(plain.completed_at, "2024-05-01T10:00:00.5+00:00");
  EXPECT_FALSE(plain.is_fast_record);
  EXPECT_EQ(plain.source_type, std::nullopt);

  const AppliedOutputMemo fast = load_applied_output_memo(db, OutputRecord{"fast", "t"}).value();
  EXPECT_TRUE(fast.is_fast_record);
  EXPECT_EQ(fast.source_type, "upload");

  const AppliedOutputMemo zero = load_applied_output_memo(db, OutputRecord{"zero", "t"}).value();
  EXPECT_FALSE(zero.is_fast_record);
  EXPECT_EQ(zero.source_type, "");

  // A memo deleted since the output was applied is the database layer's missing row, not a default.
  auto deleted = load_applied_output_memo(db, OutputRecord{"deleted", "t"});
  ASSERT_FALSE(deleted.has_value());
  EXPECT_EQ(deleted.error().full_text(), "Query returned no rows");
}

TEST(AppliedOutputMemo, NotAppliedFailsBeforeAnyQuery) {
  core::Connection empty = core::Connection::open(":memory:").value();  // no tables: any query would fail
  auto result = load_applied_output_memo(empty, OutputRecord{std::nullopt, "t"});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().full_text(), "Processing output has not been applied");
  EXPECT_NE(load_applied_output_memo(empty, OutputRecord{"m", "t"}).error().full_text(),
            "Processing output has not been applied");
}

TEST(MemoRevision, MatchesExactlyTheStableChecksum) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "body"});
  const Document document = project_live_memo_document(store.db(), "m1").value();
  const std::string checksum = document_stable_checksum(document).value();
  const std::string revision = "doc:" + checksum;

  EXPECT_TRUE(memo_revision_matches(revision, document));
  std::string upper = revision;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_NE(upper.substr(4), checksum);
  EXPECT_FALSE(memo_revision_matches("doc:" + upper.substr(4), document));
  EXPECT_FALSE(memo_revision_matches(checksum, document));
  EXPECT_FALSE(memo_revision_matches("DOC:" + checksum, document));
  EXPECT_FALSE(memo_revision_matches(revision + " ", document));
  EXPECT_FALSE(memo_revision_matches("", document));

  // Volatile metadata does not change the revision; the body does.
  store.exec("UPDATE memos SET last_edited_at = '2031-01-01T00:00:00Z' WHERE id = 'm1'");
  EXPECT_TRUE(memo_revision_matches(revision, project_live_memo_document(store.db(), "m1").value()));
  store.exec("UPDATE memos SET content = 'changed' WHERE id = 'm1'");
  EXPECT_FALSE(memo_revision_matches(revision, project_live_memo_document(store.db(), "m1").value()));
}

}  // namespace
}  // namespace quillet::documents
