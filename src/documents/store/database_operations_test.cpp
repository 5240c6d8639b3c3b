#include "documents/store/database_operations.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

// A 1024-dimensional unit vector along `axis`, as vec0 reads it from JSON text.
std::string axis_vector(int axis) {
  std::string out = "[";
  for (int i = 0; i < 1024; ++i) {
    if (i > 0) out += ',';
    out += i == axis ? "1" : "0";
  }
  return out + "]";
}

class VectorChunks : public ::testing::Test {
 protected:
  void SetUp() override {
    chunk("m1", 10, 0);
    chunk("m1", 11, 1);
    chunk("m2", 20, 2);
  }
  void chunk(const std::string& memo, std::int64_t rowid, int axis) {
    auto vector = store_.db().prepare("INSERT INTO vec_memo_chunks(rowid, embedding) VALUES (?1, ?2)");
    ASSERT_TRUE(vector.has_value()) << vector.error().full_text();
    ASSERT_TRUE(vector->bind_all(rowid, axis_vector(axis)).has_value());
    ASSERT_TRUE(vector->step().has_value());
    auto row = store_.db().prepare("INSERT INTO memo_vec_chunk(vec_rowid, memo_id, chunk_index) VALUES (?1, ?2, ?3)");
    ASSERT_TRUE(row.has_value()) << row.error().full_text();
    ASSERT_TRUE(row->bind_all(rowid, memo, axis).has_value());
    ASSERT_TRUE(row->step().has_value());
  }
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    auto st = store_.db().prepare(sql);
    EXPECT_TRUE(st.has_value()) << sql << ": " << st.error().full_text();
    if (!st) return out;
    auto done = st->for_each_row([&](const core::Statement& row) { out.push_back(row.column_text(0)); });
    EXPECT_TRUE(done.has_value()) << done.error().full_text();
    return out;
  }
  // The rowids that a nearest-neighbour search near the memo m1's first chunk finds, in rowid order.
  std::vector<std::string> nearest() {
    std::vector<std::string> out;
    auto st = store_.db().prepare("SELECT rowid FROM vec_memo_chunks WHERE embedding MATCH ?1 AND k = 10");
    EXPECT_TRUE(st.has_value()) << st.error().full_text();
    if (!st) return out;
    EXPECT_TRUE(st->bind_all(axis_vector(0)).has_value());
    auto done = st->for_each_row([&](const core::Statement& row) { out.push_back(row.column_text(0)); });
    EXPECT_TRUE(done.has_value()) << done.error().full_text();
    std::sort(out.begin(), out.end());
    return out;
  }
  using Strings = std::vector<std::string>;
  test_support::TestStore store_;
};

TEST_F(VectorChunks, RemovesTheVectorsAndChunkRowsOfOneMemo) {
  ASSERT_EQ(nearest(), (Strings{"10", "11", "20"}));
  auto removed = delete_memo_vector_chunks(store_.db(), "m1");
  ASSERT_TRUE(removed.has_value()) << removed.error().full_text();
  EXPECT_EQ(column("SELECT rowid FROM vec_memo_chunks ORDER BY rowid"), Strings{"20"});
  EXPECT_EQ(column("SELECT vec_rowid || ':' || memo_id FROM memo_vec_chunk"), Strings{"20:m2"});
  // A search no longer finds the memo's old chunks.
  EXPECT_EQ(nearest(), Strings{"20"});

  // A memo without chunks (now m1 too) is no error and changes nothing.
  ASSERT_TRUE(delete_memo_vector_chunks(store_.db(), "m1").has_value());
  ASSERT_TRUE(delete_memo_vector_chunks(store_.db(), "none").has_value());
  EXPECT_EQ(nearest(), Strings{"20"});
}

TEST_F(VectorChunks, TheCallersTransactionDecides) {
  {
    auto tx = core::Transaction::begin(store_.db());
    ASSERT_TRUE(tx.has_value());
    ASSERT_TRUE(delete_memo_vector_chunks(store_.db(), "m1").has_value());
    EXPECT_EQ(nearest(), Strings{"20"});
  }  // rolled back
  EXPECT_EQ(nearest(), (Strings{"10", "11", "20"}));
  EXPECT_EQ(column("SELECT COUNT(*) FROM memo_vec_chunk"), Strings{"3"});
}

TEST_F(VectorChunks, AFailingVectorDeletionLeavesTheChunkRows) {
  store_.exec("DROP TABLE vec_memo_chunks");
  auto removed = delete_memo_vector_chunks(store_.db(), "m1");
  ASSERT_FALSE(removed.has_value());
  EXPECT_NE(removed.error().find<core::SqliteError>(), nullptr);
  EXPECT_EQ(column("SELECT COUNT(*) FROM memo_vec_chunk WHERE memo_id = 'm1'"), Strings{"2"});
}

}  // namespace
}  // namespace quillet::documents
