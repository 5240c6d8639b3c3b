#include "memos/memo_deletion.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "documents/store/database_operations.h"
#include "memos/migrations/schema.h"
#include "memos_testing/memo_database.h"

// The memo model's deletion run with the document store's removal of embedding chunks: documents depends on
// memos, so the two are tested together here.
namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT
using Strings = std::vector<std::string>;

// The application layout (query index in temp, permanent embedding tables) with a few memos.
class MemoDeletion : public ::testing::Test {
 protected:
  void SetUp() override {
    c.emplace(open_app_connection(dir.db()));
    QT_OK(create_device_state_schema(*c));
  }
  void run(const std::string& sql) { QT_OK(c->execute(sql)); }
  void memo(const std::string& id, const std::string& content, const std::string& source = "",
            const std::string& processed = "") {
    auto st = c->prepare(
        "INSERT INTO memos (id, content, created_at, source_text, processed_text) VALUES (?1, ?2, 't', ?3, ?4)");
    ASSERT_TRUE(st.has_value());
    QT_OK(st->bind_all(id, content, source, processed));
    QT_OK(st->step());
  }
  void selection(const std::string& id, const std::string& memo_id) {
    run("INSERT INTO memo_selections VALUES ('" + id + "', '" + memo_id + "', '', 't', 't')");
  }
  void connect(const std::string& a, const std::string& b) {
    run("INSERT INTO memo_selection_connections VALUES ('" + a + "', '" + b + "')");
  }
  // A chunk of the memo's embedding: its vector (rowid) and its chunk row.
  void chunk(const std::string& memo_id, int rowid) {
    std::string vector = "[";
    for (int i = 0; i < 1024; ++i) vector += i == 0 ? "1" : ",0";
    vector += "]";
    auto st = c->prepare("INSERT INTO vec_memo_chunks(rowid, embedding) VALUES (?1, ?2)");
    ASSERT_TRUE(st.has_value());
    QT_OK(st->bind_all(rowid, vector));
    QT_OK(st->step());
    run("INSERT INTO memo_vec_chunk(vec_rowid, memo_id, chunk_index) VALUES (" + std::to_string(rowid) + ", '" +
        memo_id + "', 0)");
  }
  Strings all(const std::string& sql) { return rows(*c, sql); }

  TempDir dir;
  std::optional<Connection> c;
  DeleteVectorChunks vector_chunks = documents::delete_memo_vector_chunks;
};

TEST_F(MemoDeletion, AttachmentsStillReferencedElsewhereAreHandedOver) {
  memo("a", "![](kept.png) ![](shared.png) ![](gone.png) ![](own-only.png)");
  memo("b", "text", "", "see [it](./kept.png?v=1)");
  memo("c", "![x](shared.png)");
  memo("d", "[x](shared.png)");
  run(R"sql(
INSERT INTO memo_files VALUES ('f1', 'a', 'kept.png', 'k.png', 'image/png', 't'),
  ('f2', 'a', 'shared.png', 's.png', 'image/png', 't'), ('f3', 'a', 'gone.png', 'g.png', 'image/png', 't'),
  ('f4', 'b', 'own-only.png', 'o.png', 'image/png', 't');
)sql");

  auto deleted = delete_memo_cascade(*c, "a", vector_chunks);
  QT_OK(deleted);
  EXPECT_TRUE(*deleted);
  // kept.png goes to the memo whose processed text references it, shared.png to the first of its two referencing
  // memos in id order; gone.png, referenced by no other memo, goes with the memo.
  EXPECT_EQ(all("SELECT id || ':' || memo_id FROM memo_files ORDER BY id"), (Strings{"f1:b", "f2:c", "f4:b"}));
  EXPECT_EQ(all("SELECT id FROM memos ORDER BY id"), (Strings{"b", "c", "d"}));

  // A second deletion finds no row.
  auto again = delete_memo_cascade(*c, "a", vector_chunks);
  QT_OK(again);
  EXPECT_FALSE(*again);
}

TEST_F(MemoDeletion, AFailingHandOverDeletesNothing) {
  memo("a", "![](x.png)");
  run("INSERT INTO memos (id, content, created_at) VALUES ('b', X'6869', 't');"  // a layer stored as a blob
      "INSERT INTO memo_files VALUES ('f1', 'a', 'x.png', 'x.png', 'image/png', 't');");
  chunk("a", 1);
  auto deleted = delete_memo_cascade(*c, "a", vector_chunks);
  ASSERT_FALSE(deleted.has_value());
  EXPECT_EQ(deleted.error().message(), "Invalid memo text layer");
  EXPECT_EQ(all("SELECT id FROM memos ORDER BY id"), (Strings{"a", "b"}));
  EXPECT_EQ(all("SELECT memo_id FROM memo_files"), Strings{"a"});
  EXPECT_EQ(all("SELECT COUNT(*) FROM vec_memo_chunks"), Strings{"1"});
}

TEST_F(MemoDeletion, EmbeddingsOfTheMemoAreRemoved) {
  memo("a", "x");
  memo("b", "y");
  chunk("a", 1);
  chunk("a", 2);
  chunk("b", 3);
  run("INSERT INTO memo_embedding_meta VALUES ('a', 'model', 'h1'), ('b', 'model', 'h2');");

  auto deleted = delete_memo_rows(*c, "a", vector_chunks);
  QT_OK(deleted);
  EXPECT_TRUE(*deleted);
  EXPECT_EQ(all("SELECT rowid FROM vec_memo_chunks ORDER BY rowid"), Strings{"3"});
  EXPECT_EQ(all("SELECT memo_id FROM memo_vec_chunk"), Strings{"b"});
  EXPECT_EQ(all("SELECT memo_id FROM memo_embedding_meta"), Strings{"b"});
}

TEST_F(MemoDeletion, FailuresOfTheEmbeddingCleanUpAreDisregarded) {
  memo("a", "x");
  run("DROP TABLE memo_embedding_meta");
  int calls = 0;
  auto deleted = delete_memo_rows(*c, "a", [&](Connection&, std::string_view memo_id) -> core::Result<void> {
    ++calls;
    EXPECT_EQ(memo_id, "a");
    return core::fail("vector index unavailable");
  });
  QT_OK(deleted);
  EXPECT_TRUE(*deleted);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(all("SELECT COUNT(*) FROM memos"), Strings{"0"});
}

TEST_F(MemoDeletion, SelectionsConnectedFromOtherMemosAreRemovedWhenNothingElseHoldsThem) {
  const std::string span = "[b]{#t .memo-annotation}";
  struct Case {
    const char* name;
    std::string b_content;
    std::string more;  // rows that may hold t
    bool t_removed;
    std::string b_after;
  };
  const Case cases[] = {
      {"plain: unwrapped and deleted", "x " + span, "", true, "x b"},
      {"with a comment", "x [b]{#t .memo-annotation data-comment=\"note\"}", "", false,
       "x [b]{#t .memo-annotation data-comment=\"note\"}"},
      {"with a plan", "x " + span, "INSERT INTO memo_plans (id, owner_memo_id, selection_id, kind, created_at, "
                                   "updated_at) VALUES ('p', 'b', 't', 'reminder', 't', 't');",
       false, "x " + span},
      {"with another connection", "x " + span + " [c]{#u .memo-annotation}",
       "INSERT INTO memo_selections VALUES ('u', 'b', '', 't', 't');"
       "INSERT INTO memo_selection_connections VALUES ('t', 'u');",
       false, "x " + span + " [c]{#u .memo-annotation}"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    run("DELETE FROM memos;");
    memo("a", "[a1]{#s1 .memo-annotation} [a2]{#s2 .memo-annotation}");
    memo("b", k.b_content);
    selection("s1", "a");
    selection("s2", "a");
    selection("t", "b");
    connect("s1", "t");
    connect("s1", "s2");  // within the memo: goes by cascade
    run(k.more);

    auto deleted = delete_memo_cascade(*c, "a", vector_chunks);
    QT_OK(deleted);
    EXPECT_TRUE(*deleted);
    EXPECT_EQ(all("SELECT COUNT(*) FROM memo_selections WHERE memo_id = 'a'"), Strings{"0"});
    EXPECT_EQ(all("SELECT COUNT(*) FROM memo_selection_connections WHERE 's1' IN (selection_a_id, selection_b_id)"),
              Strings{"0"});
    EXPECT_EQ(all("SELECT COUNT(*) FROM memo_selections WHERE id = 't'"), Strings{k.t_removed ? "0" : "1"});
    EXPECT_EQ(all("SELECT content FROM memos WHERE id = 'b'"), Strings{k.b_after});
    const Strings edited = all("SELECT last_edited_at IS NOT NULL FROM memos WHERE id = 'b'");
    EXPECT_EQ(edited, Strings{k.t_removed ? "1" : "0"});
  }
}

}  // namespace
}  // namespace quillet::memos
