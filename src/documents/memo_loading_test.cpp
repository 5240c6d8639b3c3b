#include "documents/memo_loading.h"

#include <gtest/gtest.h>

#include <string>

#include "core/sqlite.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

TEST(MemoLoading, LoadsTheMemoRow) {
  testing::TestStore store;
  store.memo({.id = "m1", .content = "c", .fast_record = true, .completed_at = " "});
  store.exec("UPDATE memos SET is_pinned = 2 WHERE id = 'm1'");
  EXPECT_EQ(load_memo_by_id(store.db(), "none").value(), std::nullopt);
  const MemoRecord record = *load_memo_by_id(store.db(), "m1").value();
  const MemoRow& memo = record.memo;
  EXPECT_EQ(memo.id, "m1");
  EXPECT_EQ(memo.content, "c");
  EXPECT_EQ(memo.title, "Title m1");
  EXPECT_EQ(memo.created_at, "2024-05-01T10:00:00Z");
  EXPECT_TRUE(memo.is_fast_record);
  EXPECT_TRUE(memo.is_pinned);
  EXPECT_FALSE(memo.is_viewed);
  EXPECT_EQ(memo.config_json, "{}");
  EXPECT_EQ(memo.last_text_layer, "source");
  EXPECT_EQ(memo.source_text, "");
  EXPECT_EQ(memo.memo_completed_at, " ");
  EXPECT_EQ(memo.source_type, std::nullopt);
  EXPECT_TRUE(record.tags.empty());
  EXPECT_TRUE(record.categories.empty());
  EXPECT_TRUE(record.plans.empty());
  EXPECT_EQ(record.document_revision, std::nullopt);
}

// The rows that hang on the memo come with it, each list in its order; another memo's rows stay out.
TEST(MemoLoading, LoadsTagsCategoriesAndPlans) {
  testing::TestStore store;
  store.memo({.id = "m1", .content = "c"});
  store.memo({.id = "m2", .content = "d"});
  store.exec(R"sql(
INSERT INTO tags (id, name, color) VALUES (1, 'zeta', '#fff'), (2, 'alpha', NULL), (3, 'other', NULL);
INSERT INTO memo_tags (memo_id, tag_id) VALUES ('m1', 1), ('m1', 2), ('m2', 3);
INSERT INTO categories (id, name) VALUES (7, 'work');
INSERT INTO memo_categories (memo_id, category_id) VALUES ('m1', 7);
INSERT INTO memo_selections (id, memo_id, selected_text, created_at, updated_at)
  VALUES ('s1', 'm1', 'picked', 't', 't');
INSERT INTO memo_plans (id, owner_memo_id, selection_id, kind, due_date, created_at, updated_at) VALUES
  ('p2', 'm1', 's1', 'agent', NULL, '2024-01-02', '2024-01-03'),
  ('p1', 'm1', NULL, 'reminder', '2024-06-01T09:00:00Z', '2024-01-02', '2024-01-02'),
  ('q1', 'm2', NULL, 'reminder', NULL, '2024-01-01', '2024-01-01');
INSERT INTO memo_plan_alerts (plan_id, minutes_before) VALUES ('p1', 30), ('p1', 5);
INSERT INTO memo_plan_recurrence (plan_id, recurrence_type, interval_value, max_occurrences)
  VALUES ('p1', 'weekly', 2, 4);
)sql");
  const MemoRecord record = *load_memo_by_id(store.db(), "m1").value();
  ASSERT_EQ(record.tags.size(), 2u);
  EXPECT_EQ(record.tags[0], (MemoLabelRow{2, "alpha", std::nullopt}));
  EXPECT_EQ(record.tags[1], (MemoLabelRow{1, "zeta", "#fff"}));
  ASSERT_EQ(record.categories.size(), 1u);
  EXPECT_EQ(record.categories[0].name, "work");

  ASSERT_EQ(record.plans.size(), 2u);
  const MemoPlanRow& p1 = record.plans[0];
  EXPECT_EQ(p1.id, "p1");
  EXPECT_EQ(p1.target, PlanTarget::Memo);
  EXPECT_EQ(p1.kind, PlanKind::Reminder);
  EXPECT_EQ(p1.due_date, "2024-06-01T09:00:00Z");
  EXPECT_EQ(p1.selected_text, std::nullopt);
  ASSERT_EQ(p1.alerts.size(), 2u);
  EXPECT_EQ(p1.alerts[0].minutes_before, 5);
  EXPECT_EQ(p1.alerts[1].minutes_before, 30);
  ASSERT_TRUE(p1.recurrence.has_value());
  EXPECT_EQ(p1.recurrence->recurrence_type, "weekly");
  EXPECT_EQ(p1.recurrence->interval_value, 2);
  EXPECT_EQ(p1.recurrence->max_occurrences, 4);
  const MemoPlanRow& p2 = record.plans[1];
  EXPECT_EQ(p2.id, "p2");
  EXPECT_EQ(p2.target, PlanTarget::Selection);
  EXPECT_EQ(p2.kind, PlanKind::Agent);
  EXPECT_EQ(p2.selected_text, "picked");
  EXPECT_TRUE(p2.alerts.empty());
  EXPECT_EQ(p2.recurrence, std::nullopt);
}

// A plan that cannot be read fails the whole load; a damaged tag row is only left out.
TEST(MemoLoading, PlanFaultsFailTheLoadLabelFaultsDoNot) {
  testing::TestStore store;
  store.memo({.id = "m1", .content = "c"});
  // A name that is not UTF-8 text cannot be read.
  store.exec(R"sql(
INSERT INTO tags (id, name) VALUES (1, 'kept'), (2, CAST(x'ff' AS TEXT));
INSERT INTO memo_tags (memo_id, tag_id) VALUES ('m1', 1), ('m1', 2);
)sql");
  const MemoRecord record = *load_memo_by_id(store.db(), "m1").value();
  ASSERT_EQ(record.tags.size(), 1u);
  EXPECT_EQ(record.tags[0].name, "kept");

  store.exec(
      "PRAGMA ignore_check_constraints = ON; INSERT INTO memo_plans (id, owner_memo_id, kind, created_at, updated_at) "
      "VALUES ('p1', 'm1', 'Reminder', 't', 't'); PRAGMA ignore_check_constraints = OFF;");
  auto failed = load_memo_by_id(store.db(), "m1");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().full_text(), "Invalid plan row");
}

}  // namespace
}  // namespace quillet::documents
