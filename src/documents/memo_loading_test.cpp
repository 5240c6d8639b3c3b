#include "documents/memo_loading.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "core/api_error.h"
#include "core/sqlite.h"
#include "core/time.h"
#include "documents/codec/document.h"
#include "documents/projection/projection.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

TEST(MemoLoading, LoadsTheMemoRow) {
  test_support::TestStore store;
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

TEST(MemoLoading, RevisionFollowsTheStoreAndTheProjection) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "c"});
  auto ready = load_memo_with_revision(store.db(), "m1", true);
  ASSERT_TRUE(ready.has_value()) << ready.error().full_text();
  ASSERT_TRUE(ready->has_value());
  const std::optional<Document> document = project_document(store.db(), "note", "m1", true).value();
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ((*ready)->document_revision, "doc:" + document_stable_checksum(*document).value());
  EXPECT_EQ((*ready)->document_revision->size(), 68u);
  EXPECT_EQ((*ready)->memo, load_memo_by_id(store.db(), "m1").value()->memo);
  EXPECT_EQ(load_memo_with_revision(store.db(), "none", true).value(), std::nullopt);

  // A projection that cannot be made fails the load while the store is ready, and is not tried while it is not.
  store.exec("DROP TABLE memo_connections");
  EXPECT_FALSE(load_memo_with_revision(store.db(), "m1", true).has_value());
  auto not_ready = load_memo_with_revision(store.db(), "m1", false);
  ASSERT_TRUE(not_ready.has_value()) << not_ready.error().full_text();
  EXPECT_EQ((*not_ready)->document_revision, std::nullopt);
}

// A statement over literal values in the memos row layout, with or without the three text layers; `changed`
// replaces the values of some columns, by their name.
core::Statement memo_row_statement(core::Connection& db, bool with_text_layers,
                                   const std::map<std::string, std::string>& changed = {}) {
  const std::pair<const char*, const char*> columns[] = {
      {"id", "'m1'"}, {"content", "'c'"}, {"title", "'t'"}, {"created_at", "'2024-05-01'"},
      {"source_text", "'s'"}, {"processed_text", "'p'"}, {"last_text_layer", "'processed'"},
      {"config_json", "'{}'"}, {"is_fast_record", "1"}, {"source_type", "NULL"}, {"pipeline_session_id", "'ps'"},
      {"is_viewed", "0"}, {"is_pinned", "7"}, {"audio_file_path", "NULL"}, {"memo_completed_at", "'done'"},
      {"error_message", "NULL"}, {"custom_action_text", "'act'"}};
  std::string sql = "SELECT ";
  for (const auto& [name, value] : columns) {
    const std::string_view column = name;
    if (!with_text_layers && (column == "source_text" || column == "processed_text" || column == "last_text_layer"))
      continue;
    if (sql.size() > 7) sql += ", ";
    const auto replaced = changed.find(name);
    sql += (replaced != changed.end() ? replaced->second : std::string(value)) + " AS " + name;
  }
  core::Statement st = db.prepare(sql).value();
  EXPECT_EQ(st.step().value(), core::Step::row);
  return st;
}

TEST(MemoRowReader, ReadsBothLayouts) {
  core::Connection db = core::Connection::open(":memory:").value();
  MemoRow expected;
  expected.id = "m1";
  expected.content = "c";
  expected.title = "t";
  expected.custom_action_text = "act";
  expected.created_at = "2024-05-01";
  expected.source_text = "s";
  expected.processed_text = "p";
  expected.last_text_layer = "processed";
  expected.config_json = "{}";
  expected.is_fast_record = true;
  expected.pipeline_session_id = "ps";
  expected.is_pinned = true;
  expected.memo_completed_at = "done";
  EXPECT_EQ(read_memo_row(memo_row_statement(db, true)).value(), expected);
  expected.source_text = "";
  expected.processed_text = "";
  expected.last_text_layer = "source";
  EXPECT_EQ(read_memo_row(memo_row_statement(db, false)).value(), expected);
}

// The first column, in the layout's order, that does not read refuses the row, with an error that names it.
TEST(MemoRowReader, RefusesTheFirstColumnThatDoesNotRead) {
  core::Connection db = core::Connection::open(":memory:").value();
  struct Case {
    bool with_text_layers;
    std::map<std::string, std::string> changed;
    const char* error;
  };
  const Case cases[] = {
      {true, {{"content", "CAST(x'ff' AS TEXT)"}}, "Invalid UTF-8 text at index: 1, name: content"},
      {true, {{"title", "NULL"}, {"custom_action_text", "NULL"}}, "Invalid column type Null at index: 2, name: title"},
      {true, {{"last_text_layer", "5"}}, "Invalid column type Integer at index: 6, name: last_text_layer"},
      {true, {{"is_fast_record", "4294967296"}}, "Integer 4294967296 out of range at index: 8, name: is_fast_record"},
      {true, {{"source_type", "x'00'"}}, "Invalid column type Blob at index: 9, name: source_type"},
      {true, {{"custom_action_text", "NULL"}}, "Invalid column type Null at index: 16, name: custom_action_text"},
      {false, {{"is_viewed", "'yes'"}}, "Invalid column type Text at index: 8, name: is_viewed"},
      {false, {{"custom_action_text", "2.5"}}, "Invalid column type Real at index: 13, name: custom_action_text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto row = read_memo_row(memo_row_statement(db, c.with_text_layers, c.changed));
    ASSERT_FALSE(row.has_value());
    EXPECT_EQ(row.error().full_text(), c.error);
  }
}

// The rows that hang on the memo come with it, each list in its order; another memo's rows stay out.
TEST(MemoLoading, LoadsTagsCategoriesAndPlans) {
  test_support::TestStore store;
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
  test_support::TestStore store;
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

// Plans whose selection row is gone still load, plans of one creation time come in id order, an alert beyond 32
// bits fails the load, and so does a missing tags table.
TEST(MemoLoading, PlanEdgeRows) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "c"});
  store.exec(R"sql(
PRAGMA foreign_keys = OFF;
INSERT INTO memo_plans (id, owner_memo_id, selection_id, kind, created_at, updated_at) VALUES
  ('b', 'm1', 's-gone', 'agent', '2024-01-01', 't'),
  ('a', 'm1', NULL, 'reminder', '2024-01-01', 't');
PRAGMA foreign_keys = ON;
)sql");
  const MemoRecord record = *load_memo_by_id(store.db(), "m1").value();
  ASSERT_EQ(record.plans.size(), 2u);
  EXPECT_EQ(record.plans[0].id, "a");
  EXPECT_EQ(record.plans[1].id, "b");
  EXPECT_EQ(record.plans[1].target, PlanTarget::Selection);
  EXPECT_EQ(record.plans[1].selection_id, "s-gone");
  EXPECT_EQ(record.plans[1].selected_text, std::nullopt);

  store.exec("INSERT INTO memo_plan_alerts (plan_id, minutes_before) VALUES ('a', 4294967296)");
  auto overflowing = load_memo_by_id(store.db(), "m1");
  ASSERT_FALSE(overflowing.has_value());
  EXPECT_EQ(overflowing.error().full_text(), "Invalid plan row");

  store.exec("DELETE FROM memo_plan_alerts; PRAGMA foreign_keys = OFF; DROP TABLE memo_tags; DROP TABLE tags;");
  EXPECT_FALSE(load_memo_by_id(store.db(), "m1").has_value());
}

// The lists of each record as the single-memo readers give them, or the error of the first record that fails.
core::Result<std::vector<MemoRecord>> one_by_one(core::Connection& db, std::vector<MemoRecord> records) {
  for (MemoRecord& record : records) {
    record.tags = QUILLET_TRY(load_memo_tags(db, record.memo.id));
    record.categories = QUILLET_TRY(load_memo_categories(db, record.memo.id));
    record.plans = QUILLET_TRY(load_memo_plans(db, record.memo.id));
  }
  return records;
}

std::vector<MemoRecord> records_of(std::initializer_list<const char*> ids) {
  std::vector<MemoRecord> records;
  for (const char* id : ids) records.emplace_back().memo.id = id;
  return records;
}

// A step that fails while labels are read fails the read instead of giving a shorter list.
TEST(MemoLoading, AFailingLabelStepFailsTheRead) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "c"});
  store.exec("INSERT INTO tags (id, name) VALUES (1, 'kept'), (2, 'second')");
  for (const char* table : {"memo_tags", "memo_categories"}) {
    SCOPED_TRACE(table);
    // The second link row overflows while it is computed, after the first one was read.
    store.exec(std::string("DROP TABLE ") + table + "; CREATE TEMP VIEW " + table +
               " AS SELECT 'm1' AS memo_id, 1 AS " + (std::string(table) == "memo_tags" ? "tag_id" : "category_id") +
               " UNION ALL SELECT 'm1', abs(-9223372036854775807 - 1)");
  }
  store.exec("INSERT INTO categories (id, name) VALUES (1, 'cat')");
  const std::pair<const char*, core::Result<std::vector<MemoLabelRow>> (*)(core::Connection&, std::string_view)>
      readers[] = {{"tags", load_memo_tags}, {"categories", load_memo_categories}};
  for (const auto& [name, reader] : readers) {
    SCOPED_TRACE(name);
    auto labels = reader(store.db(), "m1");
    ASSERT_FALSE(labels.has_value());
    EXPECT_NE(labels.error().full_text().find("integer overflow"), std::string::npos) << labels.error().full_text();
  }
  EXPECT_FALSE(load_memo_by_id(store.db(), "m1").has_value());
  std::vector<MemoRecord> records = records_of({"m1"});
  EXPECT_FALSE(load_related_rows(store.db(), records).has_value());
}

class RelatedRows : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* id : {"m1", "m2", "m3", "m4"}) store_.memo({.id = id, .content = "c"});
    store_.exec(R"sql(
INSERT INTO tags (id, name, color) VALUES (1, 'zeta', '#fff'), (2, 'alpha', NULL), (3, 'mid', NULL),
  (4, CAST(x'ff' AS TEXT), NULL);
INSERT INTO memo_tags (memo_id, tag_id) VALUES ('m1', 1), ('m1', 2), ('m1', 3), ('m1', 4), ('m3', 3), ('m4', 2);
INSERT INTO categories (id, name) VALUES (7, 'work'), (8, 'home');
INSERT INTO memo_categories (memo_id, category_id) VALUES ('m1', 7), ('m1', 8), ('m4', 8);
INSERT INTO memo_selections (id, memo_id, selected_text, created_at, updated_at)
  VALUES ('s1', 'm1', 'picked', 't', 't');
INSERT INTO memo_plans (id, owner_memo_id, selection_id, kind, due_date, created_at, updated_at) VALUES
  ('p3', 'm1', 's1', 'agent', NULL, '2024-01-02', '2024-01-03'),
  ('p1', 'm1', NULL, 'reminder', '2024-06-01', '2024-01-02', '2024-01-02'),
  ('p2', 'm3', NULL, 'agent', NULL, '2024-01-01', '2024-01-01'),
  ('p4', 'm4', NULL, 'reminder', NULL, '2024-01-01', '2024-01-01');
INSERT INTO memo_plan_alerts (id, plan_id, minutes_before) VALUES (10, 'p1', 30), (11, 'p1', 5), (12, 'p1', 30),
  (13, 'p2', 60), (14, 'p4', 1);
INSERT INTO memo_plan_recurrence (plan_id, recurrence_type, interval_value, end_date)
  VALUES ('p1', 'weekly', 2, '2025-01-01'), ('p4', 'daily', 1, NULL);
)sql");
  }

  test_support::TestStore store_;
};

// Every record gets the lists the single-memo readers give, also for a memo named twice and one without rows;
// the rows of memos that were not asked for stay out.
TEST_F(RelatedRows, MatchTheSingleMemoReaders) {
  std::vector<MemoRecord> records = records_of({"m3", "m1", "m2", "m1"});
  records[0].tags.push_back(MemoLabelRow{99, "stale", std::nullopt});  // replaced, not added to
  ASSERT_TRUE(load_related_rows(store_.db(), records).has_value());
  const std::vector<MemoRecord> expected = one_by_one(store_.db(), records_of({"m3", "m1", "m2", "m1"})).value();
  EXPECT_EQ(records, expected);

  // The readers' own answers, so that the comparison is not between two empty sets.
  ASSERT_EQ(records[1].tags.size(), 3u);
  EXPECT_EQ(records[1].tags[0].name, "alpha");
  EXPECT_EQ(records[1].categories.size(), 2u);
  ASSERT_EQ(records[1].plans.size(), 2u);
  EXPECT_EQ(records[1].plans[0].id, "p1");
  EXPECT_EQ(records[1].plans[0].alerts.size(), 3u);
  EXPECT_TRUE(records[1].plans[0].recurrence.has_value());
  EXPECT_EQ(records[1].plans[1].selected_text, "picked");
  EXPECT_EQ(records[0].plans.size(), 1u);

  std::vector<MemoRecord> none;
  EXPECT_TRUE(load_related_rows(store_.db(), none).has_value());
}

TEST_F(RelatedRows, WithoutCategoryTables) {
  store_.exec("PRAGMA foreign_keys = OFF; DROP TABLE memo_categories; DROP TABLE categories;");
  std::vector<MemoRecord> records = records_of({"m1", "m4"});
  ASSERT_TRUE(load_related_rows(store_.db(), records).has_value());
  EXPECT_EQ(records, one_by_one(store_.db(), records_of({"m1", "m4"})).value());
  EXPECT_TRUE(records[0].categories.empty());
  EXPECT_EQ(records[0].tags.size(), 3u);
}

// Links to a label that is missing or whose id is not an integer match no label, in both readers.
TEST_F(RelatedRows, LinksWithoutAReadableLabelAreLeftOut) {
  store_.exec(R"sql(
PRAGMA foreign_keys = OFF;
INSERT INTO memo_tags (memo_id, tag_id) VALUES ('m3', 'x'), ('m3', 999), ('m2', 2.5);
INSERT INTO memo_categories (memo_id, category_id) VALUES ('m3', 'home'), ('m3', 998);
PRAGMA foreign_keys = ON;
)sql");
  std::vector<MemoRecord> records = records_of({"m3", "m2", "m1"});
  ASSERT_TRUE(load_related_rows(store_.db(), records).has_value());
  EXPECT_EQ(records, one_by_one(store_.db(), records_of({"m3", "m2", "m1"})).value());
  ASSERT_EQ(records[0].tags.size(), 1u);
  EXPECT_EQ(records[0].tags[0].name, "mid");
  EXPECT_TRUE(records[0].categories.empty());
  EXPECT_TRUE(records[1].tags.empty());
  EXPECT_EQ(records[2].tags.size(), 3u);
}

// A faulty plan fails the call with the error of the first record, in the records' order, whose plans fail, and
// for that record with its first faulty plan's error (its head, then its alerts and recurrence, then the rest),
// as reading them one by one gives.
TEST_F(RelatedRows, FailLikeTheSingleMemoReaders) {
  // m2: an unknown kind, then a plan whose id is not text; m3 (plans read after m2's): an unreadable alert.
  store_.exec(R"sql(
PRAGMA ignore_check_constraints = ON;
INSERT INTO memo_plans (id, owner_memo_id, kind, created_at, updated_at) VALUES
  ('q1', 'm2', 'Reminder', '2024-02-01', 't'),
  (x'00', 'm2', 'agent', '2024-03-01', 't'),
  ('q3', 'm3', 'agent', '2025-01-01', 't');
INSERT INTO memo_plan_alerts (plan_id, minutes_before) VALUES ('q3', 'soon');
PRAGMA ignore_check_constraints = OFF;
)sql");
  struct Case {
    std::string repair;
    std::initializer_list<const char*> order;
    const char* error;  // none: no failure
  };
  const Case cases[] = {
      {"", {"m1", "m2", "m3"}, "Invalid plan row"},
      {"UPDATE memo_plans SET kind = 'reminder' WHERE id = 'q1'", {"m2", "m3"},
       "Invalid column type Blob at index: 0, name: id"},
      {"", {"m3", "m2"}, "Invalid plan row"},
      {"DELETE FROM memo_plans WHERE owner_memo_id = 'm2' AND id != 'q1'", {"m2", "m3"}, "Invalid plan row"},
      {"DELETE FROM memo_plan_alerts WHERE plan_id = 'q3'", {"m3", "m1", "m2"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repair + " / " + *c.order.begin());
    if (!c.repair.empty()) store_.exec(c.repair);
    std::vector<MemoRecord> records = records_of(c.order);
    auto batch = load_related_rows(store_.db(), records);
    auto single = one_by_one(store_.db(), records_of(c.order));
    if (c.error == nullptr) {
      ASSERT_TRUE(batch.has_value()) << batch.error().full_text();
      EXPECT_EQ(records, single.value());
      continue;
    }
    ASSERT_FALSE(batch.has_value());
    ASSERT_FALSE(single.has_value());
    EXPECT_EQ(batch.error().full_text(), c.error);
    EXPECT_EQ(single.error().full_text(), c.error);
  }
}

TEST(MemoReviewGate, MissingMemosAndExpiredReviewDrafts) {
  test_support::TestStore store;
  const core::UtcInstant now = core::parse_rfc3339("2024-05-04T10:00:00Z").value();
  store.memo({.id = "saved", .content = "x", .created_at = "not a date"});
  store.memo({.id = "fresh", .content = "x", .created_at = "2024-05-01T10:00:01Z", .fast_record = true});
  store.memo({.id = "cut", .content = "x", .created_at = "2024-05-01T10:00:00Z", .fast_record = true});
  store.memo({.id = "blank", .content = "x", .created_at = "2024-04-01T10:00:00Z", .fast_record = true,
              .completed_at = " \t"});
  store.memo({.id = "done", .content = "x", .created_at = "2024-04-01T10:00:00Z", .fast_record = true,
              .completed_at = "2024-04-01T11:00:00Z"});
  store.memo({.id = "draft", .content = "x", .created_at = "not a date", .fast_record = true});
  struct Case {
    const char* memo;
    const char* not_found;  // the NOT_FOUND message, or null when the memo may be reviewed
  };
  const Case cases[] = {
      {"none", "Live memo not found"},
      {"saved", nullptr},  // a saved memo's creation time is not read
      {"fresh", nullptr},  // a review draft one second younger than 72 hours
      {"cut", "Review draft expired"},
      {"blank", "Review draft expired"},  // a blank completion time leaves it a draft
      {"done", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memo);
    auto checked = check_memo_reviewable(store.db(), c.memo, now);
    if (c.not_found == nullptr) {
      EXPECT_TRUE(checked.has_value()) << checked.error().full_text();
      continue;
    }
    ASSERT_FALSE(checked.has_value());
    const core::ApiError* e = core::find_api_error(checked.error());
    ASSERT_NE(e, nullptr) << checked.error().full_text();
    EXPECT_EQ(e->code, core::ErrorCode::NotFound);
    EXPECT_EQ(e->message, c.not_found);
    EXPECT_FALSE(e->retryable);
  }
  // A draft whose creation time cannot be read fails, but not as an answer about the memo.
  auto unreadable = check_memo_reviewable(store.db(), "draft", now);
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(core::find_api_error(unreadable.error()), nullptr);
}

}  // namespace
}  // namespace quillet::documents
