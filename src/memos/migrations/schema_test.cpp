#include "memos/migrations/schema.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memos/migrations/driver.h"
#include "memos_testing/memo_database.h"
#include "settings/app_settings.h"

namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT
using ::testing::ElementsAre;

const std::vector<std::string> kDeviceTables = {
    "memo_local_state", "report_local_state", "agent_run_state", "document_shared_folders", "document_origins",
    "memo_embedding_meta", "memo_vec_chunk", "vec_memo_chunks", "panel_notifications", "memo_plan_instance_opens",
    "app_theme", "app_settings", "list_filter_prefs", "analysis_computations"};
const std::vector<std::string> kQueryIndexTables = {
    "tags", "categories", "memos", "memo_tags", "memo_categories", "memo_groups", "memo_selections",
    "memo_selection_connections", "memo_plans", "memo_plan_alerts", "memo_plan_recurrence", "memo_plan_completions",
    "memos_fts", "agent_reports", "memo_files", "memo_connections", "document_dirty"};

std::vector<float> unit_vector(std::size_t axis, float rest = 0.0f) {
  std::vector<float> v(1024, rest);
  v[axis] = 1.0f;
  return v;
}

// A new installation opened through the real open gets the device-state layout: device tables on disk, the
// memo tables as an empty in-memory query index, no version table and no settings row (so that the settings
// file of an earlier installation can still be read in).
TEST(DeviceStateSchema, NewDatabaseGetsTheDeviceStateLayout) {
  TempDir dir;
  db::AppDatabase database;
  QT_OK(database.init(dir.path(), static_cast<db::SchemaBootstrap>(&bootstrap_schema)));
  auto checked = database.with_connection([](Connection& c) -> core::Result<void> {
    for (const auto& table : kDeviceTables) EXPECT_TRUE(has_table(c, table)) << table;
    for (const auto& table : kQueryIndexTables) {
      EXPECT_TRUE(has_table(c, table, "temp")) << table;
      EXPECT_FALSE(has_table(c, table)) << table << " must not be on disk";
    }
    EXPECT_FALSE(has_table(c, "schema_version"));
    EXPECT_THAT(rows(c, "SELECT id, name, show_as_single, content, created_at, updated_at FROM memo_groups"),
              ElementsAre("group_root|NULL|0|[]|1970-01-01T00:00:00Z|1970-01-01T00:00:00Z"));
    EXPECT_EQ(value(c, "SELECT COUNT(*) FROM memos"), "0");
    EXPECT_EQ(value(c, "SELECT COUNT(*) FROM app_settings"), "0");
    EXPECT_TRUE(has_column(c, "panel_notifications", "dismissed_at"));
    EXPECT_EQ(value(c, "PRAGMA temp_store"), "2");
    return {};
  });
  QT_OK(checked);
}

TEST(DeviceStateSchema, VectorTableAnswersNearestNeighbourQueries) {
  TempDir dir;
  db::AppDatabase database;
  QT_OK(database.init(dir.path(), static_cast<db::SchemaBootstrap>(&bootstrap_schema)));
  auto found = database.with_connection([](Connection& c) -> core::Result<std::vector<std::string>> {
    auto insert = QUILLET_TRY(c.prepare("INSERT INTO vec_memo_chunks(rowid, embedding) VALUES (?1, ?2)"));
    const std::vector<std::vector<float>> vectors = {unit_vector(0), unit_vector(1), unit_vector(0, 0.01f),
                                                     unit_vector(2)};
    for (std::size_t i = 0; i < vectors.size(); ++i) {
      insert.reset();
      QUILLET_TRY(insert.bind_all(static_cast<std::int64_t>(i + 1), std::as_bytes(std::span(vectors[i]))));
      QUILLET_TRY(insert.step());
    }
    auto knn = QUILLET_TRY(c.prepare(
        "SELECT rowid, distance FROM vec_memo_chunks WHERE embedding MATCH ?1 AND k = ?2 ORDER BY distance"));
    auto query = unit_vector(0);
    QUILLET_TRY(knn.bind_all(std::as_bytes(std::span(query)), 2));
    std::vector<std::string> ids;
    QUILLET_TRY(knn.for_each_row([&](const Statement& row) { ids.push_back(row.column_text(0)); }));
    return ids;
  });
  QT_OK(found);
  EXPECT_THAT(*found, ElementsAre("1", "3"));
}

// Device data stays across starts; the query index starts empty each time; the layout is recognised by its
// device tables.
TEST(DeviceStateSchema, ReopeningKeepsDeviceStateAndRebuildsTheQueryIndex) {
  TempDir dir;
  {
    Connection c = open_app_connection(dir.db());
    QT_OK(bootstrap_schema(c, {}));
    QT_OK(c.execute("INSERT INTO memo_local_state (id, is_viewed) VALUES ('m1', 1);"
                    "INSERT INTO memos (id, content, created_at) VALUES ('m1', 'x', 't');"));
    QT_OK(create_device_state_schema(c));  // running it again on the same connection changes nothing
    EXPECT_EQ(value(c, "SELECT COUNT(*) FROM memos"), "1");
  }
  Connection c = open_app_connection(dir.db());
  QT_OK(bootstrap_schema(c, {}));
  EXPECT_EQ(value(c, "SELECT is_viewed FROM memo_local_state WHERE id = 'm1'"), "1");
  EXPECT_EQ(value(c, "SELECT COUNT(*) FROM memos"), "0");
  EXPECT_FALSE(has_table(c, "memos"));
}

// Rules that both layouts share, checked on each.
TEST(MemoTables, ConstraintsAndSearchIndexHoldInBothLayouts) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy layout" : "query index");
    TempDir dir;
    if (legacy) build_database(dir.db(), "CREATE TABLE schema_version (version INTEGER PRIMARY KEY);");
    Connection c = open_app_connection(dir.db());
    QT_OK(bootstrap_schema(c, memos_testing::test_services()));
    QT_OK(c.execute(R"sql(
INSERT INTO memos (id, content, created_at) VALUES ('m1', 'alpha words', 't');
INSERT INTO memos (id, content, title, created_at) VALUES ('m2', 'beta', 'Gamma', 't');
INSERT INTO memo_selections (id, memo_id, created_at, updated_at) VALUES ('s1', 'm1', 't', 't'), ('s2', 'm1', 't', 't');
INSERT INTO memo_selection_connections VALUES ('s1', 's2');
INSERT INTO memo_connections VALUES ('m1', 'm2', 't');
INSERT INTO memo_plans (id, owner_memo_id, selection_id, kind, created_at, updated_at)
  VALUES ('p1', 'm1', 's1', 'reminder', 't', 't'), ('p2', 'm1', NULL, 'agent', 't', 't'), ('p3', 'm1', NULL, 'agent', 't', 't');
)sql"));
    EXPECT_FALSE(c.execute("INSERT INTO memo_selection_connections VALUES ('s2', 's1')").has_value());
    EXPECT_FALSE(c.execute("INSERT INTO memo_connections VALUES ('m2', 'm1', 't')").has_value());
    EXPECT_FALSE(c.execute("INSERT INTO memo_plans (id, owner_memo_id, selection_id, kind, created_at, updated_at) "
                           "VALUES ('p4', 'm1', 's1', 'agent', 't', 't')")
                     .has_value());
    EXPECT_FALSE(c.execute("INSERT INTO memo_plans (id, owner_memo_id, kind, created_at, updated_at) "
                           "VALUES ('p5', 'm1', 'other', 't', 't')")
                     .has_value());

    EXPECT_THAT(rows(c, "SELECT rowid FROM memos_fts WHERE memos_fts MATCH 'alpha'"), ElementsAre("1"));
    QT_OK(c.execute("UPDATE memos SET content = 'delta', title = 'Epsilon' WHERE id = 'm1'"));
    EXPECT_THAT(rows(c, "SELECT rowid FROM memos_fts WHERE memos_fts MATCH 'alpha'"), ElementsAre());
    EXPECT_THAT(rows(c, "SELECT rowid FROM memos_fts WHERE memos_fts MATCH 'epsilon'"), ElementsAre("1"));
    QT_OK(c.execute("DELETE FROM memos WHERE id = 'm2'"));
    EXPECT_THAT(rows(c, "SELECT rowid FROM memos_fts WHERE memos_fts MATCH 'gamma'"), ElementsAre());
    EXPECT_THAT(rows(c, "SELECT * FROM memo_connections"), ElementsAre());
    QT_OK(c.execute("INSERT INTO memos_fts(memos_fts) VALUES('integrity-check')"));
  }
}

TEST(LegacySchema, DeletingAMemoTakesItsRowsAlong) {
  TempDir dir;
  build_database(dir.db(), "CREATE TABLE schema_version (version INTEGER PRIMARY KEY);");
  Connection c = open_app_connection(dir.db());
  QT_OK(bootstrap_schema(c, memos_testing::test_services()));
  QT_OK(c.execute(R"sql(
INSERT INTO memos (id, content, created_at) VALUES ('m1', 'x', 't'), ('m2', 'y', 't');
INSERT INTO tags (name) VALUES ('t'); INSERT INTO memo_tags VALUES ('m1', 1);
INSERT INTO categories (name) VALUES ('c'); INSERT INTO memo_categories VALUES ('m1', 1);
INSERT INTO memo_selections (id, memo_id, created_at, updated_at) VALUES ('s1', 'm1', 't', 't'), ('s2', 'm1', 't', 't');
INSERT INTO memo_selection_connections VALUES ('s1', 's2');
INSERT INTO memo_plans (id, owner_memo_id, selection_id, kind, created_at, updated_at) VALUES ('p1', 'm1', 's1', 'reminder', 't', 't');
INSERT INTO memo_plan_alerts (plan_id, minutes_before) VALUES ('p1', 5);
INSERT INTO memo_plan_instance_opens VALUES ('p1', '2024-01-01', 't');
INSERT INTO memo_files VALUES ('f1', 'm1', 'a.png', 'a.png', 'image/png', 't');
INSERT INTO memo_connections VALUES ('m1', 'm2', 't');
INSERT INTO memo_embedding_meta VALUES ('m1', 'model', 'hash');
INSERT INTO memo_vec_chunk (vec_rowid, memo_id, chunk_index) VALUES (7, 'm1', 0);
INSERT INTO panel_notifications (id, memo_id, plan_id, created_at) VALUES ('n1', 'm1', 'p1', 't');
INSERT INTO agent_reports (id, session_id, created_at, updated_at, memo_id, plan_id) VALUES ('r1', 's', 't', 't', 'm1', 'p1');
DELETE FROM memos WHERE id = 'm1';
)sql"));
  for (const char* table :
       {"memo_tags", "memo_categories", "memo_selections", "memo_selection_connections", "memo_plans",
        "memo_plan_alerts", "memo_plan_instance_opens", "memo_files", "memo_connections", "memo_embedding_meta",
        "memo_vec_chunk", "panel_notifications"}) {
    EXPECT_EQ(value(c, std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
  }
  EXPECT_THAT(rows(c, "SELECT id, memo_id, plan_id FROM agent_reports"), ElementsAre("r1|NULL|NULL"));
}

// The legacy tables are completed idempotently: the search index is rebuilt once when the old triggers left
// fast records out of it, the sidebar filter of an older front end is dropped, settings are seeded only when
// missing.
TEST(LegacySchema, EnsureRenewsOldTriggersOnceAndSeedsMissingSettings) {
  TempDir dir;
  build_database(dir.db(), old_layout_sql(39) + R"sql(
DROP TRIGGER memos_ai;
CREATE TRIGGER memos_ai AFTER INSERT ON memos WHEN NEW.is_fast_record = 0 BEGIN
  INSERT INTO memos_fts(rowid, title, content) VALUES (NEW.rowid, NEW.title, NEW.content);
END;
INSERT INTO memos (id, content, title, created_at, is_fast_record) VALUES ('m1', 'quick words', 'Quick', 't', 1);
INSERT INTO list_filter_prefs VALUES ('sidebar-nav-v1', '{}');
)sql");
  Connection c = open_app_connection(dir.db());
  EXPECT_THAT(rows(c, "SELECT rowid FROM memos_fts WHERE memos_fts MATCH 'quick'"), ElementsAre());

  std::string printed = printed_by([&] { QT_OK(ensure_legacy_schema(c)); });
  EXPECT_EQ(printed, "[Memos] Search index was out of step with the memos table \u2014 rebuilding it\n");
  EXPECT_THAT(rows(c, "SELECT rowid FROM memos_fts WHERE memos_fts MATCH 'quick'"), ElementsAre("1"));
  EXPECT_EQ(value(c, "SELECT COUNT(*) FROM list_filter_prefs"), "0");
  EXPECT_EQ(value(c, "SELECT settings_json FROM app_settings WHERE id = 'default'"),
            settings::write_app_settings_json(settings::default_app_settings()));
  EXPECT_TRUE(has_column(c, "panel_notifications", "dismissed_at"));

  QT_OK(c.execute("UPDATE app_settings SET settings_json = '{\"useStyle\":true}'"));
  printed = printed_by([&] { QT_OK(ensure_legacy_schema(c)); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(value(c, "SELECT settings_json FROM app_settings"), "{\"useStyle\":true}");
}

TEST(LegacySchema, MissingAnalysisCacheDoesNotStopTheOpen) {
  TempDir dir;
  build_database(dir.db(), old_layout_sql(39) + "CREATE VIEW analysis_computations AS SELECT 1 AS last_used;");
  Connection c = open_app_connection(dir.db());
  QT_OK(bootstrap_schema(c, memos_testing::test_services()));
  EXPECT_EQ(stored_version(c), "39");
  EXPECT_FALSE(has_table(c, "analysis_computations"));
}

}  // namespace
}  // namespace quillet::memos
