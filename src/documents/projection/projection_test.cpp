#include "documents/projection/projection.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "documents/assets/assets.h"
#include "documents/codec/checksum_encoding.h"
#include "core/files.h"
#include "core/time.h"
#include "documents/store/paths.h"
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
            R"("notifications":[],"placement":{"parent":"group_root","position":0},"plans":[],"selectionLinks":[],)"
            R"("selections":[],"tags":[]})");

  // With its checksum, and the same twice over.
  const Document a = *project_memo_document(store.db(), "m1", true).value();
  const Document b = *project_memo_document(store.db(), "m1", true).value();
  EXPECT_EQ(a.checksum, compute_document_checksum(a).value());
  EXPECT_EQ(a.checksum, b.checksum);
  EXPECT_EQ(project_document(store.db(), "note", "m1", true).value()->checksum, a.checksum);
  for (const char* kind : {"Note", "label", "report", ""}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(project_document(store.db(), kind, "m1", true).error().full_text(), "Unknown document projection");
  }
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

TEST(MemoProjection, InlineMediaConfigurationAndNotifications) {
  test_support::TestStore store;
  const std::string png = core::base64_encode("PNG");
  store.memo({.id = "m1",
              .content = "![c](data:image/png;base64," + png + ")",
              .source_text = "![c](data:image/png;base64," + png + ")"});
  store.exec(R"(UPDATE memos SET config_json='{"useStyle":true,"style":"formal","other":1,"sourceType":"Recording"}')");
  const std::string now = core::format_rfc3339(core::utc_now());
  store.exec("INSERT INTO panel_notifications (id, memo_id, plan_id, created_at) VALUES ('x', 'm1', 'p1', '" + now +
             "'), ('memo-panel:m1', 'm1', NULL, '" + now + "')");

  auto projected = project_memo_document(store.db(), "m1", false);
  ASSERT_TRUE(projected.has_value()) << projected.error().full_text();
  const Document& d = **projected;
  const std::string image = "embedded-" + core::sha256_hex("m1:" + core::sha256_hex("PNG")) + ".png";
  EXPECT_EQ(d.body, "![c](" + image + ")");
  EXPECT_EQ(d.metadata["memo"]["source_text"], "![c](" + image + ")");
  // The attachment made from the text is already listed.
  ASSERT_EQ(d.metadata["files"].size(), 1u);
  EXPECT_EQ(d.metadata["files"][0]["filename"], image);
  EXPECT_EQ(d.metadata["files"][0]["asset"], "assets/" + core::sha256_hex("PNG") + ".png");
  EXPECT_EQ(d.metadata["memo"]["config_json"], R"({"style":"formal","useStyle":true})");
  ASSERT_EQ(d.metadata["notifications"].size(), 1u);
  EXPECT_EQ(d.metadata["notifications"][0]["id"], R"(reminder-panel:["p1",""])");

  store.exec("UPDATE memos SET config_json=''");
  EXPECT_EQ(project_memo_document(store.db(), "m1", false).value()->metadata["memo"]["config_json"], "{}");
  store.exec("UPDATE memos SET config_json='[1]'");
  EXPECT_EQ(project_memo_document(store.db(), "m1", false).error().full_text(), "Invalid processing configuration");
  store.exec("UPDATE memos SET config_json='{'");
  EXPECT_FALSE(project_memo_document(store.db(), "m1", false).has_value());
}


// A note of the library naming `filename` with `asset`: as publication left it, with its checksum, or with
// `checksum` instead (none when empty).
void publish_note_naming(const std::string& memo_id, const std::string& filename, const std::string& asset,
                         const std::optional<std::string>& checksum = std::nullopt) {
  Document note = make_document("note", memo_id, json{{"files", {{{"filename", filename}, {"asset", asset}}}}}, "x")
                      .value();
  note.checksum = checksum ? *checksum : compute_document_checksum(note).value();
  const std::filesystem::path path = document_store_dir() / "library" / document_relative_path("note", memo_id);
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(core::write_file_atomically(path, encode_document(note, !note.checksum.empty()).value()).has_value());
}

TEST(MemoProjection, MissingAttachmentsComeBackFromThePublishedCopy) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "x"});
  store.file_row("f1", "m1", "gone.png");
  store.file_row("f2", "m1", "lost.png");
  const std::string asset = store_asset_bytes("PIXELS", "png").value();
  publish_note_naming("m1", "gone.png", asset);

  auto projected = project_memo_document(store.db(), "m1", false);
  ASSERT_TRUE(projected.has_value()) << projected.error().full_text();
  const json& files = (*projected)->metadata["files"];
  EXPECT_EQ(files[0]["asset"], asset);
  EXPECT_FALSE(files[0].contains("missing"));
  EXPECT_EQ(core::read_regular_file(memo_files_root() / "gone.png").value(), "PIXELS");
  EXPECT_EQ(files[1]["asset"], nullptr);
  EXPECT_EQ(files[1]["missing"], true);

  // A copy without a checksum was edited outside the app and is taken over; its assets serve as well.
  std::filesystem::remove(memo_files_root() / "gone.png");
  publish_note_naming("m1", "gone.png", asset, "");
  projected = project_memo_document(store.db(), "m1", false);
  ASSERT_TRUE(projected.has_value()) << projected.error().full_text();
  EXPECT_EQ((*projected)->metadata["files"][0]["asset"], asset);

  // A copy whose checksum no longer matches its content is not trusted: the projection ends.
  std::filesystem::remove(memo_files_root() / "gone.png");
  publish_note_naming("m1", "gone.png", asset, std::string(64, '0'));
  EXPECT_EQ(project_memo_document(store.db(), "m1", false).error().full_text(),
            "Document is incomplete or modified outside the app; import it explicitly");
  EXPECT_FALSE(std::filesystem::exists(memo_files_root() / "gone.png"));

  // A published copy that fails to load ends the projection.
  std::ofstream(document_store_dir() / "library" / document_relative_path("note", "m1")) << "not a document";
  EXPECT_FALSE(project_memo_document(store.db(), "m1", false).has_value());

  // So does a library that cannot be looked into (here its notes folder is a link to itself).
  const std::filesystem::path notes = document_store_dir() / "library" / "notes";
  std::filesystem::remove_all(notes);
  std::filesystem::create_symlink(notes, notes);
  EXPECT_FALSE(project_memo_document(store.db(), "m1", false).has_value());
}

TEST(MemoProjection, ReviewedDocumentGivesTheAssets) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "x"});
  store.file_row("f1", "m1", "a.png");
  store.file_row("f2", "m1", "b.png");
  const Document reviewed =
      make_document("note", "m1",
                    json::parse(R"({"files":[{"id":"f1","filename":"a.png","asset":"assets/r.png"},)"
                                R"({"id":"f2","filename":"b.png"}]})"),
                    "x")
          .value();
  auto projected = project_memo_document(store.db(), "m1", false, &reviewed);
  ASSERT_TRUE(projected.has_value()) << projected.error().full_text();
  const json& files = (*projected)->metadata["files"];
  EXPECT_EQ(files[0]["asset"], "assets/r.png");
  EXPECT_FALSE(files[0].contains("missing"));
  EXPECT_EQ(files[1]["asset"], nullptr);
  EXPECT_EQ(files[1]["missing"], true);

  store.file_row("f3", "m1", "c.png");
  EXPECT_EQ(project_memo_document(store.db(), "m1", false, &reviewed).error().full_text(),
            "Reviewed attachment projection changed");
}

TEST(ItemProjection, Folders) {
  test_support::TestStore store;
  store.exec(R"(INSERT INTO memo_groups (id, name, show_as_single, content, created_at, updated_at) VALUES
    ('g1', 'One', 1, '["memo_x","group_g2"]', 'c1', 'u1'), ('g2', NULL, 0, '[]', 'c2', 'u2'))");
  EXPECT_EQ(project_document(store.db(), "folder", "group_root", true).value(), std::nullopt);
  EXPECT_EQ(project_document(store.db(), "folder", "gone", true).value(), std::nullopt);

  const Document g1 = *project_document(store.db(), "folder", "g1", false).value();
  EXPECT_EQ(g1.kind, "folder");
  EXPECT_EQ(g1.body, "");
  EXPECT_EQ(g1.checksum, "");
  EXPECT_EQ(write_compact(g1.metadata), R"({"created_at":"c1","name":"One","placement":{"parent":"group_root",)"
                                        R"("position":0},"show_as_single":1,"updated_at":"u1"})");
  store.exec("UPDATE memo_groups SET id='group_g2' WHERE id='g2'");
  const Document nested = *project_document(store.db(), "folder", "group_g2", true).value();
  EXPECT_EQ(write_compact(nested.metadata["placement"]), R"({"parent":"g1","position":1})");
  EXPECT_EQ(nested.metadata["name"], nullptr);
  EXPECT_EQ(nested.checksum, compute_document_checksum(nested).value());
}

TEST(ItemProjection, Labels) {
  test_support::TestStore store;
  store.exec("INSERT INTO tags (id, name, color) VALUES (12, 'work', '#fff'), (7, 'seven', NULL); "
             "INSERT INTO categories (id, name, color) VALUES (7, 'cat', 'red')");
  const Document tag = *project_document(store.db(), "tag", "12", false).value();
  EXPECT_EQ(tag.kind, "label");
  EXPECT_EQ(tag.id, portable_label_id(store.db(), "tag", 12).value());
  EXPECT_EQ(write_compact(tag.metadata), R"({"color":"#fff","kind":"tag","name":"work"})");
  EXPECT_EQ(project_document(store.db(), "tag", "+12", false).value()->id, tag.id);

  const Document tag7 = *project_document(store.db(), "tag", "7", false).value();
  const Document category7 = *project_document(store.db(), "category", "7", false).value();
  EXPECT_NE(tag7.id, category7.id);
  EXPECT_EQ(category7.metadata["kind"], "category");
  EXPECT_EQ(tag7.metadata["color"], nullptr);
  EXPECT_EQ(project_document(store.db(), "tag", "99", false).value(), std::nullopt);
  EXPECT_EQ(project_document(store.db(), "tag", "-1", false).value(), std::nullopt);
  for (const char* id : {"1 2", "+", "-", "", "+-1", "9223372036854775808", "12a"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(project_document(store.db(), "tag", id, false).has_value());
  }
  store.exec("UPDATE tags SET color=x'00' WHERE id=12");
  EXPECT_EQ(project_document(store.db(), "tag", "12", false).error().full_text(),
            "Unexpected binary document metadata");
}

TEST(ItemProjection, Runs) {
  test_support::TestStore store;
  const auto add_run = [&](const std::string& id, const std::string& status, const std::string& context) {
    store.exec("INSERT INTO agent_reports (id, session_id, status, created_at, updated_at, context_json, messages) "
               "VALUES ('" + id + "', 's', '" + status + "', 'c', 'u', " + context + ", 'raw [')");
  };
  add_run("active", "active", "NULL");
  add_run("plain", "completed", "NULL");
  add_run("number", "failed", "5");
  add_run("array", "completed", "'[1]'");
  add_run("broken", "completed", "'{'");
  add_run("text", "completed", R"('{"final_answer":"done","assistant_chat_id":"c1","memo_refs":["m"]}')");
  add_run("object", "completed", R"('{"final_answer":{"a":[1]},"assistant_chat_id":5}')");
  add_run("boolean", "completed", R"('{"final_answer":true}')");

  EXPECT_EQ(project_document(store.db(), "run", "active", false).value(), std::nullopt);
  EXPECT_TRUE(agent_report_exists(store.db(), "active").value());
  EXPECT_EQ(project_document(store.db(), "run", "gone", false).value(), std::nullopt);
  EXPECT_FALSE(agent_report_exists(store.db(), "gone").value());
  EXPECT_FALSE(project_document(store.db(), "run", "broken", false).has_value());

  for (const char* id : {"plain", "number", "array"}) {
    SCOPED_TRACE(id);
    const Document run = *project_document(store.db(), "run", id, false).value();
    EXPECT_EQ(run.body, "");
    EXPECT_EQ(run.metadata["finalAnswer"], nullptr);
    EXPECT_EQ(run.metadata["memoRefs"], nullptr);
    EXPECT_FALSE(run.metadata.contains("assistantChatId"));
    EXPECT_FALSE(run.metadata.contains("context_json"));
    EXPECT_EQ(run.metadata["messages"], "raw [");
  }
  const Document text = *project_document(store.db(), "run", "text", true).value();
  EXPECT_EQ(text.body, "done");
  EXPECT_EQ(write_compact(text.metadata),
            R"({"assistantChatId":"c1","created_at":"c","error_message":null,"finalAnswer":"done","id":"text",)"
            R"("instance_date":null,"memoRefs":["m"],"memo_id":null,"messages":"raw [","plan_id":null,)"
            R"("status":"completed","updated_at":"u","user_request":null})");
  EXPECT_EQ(text.checksum, compute_document_checksum(text).value());
  const Document object = *project_document(store.db(), "run", "object", false).value();
  EXPECT_EQ(object.body, "{\n  \"a\": [\n    1\n  ]\n}");
  EXPECT_FALSE(object.metadata.contains("assistantChatId"));
  EXPECT_EQ(project_document(store.db(), "run", "boolean", false).value()->body, "true");
}

}  // namespace
}  // namespace quillet::documents
