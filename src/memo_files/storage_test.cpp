#include "memo_files/storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/sqlite.h"

namespace quillet::memo_files {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// The two tables the operations read, with columns loose enough to hold the damaged values the tests need.
class MemoFileStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.execute("CREATE TABLE memos (id TEXT PRIMARY KEY, content, source_text, processed_text);"
                            "CREATE TABLE memo_files (id TEXT PRIMARY KEY, memo_id TEXT NOT NULL, filename TEXT NOT NULL,"
                            " original_name TEXT NOT NULL DEFAULT '', mime_type TEXT NOT NULL DEFAULT '',"
                            " created_at TEXT NOT NULL DEFAULT '');")
                    .has_value());
  }

  void memo(const std::string& id, const std::string& content, std::optional<std::string> source = std::nullopt,
            std::optional<std::string> processed = std::nullopt) {
    auto st = db_.prepare("INSERT INTO memos (id, content, source_text, processed_text) VALUES (?1, ?2, ?3, ?4)");
    ASSERT_TRUE(st->bind_all(id, content, source, processed).has_value());
    ASSERT_TRUE(st->step().has_value());
  }
  void file(const std::string& id, const std::string& memo_id, const std::string& filename) {
    auto st = db_.prepare("INSERT INTO memo_files (id, memo_id, filename) VALUES (?1, ?2, ?3)");
    ASSERT_TRUE(st->bind_all(id, memo_id, filename).has_value());
    ASSERT_TRUE(st->step().has_value());
  }

  core::Connection db_ = std::move(*core::Connection::open(":memory:"));
};

TEST_F(MemoFileStorage, HandsAttachmentsToTheFirstReferencingSurvivor) {
  memo("a", "![p](p.png) [q](q.pdf) [o](only.png) [s](shared.png)");
  memo("b", "also ![p](./p.png?v=1)", "[s](shared.png)");
  memo("c", "[p](p.png) and [q](q.pdf)");
  memo("d", "`[o](only.png)`");  // inside inline code: not a reference
  file("f1", "a", "p.png");
  file("f2", "a", "q.pdf");
  file("f3", "a", "only.png");
  file("f4", "a", "shared.png");
  file("f5", "a", "p.png");  // a second row with the same name goes to the same memo
  file("f6", "b", "p.png");  // a survivor's own row is not part of the plan

  auto plan = plan_attachment_handover(db_, {"a"});
  ASSERT_TRUE(plan.has_value()) << plan.error().full_text();
  EXPECT_THAT(*plan, ElementsAre(AttachmentHandover{"f1", "b"}, AttachmentHandover{"f2", "c"},
                                 AttachmentHandover{"f4", "b"}, AttachmentHandover{"f5", "b"}));
}

TEST_F(MemoFileStorage, MemosDeletedTogetherHandNothingToEachOther) {
  memo("a", "[y](y.png)");
  memo("b", "[x](x.png)");
  memo("c", "nothing");
  file("x1", "a", "x.png");
  file("y1", "b", "y.png");
  EXPECT_THAT(plan_attachment_handover(db_, {"a", "b"}).value(), IsEmpty());
  EXPECT_THAT(plan_attachment_handover(db_, {"a"}).value(), ElementsAre(AttachmentHandover{"x1", "b"}));
}

TEST_F(MemoFileStorage, FindsTheFirstMemoPerName) {
  memo("m1", "[a](a.png)", "[b](b.png)");
  memo("m2", "[a](a.png) [c](c.png)", std::nullopt, "[b](b.png)");
  memo("m3", "[d](d.png)");
  auto found = find_referencing_memos(db_, {"a.png", "b.png", "c.png", "zzz.png"}, {});
  ASSERT_TRUE(found.has_value()) << found.error().full_text();
  EXPECT_THAT(*found, ElementsAre(Pair("a.png", "m1"), Pair("b.png", "m1"), Pair("c.png", "m2")));
  EXPECT_THAT(find_referencing_memos(db_, {"a.png", "b.png"}, {"m1"}).value(),
              ElementsAre(Pair("a.png", "m2"), Pair("b.png", "m2")));
}

TEST_F(MemoFileStorage, EmptyInputsRunNoQuery) {
  core::Connection bare = std::move(*core::Connection::open(":memory:"));  // no tables: any query would fail
  EXPECT_THAT(find_referencing_memos(bare, {}, {}).value(), IsEmpty());
  EXPECT_THAT(plan_attachment_handover(bare, {}).value(), IsEmpty());
  EXPECT_FALSE(find_referencing_memos(bare, {"a.png"}, {}).has_value());
}

TEST_F(MemoFileStorage, DamagedTextLayers) {
  memo("m1", "[a](a.png)");
  ASSERT_TRUE(db_.execute("INSERT INTO memos VALUES ('m2', 'x', x'5b615d28622e706e6729', NULL);"
                          "INSERT INTO memos VALUES ('m3', 'x', 7, NULL);"
                          "INSERT INTO memos VALUES ('m4', 'x', NULL, CAST(x'ff' AS TEXT));")
                  .has_value());

  // A blob fails even though an earlier memo already referenced one of the names.
  auto blob = find_referencing_memos(db_, {"a.png", "b.png"}, {});
  ASSERT_FALSE(blob.has_value());
  EXPECT_EQ(blob.error().full_text(), "Invalid memo text layer");

  auto number = find_referencing_memos(db_, {"a.png", "b.png"}, {"m2"});
  ASSERT_FALSE(number.has_value());
  EXPECT_EQ(number.error().full_text(), "Invalid memo text layer");

  auto not_utf8 = find_referencing_memos(db_, {"a.png", "b.png"}, {"m2", "m3"});
  ASSERT_FALSE(not_utf8.has_value());
  EXPECT_EQ(not_utf8.error().full_text(), "invalid UTF-8 sequence");

  // Once every name has a memo, the rest of the memos are not read.
  EXPECT_THAT(find_referencing_memos(db_, {"a.png"}, {}).value(), ElementsAre(Pair("a.png", "m1")));
}

}  // namespace
}  // namespace quillet::memo_files
