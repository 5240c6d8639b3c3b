#include "panel_notifications/labels.h"

#include <gtest/gtest.h>

#include "panel_notifications/test_inbox_database.h"

namespace quillet::panel_notifications {
namespace {

using test_support::column;
using test_support::exec;

class LabelStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    exec(c_,
         "INSERT INTO memos(id,content,created_at) VALUES('m1','','t'),('m2','','t');"
         "INSERT INTO tags(id,name,color) VALUES(1,'red',NULL),(2,'blue','#00f'),(3,'gone',NULL);"
         "INSERT INTO categories(id,name) VALUES(1,'work');"
         "INSERT INTO document_label_ids VALUES('tag','T1',1),('tag','T2',2),('tag','T3',3),('category','C1',1),"
         "('tag','T9',9);"
         "DELETE FROM tags WHERE id=3;"
         "INSERT INTO memo_tags VALUES('m1',1),('m2',1);"
         "INSERT INTO memo_categories VALUES('m1',1);");
  }
  std::string tags_of(const char* memo) {
    return column(c_, std::string("SELECT tag_id FROM memo_tags WHERE memo_id='") + memo + "' ORDER BY tag_id");
  }
  core::Connection c_ = test_support::open_inbox_database();
};

TEST_F(LabelStatements, ResolvesOnlyLiveLabelsOfTheKind) {
  struct Case {
    LabelKind kind;
    const char* portable;
    std::optional<std::int64_t> local;
  };
  const Case cases[] = {{LabelKind::tag, "T2", 2},
                        {LabelKind::category, "C1", 1},
                        {LabelKind::tag, "C1", std::nullopt},  // mapped under the other kind
                        {LabelKind::tag, "T3", std::nullopt},  // its label row was deleted
                        {LabelKind::tag, "T9", std::nullopt},  // never had one
                        {LabelKind::tag, "unknown", std::nullopt}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.portable);
    auto id = resolve_label_local_id(c_, k.kind, k.portable);
    if (k.local) {
      EXPECT_EQ(id.value_or(-1), *k.local);
    } else {
      EXPECT_EQ(id.error().message(), "Live label not found");
    }
  }
  EXPECT_EQ(*resolve_label_local_ids(c_, LabelKind::tag, {"T2", "T1", "T2"}), (std::vector<std::int64_t>{2, 1, 2}));
  EXPECT_TRUE(resolve_label_local_ids(c_, LabelKind::tag, {})->empty());
  EXPECT_EQ(resolve_label_local_ids(c_, LabelKind::tag, {"T1", "T3", "x"}).error().message(), "Live label not found");
  EXPECT_EQ(*load_label(c_, LabelKind::tag, 2), (LabelRow{2, "blue", "#00f"}));
  EXPECT_EQ(*load_label(c_, LabelKind::category, 2), std::nullopt);
}

TEST_F(LabelStatements, ReplacesTheLabelsOfOneKindAfterCheckingFirst) {
  ASSERT_TRUE(replace_memo_labels(c_, LabelKind::tag, "m1", {2, 2, 1}).has_value());
  EXPECT_EQ(tags_of("m1"), "1,2");
  EXPECT_EQ(tags_of("m2"), "1");

  struct Refusal {
    const char* memo;
    std::vector<std::int64_t> ids;
    const char* message;
  };
  const Refusal refusals[] = {{"nobody", {}, "Memo not found"}, {"m1", {1, 7}, "Label not found"}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.message);
    EXPECT_EQ(replace_memo_labels(c_, LabelKind::tag, r.memo, r.ids).error().message(), r.message);
    EXPECT_EQ(tags_of("m1"), "1,2");
  }

  ASSERT_TRUE(replace_memo_labels(c_, LabelKind::tag, "m1", {}).has_value());
  EXPECT_EQ(tags_of("m1"), "");
  EXPECT_EQ(column(c_, "SELECT category_id FROM memo_categories WHERE memo_id='m1'"), "1");
}

}  // namespace
}  // namespace quillet::panel_notifications
