#include "documents/projection/carry_forward.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/write.h"
#include "core/sqlite.h"
#include "documents/store/paths.h"
#include "documents/projection/projection.h"
#include "documents/projection/test_documents.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

using nlohmann::json;
using core::json::write_compact;

Document carried_note(json metadata, std::string body = "B") {
  return test_support::test_document("note", std::move(metadata), std::move(body), "m1");
}

// Places an empty file at `area`/<relative path of the document> in the document store.
void place_store_file(std::string_view area, std::string_view kind, std::string_view id) {
  const std::filesystem::path path = document_store_dir() / std::string(area) / document_relative_path(kind, id);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "";
}

std::int64_t count_rows(core::Connection& db, const std::string& sql) {
  auto st = db.prepare(sql);
  return st->query_one([](const core::Statement& r) { return r.column_int64(0); }).value().value();
}

TEST(CarryForward, MergingKeepsWhatOnlyThePreviousVersionHeld) {
  struct Case {
    const char* name;
    json previous;
    json next;
    json merged;
  };
  const Case cases[] = {
      {"nested members", R"({"a":1,"b":{"x":1,"y":2}})"_json, R"({"b":{"x":5}})"_json,
       R"({"a":1,"b":{"x":5,"y":2}})"_json},
      {"arrays without ids", R"({"a":[1,2]})"_json, R"({"a":[3]})"_json, R"({"a":[3]})"_json},
      {"scalar against another type", R"({"a":1})"_json, R"({"a":"x"})"_json, R"({"a":"x"})"_json},
      {"plans matched by id", R"({"plans":[{"id":"p1","extra":1},{"id":"p2","extra":2}]})"_json,
       R"({"plans":[{"id":"p1"}]})"_json, R"({"plans":[{"id":"p1","extra":1}]})"_json},
      {"ids compare as JSON values", R"({"plans":[{"id":1,"extra":1}]})"_json, R"({"plans":[{"id":1.0}]})"_json,
       R"({"plans":[{"id":1.0}]})"_json},
      {"settings stamp", R"({"settings_modified_at":"t"})"_json, json::object(), R"({"settings_modified_at":"t"})"_json},
      // An attachment found again loses its "missing" mark; a drawing whose file is gone gets no dependencies.
      {"attachment found again",
       R"({"files":[{"id":"f1","filename":"a.png","asset":null,"missing":true,"note":"kept"}]})"_json,
       R"({"files":[{"id":"f1","filename":"a.png","asset":"assets/x.png"}]})"_json,
       R"({"files":[{"id":"f1","filename":"a.png","asset":"assets/x.png","note":"kept"}]})"_json},
      {"drawing gone", R"({"files":[{"id":"f1","asset":"assets/d.excalidraw","dependencies":["assets/i.png"]}]})"_json,
       R"({"files":[{"id":"f1","asset":null,"missing":true}]})"_json,
       R"({"files":[{"id":"f1","asset":null,"missing":true}]})"_json},
      {"chat of a run", R"({"assistantChatId":"c","memo":{"missing":1}})"_json, R"({"memo":{}})"_json,
       R"({"memo":{"missing":1}})"_json},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json next = c.next;
    carry_forward_metadata(c.previous, next);
    EXPECT_EQ(write_compact(next), write_compact(c.merged));
  }
}

TEST(CarryForward, NewLocalOrigins) {
  test_support::TestStore store;
  store.exec("CREATE TEMP TABLE IF NOT EXISTS document_routing_dirty(path TEXT PRIMARY KEY)");
  const auto origins = [&] { return count_rows(store.db(), "SELECT COUNT(*) FROM document_origins"); };
  const auto marks = [&] { return count_rows(store.db(), "SELECT COUNT(*) FROM document_routing_dirty"); };

  Document note = carried_note(json::object());
  ASSERT_TRUE(record_new_local_origin(store.db(), note).has_value());
  EXPECT_EQ(origins(), 1);
  EXPECT_EQ(marks(), 1);
  ASSERT_TRUE(record_new_local_origin(store.db(), note).has_value());
  EXPECT_EQ(origins(), 1);

  Document folder = note;
  folder.kind = "folder";
  folder.id = "g1";
  folder.body.clear();
  ASSERT_TRUE(record_new_local_origin(store.db(), folder).has_value());
  EXPECT_EQ(count_rows(store.db(), "SELECT COUNT(*) FROM document_origins WHERE document_path='folders/g1.json' "
                                   "AND origin_id='local'"),
            1);

  for (const char* kind : {"label", "run"}) {
    Document other = folder;
    other.kind = kind;
    ASSERT_TRUE(record_new_local_origin(store.db(), other).has_value());
  }
  for (const char* area : {"trash", "recovery"}) {
    Document waiting = note;
    waiting.id = std::string("in-") + area;
    place_store_file(area, "note", waiting.id);
    ASSERT_TRUE(record_new_local_origin(store.db(), waiting).has_value());
  }
  EXPECT_EQ(origins(), 2);
  EXPECT_EQ(marks(), 2);

  // A Trash that cannot be looked into decides nothing: here a link that points at itself.
  const std::filesystem::path loop = document_store_dir() / "trash" / document_relative_path("note", "looped");
  std::filesystem::create_symlink(loop, loop);
  Document looped = note;
  looped.id = "looped";
  EXPECT_FALSE(record_new_local_origin(store.db(), looped).has_value());
  EXPECT_EQ(origins(), 2);
}

// A previous note with every reference member, each element pointing at a target missing here.
json archived_references() {
  return R"({"placement":{"parent":"gone-folder","position":4},"tags":["t-gone","t-trash"],"categories":[],
    "links":[{"memo_b_id":"gone-memo","created_at":"c"},{"memo_b_id":"m2","created_at":"c"}],
    "selectionLinks":[{"selection_a_id":"s1","selection_b_id":"s-gone"},
                      {"selection_a_id":"s-gone","selection_b_id":"s-gone2"}]})"_json;
}

json projected_references() {
  return R"({"placement":{"parent":"group_root","position":0},"tags":["t-here"],"categories":[],
    "links":[],"selectionLinks":[]})"_json;
}

TEST(CarryForward, ArchivedReferencesMissingHereAreKept) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "B"});
  store.memo({.id = "m2", .content = "B"});
  store.exec("INSERT INTO memo_selections (id, memo_id, selected_text, created_at, updated_at) VALUES "
             "('s1', 'm1', 'x', 'c', 'u')");
  place_store_file("trash", "label", "t-trash");

  Document next = carried_note(projected_references());
  ASSERT_TRUE(keep_archived_references(store.db(), carried_note(archived_references()), next, true).has_value());
  EXPECT_EQ(write_compact(next.metadata["placement"]), R"({"parent":"gone-folder","position":4})");
  EXPECT_EQ(next.metadata["tags"], json::array({"t-gone", "t-here"}));
  EXPECT_EQ(write_compact(next.metadata["links"]), R"([{"created_at":"c","memo_b_id":"gone-memo"}])");
  EXPECT_EQ(write_compact(next.metadata["selectionLinks"]), R"([{"selection_a_id":"s1","selection_b_id":"s-gone"}])");

  // Applied again nothing is added twice.
  const json once = next.metadata;
  ASSERT_TRUE(keep_archived_references(store.db(), carried_note(archived_references()), next, true).has_value());
  EXPECT_EQ(write_compact(next.metadata), write_compact(once));

  // Without the structure flag, or with the folder in the Trash, the projected placement stays.
  Document unstructured = carried_note(projected_references());
  ASSERT_TRUE(keep_archived_references(store.db(), carried_note(archived_references()), unstructured, false));
  EXPECT_EQ(unstructured.metadata["placement"]["parent"], "group_root");
  place_store_file("trash", "folder", "gone-folder");
  Document trashed = carried_note(projected_references());
  ASSERT_TRUE(keep_archived_references(store.db(), carried_note(archived_references()), trashed, true));
  EXPECT_EQ(trashed.metadata["placement"]["parent"], "group_root");

  // A label that exists here is not re-added: the projection decides it.
  const std::string portable = portable_label_id(store.db(), "tag", 1).value();
  store.exec("INSERT INTO tags (id, name) VALUES (1, 'here')");
  json previous = archived_references();
  previous["tags"] = json::array({portable});
  Document labelled = carried_note(projected_references());
  ASSERT_TRUE(keep_archived_references(store.db(), carried_note(previous), labelled, true));
  EXPECT_EQ(labelled.metadata["tags"], json::array({"t-here"}));
}

TEST(CarryForward, ArchivedReferenceRefusals) {
  test_support::TestStore store;
  struct Case {
    const char* name;
    const char* pointer;  // member of the previous (or, with a "next" prefix, the new) metadata to replace
    json value;
    bool in_next;
    std::string error;
  };
  const Case cases[] = {
      {"no links", "/links", nullptr, false, "Missing links"},
      {"tags not an array", "/tags", "x", false, "Missing tags"},
      {"label not a string", "/tags", json::array({5}), false, "Invalid label reference"},
      {"new labels not an array", "/tags", "x", true, "Invalid labels"},
      {"link without memo", "/links", json::array({json::object()}), false, "Invalid link"},
      {"new links not an array", "/links", nullptr, true, "Invalid links"},
      {"selection link without ids", "/selectionLinks", json::array({json{{"selection_a_id", "a"}}}), false,
       "Invalid selection link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json previous = archived_references();
    json fresh = projected_references();
    json& target = c.in_next ? fresh : previous;
    if (c.value.is_null()) {
      target.erase(std::string(c.pointer).substr(1));
    } else {
      target[json::json_pointer(c.pointer)] = c.value;
    }
    Document next = carried_note(fresh);
    auto result = keep_archived_references(store.db(), carried_note(previous), next, true);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().full_text(), c.error);
  }
}

TEST(CarryForward, SettingsStamp) {
  const core::UtcInstant now = core::parse_rfc3339("2025-03-01T10:00:00Z").value();
  const json settings = R"({"memo":{"title":"T","source_text":"a"}})"_json;

  Document first = carried_note(settings);
  stamp_settings_modified_at(std::nullopt, first, now);
  EXPECT_EQ(first.metadata["settings_modified_at"], "2025-03-01T10:00:00+00:00");

  // Only the text changed: the carried stamp stays.
  Document previous = carried_note(settings);
  previous.metadata["settings_modified_at"] = "2025-02-01T00:00:00+00:00";
  Document text_only = previous;
  text_only.metadata["memo"]["source_text"] = "b";
  stamp_settings_modified_at(previous, text_only, now);
  EXPECT_EQ(text_only.metadata["settings_modified_at"], "2025-02-01T00:00:00+00:00");

  struct Case {
    const char* name;
    json previous_stamp;
    std::string stamp;
  };
  const Case cases[] = {
      {"previous stamp in the past", "2025-02-01T00:00:00Z", "2025-03-01T10:00:00+00:00"},
      {"previous stamp an hour ahead", "2025-03-01T11:00:00Z", "2025-03-01T11:00:00.001+00:00"},
      {"previous stamp just now", "2025-03-01T09:59:59.999Z", "2025-03-01T10:00:00+00:00"},
      {"previous stamp unreadable", "soon", "2025-03-01T10:00:00+00:00"},
      {"previous stamp not text", 5, "2025-03-01T10:00:00+00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document before = carried_note(settings);
    before.metadata["settings_modified_at"] = c.previous_stamp;
    Document retitled = before;
    retitled.metadata["memo"]["title"] = "U";
    stamp_settings_modified_at(before, retitled, now);
    EXPECT_EQ(retitled.metadata["settings_modified_at"], c.stamp);
  }
}

TEST(CarryForward, NoteTextLayersFlowBackIntoTheRow) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "B", .source_text = "S", .processed_text = "P"});
  const auto embeddings = [&] {
    return count_rows(store.db(), "SELECT COUNT(*) FROM memo_embedding_meta WHERE memo_id='m1'");
  };
  const auto row = [&] {
    auto st = store.db().prepare("SELECT content||'|'||source_text||'|'||IFNULL(processed_text,'NULL') FROM memos");
    return st->query_one([](const core::Statement& r) { return r.column_text(0); }).value().value();
  };
  store.exec("INSERT INTO memo_embedding_meta (memo_id, model_id, content_hash) VALUES ('m1', 'x', 'h')");

  auto applied = apply_note_text_layers(store.db(), carried_note(R"({"memo":{"source_text":"S","processed_text":"Q"}})"_json));
  ASSERT_TRUE(applied.has_value()) << applied.error().full_text();
  EXPECT_EQ(row(), "B|S|Q");
  EXPECT_EQ(embeddings(), 1);

  applied = apply_note_text_layers(store.db(), carried_note(R"({"memo":{"source_text":"C","processed_text":"Q"}})"_json, "C"));
  ASSERT_TRUE(applied.has_value()) << applied.error().full_text();
  EXPECT_EQ(row(), "C|C|Q");
  EXPECT_EQ(embeddings(), 0);

  // Equal in all three texts: no row changes.
  const std::int64_t changes = store.db().total_changes();
  ASSERT_TRUE(apply_note_text_layers(store.db(), carried_note(R"({"memo":{"source_text":"C","processed_text":"Q"}})"_json, "C")));
  EXPECT_EQ(store.db().total_changes(), changes);

  Document missing = carried_note(json::object());
  missing.id = "gone";
  EXPECT_FALSE(apply_note_text_layers(store.db(), missing).has_value());
}

}  // namespace
}  // namespace quillet::documents
