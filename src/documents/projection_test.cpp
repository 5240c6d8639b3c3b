#include "documents/projection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "documents/assets.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

using core::json::write_compact;

TEST(SqlRows, ValuesAndNames) {
  core::Connection db = std::move(*core::Connection::open(":memory:"));
  auto rows = sqlite_query_json_rows(db, "SELECT ?1 AS t, 7 AS i, 1.5 AS r, 1e999 AS inf, NULL AS n, 1 AS a, 2 AS a",
                                     {std::string("x")});
  ASSERT_TRUE(rows.has_value()) << rows.error().full_text();
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(write_compact(rows->front()), R"({"a":2,"i":7,"inf":null,"n":null,"r":1.5,"t":"x"})");
  EXPECT_THAT(sqlite_query_json_rows(db, "SELECT 1 WHERE 0", {}).value(), IsEmpty());
  EXPECT_EQ(write_compact(sqlite_query_json_rows(db, "SELECT ?1 AS a, ?2 AS b, ?3 AS c", {nullptr, std::int64_t{-3}, 0.25})
                        .value()
                        .front()),
            R"({"a":null,"b":-3,"c":0.25})");

  auto blob = sqlite_query_json_rows(db, "SELECT column1 AS v FROM (VALUES ('ok'), (x'00'))", {});
  ASSERT_FALSE(blob.has_value());
  EXPECT_EQ(blob.error().full_text(), "Unexpected binary document metadata");
  auto not_utf8 = sqlite_query_json_rows(db, "SELECT CAST(x'ff' AS TEXT)", {});
  ASSERT_FALSE(not_utf8.has_value());
  EXPECT_EQ(not_utf8.error().full_text(), "invalid UTF-8 sequence");
  EXPECT_FALSE(sqlite_query_json_rows(db, "SELECT ?1", {}).has_value());
  EXPECT_FALSE(sqlite_query_json_rows(db, "SELECT 1", {std::string("extra")}).has_value());
}

TEST(PortableLabelIds, StableAndDistinctPerKind) {
  test_support::TestStore store;
  const std::string tag = portable_label_id(store.db(), "tag", 7).value();
  EXPECT_THAT(tag, MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_EQ(portable_label_id(store.db(), "tag", 7).value(), tag);
  EXPECT_NE(portable_label_id(store.db(), "category", 7).value(), tag);
}

TEST(MemoProjection, EmptyMemoHasEveryMember) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "Hello"});
  EXPECT_EQ(project_memo_document(store.db(), "missing", true).value(), std::nullopt);

  auto projected = project_memo_document(store.db(), "m1", false);
  ASSERT_TRUE(projected.has_value()) << projected.error().full_text();
  ASSERT_TRUE(projected->has_value());
  const Document& d = **projected;
  EXPECT_EQ(d.kind, "note");
  EXPECT_EQ(d.id, "m1");
  EXPECT_EQ(d.body, "Hello");
  EXPECT_EQ(d.checksum, "");
  EXPECT_EQ(write_compact(d.metadata),
            R"({"audio":null,"categories":[],"files":[],"links":[],"memo":{"audio_duration_seconds":null,)"
            R"("config_json":"{}","created_at":"2024-05-01T10:00:00Z","custom_action_text":"","external_memo":null,)"
            R"("id":"m1","is_fast_record":0,"is_pinned":0,"last_edited_at":null,"last_text_layer":"source",)"
            R"("llm_duration_ms":null,"memo_completed_at":null,"processed_text":"","source_text":"",)"
            R"("source_type":null,"title":"Title m1","transcription_duration_ms":null,"voice_source_memo_id":null},)"
            R"("placement":{"parent":"group_root","position":0},"plans":[],"selectionLinks":[],"selections":[],)"
            R"("tags":[]})");

  // With its checksum, and the same twice over.
  const Document a = *project_memo_document(store.db(), "m1", true).value();
  const Document b = *project_memo_document(store.db(), "m1", true).value();
  EXPECT_EQ(a.checksum, compute_document_checksum(a).value());
  EXPECT_EQ(a.checksum, b.checksum);
  EXPECT_EQ(project_document(store.db(), "note", "m1", true).value()->checksum, a.checksum);
  EXPECT_EQ(project_document(store.db(), "folder", "g1", true).error().full_text(), "Unknown document projection");
}

TEST(MemoProjection, RowsHangingOnTheMemo) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "Body"});
  store.memo({.id = "m2", .content = "Other"});
  store.exec(R"(
    INSERT INTO memo_groups (id, name, content, created_at, updated_at)
      VALUES ('g1', 'G', '["memo_x","memo_m1"]', 't', 't');
    INSERT INTO memo_selections VALUES ('s2', 'm1', 'two', 'c', 'u'), ('s1', 'm1', 'one', 'c', 'u');
    INSERT INTO memo_selection_connections VALUES ('s1', 's2');
    INSERT INTO memo_connections (memo_a_id, memo_b_id, created_at) VALUES ('m1', 'm2', 'c');
    INSERT INTO memo_plans (id, owner_memo_id, selection_id, kind, due_date, created_at, updated_at)
      VALUES ('p2', 'm1', 's1', 'agent', NULL, 'c', 'u'), ('p1', 'm1', NULL, 'reminder', '2024-06-01', 'c', 'u');
    INSERT INTO memo_plan_alerts (plan_id, minutes_before) VALUES ('p1', 30), ('p1', 5);
    INSERT INTO memo_plan_recurrence (plan_id, recurrence_type, interval_value) VALUES ('p1', 'weekly', 2);
    INSERT INTO memo_plan_completions (plan_id, instance_date, completed_at) VALUES ('p1', '2024-06-08', 'x'),
      ('p1', '2024-06-01', 'y');
    INSERT INTO tags (name) VALUES ('b'), ('a');
    INSERT INTO memo_tags VALUES ('m1', 1), ('m1', 2);
    INSERT INTO categories (name) VALUES ('c');
    INSERT INTO memo_categories VALUES ('m1', 1);
  )");
  const Document d = *project_memo_document(store.db(), "m1", true).value();
  EXPECT_EQ(write_compact(d.metadata["placement"]), R"({"parent":"g1","position":1})");
  EXPECT_EQ(write_compact(d.metadata["plans"]),
            R"([{"alerts":[{"minutes_before":5},{"minutes_before":30}],"completions":[{"completed_at":"y",)"
            R"("instance_date":"2024-06-01"},{"completed_at":"x","instance_date":"2024-06-08"}],"created_at":"c",)"
            R"("custom_action_text":"","due_date":"2024-06-01","id":"p1","kind":"reminder","owner_memo_id":"m1",)"
            R"("recurrence":{"custom_unit":null,"end_date":null,"interval_value":2,"max_occurrences":null,)"
            R"("recurrence_type":"weekly"},"selection_id":null,"updated_at":"u"},{"alerts":[],"completions":[],)"
            R"("created_at":"c","custom_action_text":"","due_date":null,"id":"p2","kind":"agent","owner_memo_id":"m1",)"
            R"("recurrence":null,"selection_id":"s1","updated_at":"u"}])");
  EXPECT_EQ(write_compact(d.metadata["selections"]),
            R"([{"created_at":"c","id":"s1","memo_id":"m1","selected_text":"one","updated_at":"u"},)"
            R"({"created_at":"c","id":"s2","memo_id":"m1","selected_text":"two","updated_at":"u"}])");
  EXPECT_EQ(write_compact(d.metadata["selectionLinks"]), R"([{"selection_a_id":"s1","selection_b_id":"s2"}])");
  EXPECT_EQ(write_compact(d.metadata["links"]), R"([{"created_at":"c","memo_b_id":"m2"}])");
  std::vector<std::string> tags = {portable_label_id(store.db(), "tag", 1).value(),
                                   portable_label_id(store.db(), "tag", 2).value()};
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(d.metadata["tags"], json(tags));
  EXPECT_EQ(d.metadata["categories"], json::array({portable_label_id(store.db(), "category", 1).value()}));
}

TEST(MemoProjection, Attachments) {
  test_support::TestStore store;
  store.memo({.id = "m1",
              .content = "![p](p.png) [q](a%3Fb.png) (a?b.png)",
              .source_text = "see (a?b.png)",
              .processed_text = std::nullopt});
  store.file_row("f1", "m1", "p.png");
  store.file_row("f2", "m1", "gone.png");
  store.file_row("f3", "m1", "d.excalidraw");
  store.file_row("f4", "m1", "a?b.png");
  store.attachment("p.png", "P");
  const std::string dependency = "assets/" + std::string(64, 'c') + ".png";
  const std::string drawing = R"({"type":"excalidraw","files":{"i":{"dataURL":"qlt-asset:)" + dependency + R"("}}})";
  store.attachment("d.excalidraw", drawing);
  store.attachment("a?b.png", "Q");

  auto projected = project_memo_document(store.db(), "m1", true);
  ASSERT_TRUE(projected.has_value()) << projected.error().full_text();
  const Document& d = **projected;
  const std::string stored = "import-" + core::sha256_hex("a?b.png") + ".png";
  const json& files = d.metadata["files"];
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(write_compact(files[0]), R"({"asset":"assets/)" + core::sha256_hex("P") +
                                   R"(.png","created_at":"2024-05-02T08:00:00Z","filename":"p.png","id":"f1",)"
                                   R"("memo_id":"m1","mime_type":"image/png","original_name":"original-p.png"})");
  EXPECT_EQ(files[1]["asset"], nullptr);
  EXPECT_EQ(files[1]["missing"], true);
  EXPECT_FALSE(files[1].contains("dependencies"));
  EXPECT_EQ(files[2]["asset"], "assets/" + core::sha256_hex(drawing) + ".excalidraw");
  EXPECT_EQ(files[2]["dependencies"], json::array({dependency}));
  // A name that is not in stored form is listed under its stored form, and the texts follow it.
  EXPECT_EQ(files[3]["filename"], stored);
  EXPECT_EQ(files[3]["asset"], "assets/" + core::sha256_hex("Q") + ".png");
  EXPECT_EQ(d.body, "![p](p.png) [q](" + stored + ") (" + stored + ")");
  EXPECT_EQ(d.metadata["memo"]["source_text"], "see (" + stored + ")");
  EXPECT_EQ(d.metadata["memo"]["processed_text"], "");

  store.memo({.id = "m2", .content = "x"});
  store.file_row("f5", "m2", "x/y.png");
  EXPECT_EQ(project_memo_document(store.db(), "m2", true).error().full_text(), "Invalid attachment name");
}

}  // namespace
}  // namespace quillet::documents
