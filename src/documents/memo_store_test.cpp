#include "documents/memo_store.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/files.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "documents/assets/assets.h"
#include "documents/store/files.h"
#include "documents/projection/projection.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using core::json::write_compact;

// The 18 memo fields of a memo document.
json memo_fields(const std::string& id, const std::string& title = "Title") {
  return {{"id", id},
          {"title", title},
          {"created_at", "2024-01-01T00:00:00Z"},
          {"is_fast_record", 0},
          {"source_text", "source"},
          {"processed_text", ""},
          {"last_text_layer", "source"},
          {"source_type", "voice"},
          {"is_pinned", 1},
          {"custom_action_text", ""},
          {"config_json", "{}"},
          {"memo_completed_at", "2024-01-01T00:05:00Z"},
          {"audio_duration_seconds", 1.5},
          {"transcription_duration_ms", 20},
          {"llm_duration_ms", nullptr},
          {"last_edited_at", "2024-01-02T00:00:00Z"},
          {"external_memo", nullptr},
          {"voice_source_memo_id", nullptr}};
}

Document note(const std::string& id, json metadata, std::string body) {
  Document document;
  document.kind = "note";
  document.id = id;
  document.metadata = std::move(metadata);
  document.body = std::move(body);
  return document;
}

class MemoStore : public ::testing::Test {
 protected:
  void SetUp() override {
    photo_asset_ = store_asset_bytes("photo bytes", "png").value();
    store_.exec(
        "INSERT INTO tags (id, name) VALUES (7, 'work');"
        "INSERT INTO document_label_ids (kind, local_id, portable_id) VALUES ('tag', 7, 'tag-work');"
        "INSERT INTO categories (id, name) VALUES (3, 'ideas');"
        "INSERT INTO document_label_ids (kind, local_id, portable_id) VALUES ('category', 3, 'cat-ideas');");
  }

  // A memo document as the projection writes it: two selections, a plan on the first with alerts, recurrence and a
  // completion, a plan on no selection, labels (one unknown) and two attachments, one of them missing.
  json metadata() const {
    json m = json::parse(R"json({
      "selections": [
        {"id": "s1", "memo_id": "m1", "selected_text": "one", "created_at": "2024-01-01T00:00:00Z",
         "updated_at": "2024-01-01T00:00:00Z"},
        {"id": "s2", "memo_id": "m1", "selected_text": "two", "created_at": "2024-01-01T00:00:00Z",
         "updated_at": "2024-01-01T00:00:00Z"}],
      "plans": [
        {"id": "p1", "owner_memo_id": "m1", "selection_id": "s1", "kind": "reminder",
         "due_date": "2024-02-01T09:00:00Z", "custom_action_text": "", "created_at": "2024-01-01T00:00:00Z",
         "updated_at": "2024-01-01T00:00:00Z", "alerts": [{"minutes_before": -10}, {"minutes_before": 15}],
         "recurrence": {"recurrence_type": "weekly", "interval_value": 2, "custom_unit": null, "end_date": null,
                        "max_occurrences": 4},
         "completions": [{"instance_date": "2024-02-01", "completed_at": "2024-02-01T10:00:00Z"}]},
        {"id": "p2", "owner_memo_id": "m1", "selection_id": null, "kind": "agent", "due_date": null,
         "custom_action_text": "run", "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-01T00:00:00Z",
         "alerts": [], "recurrence": null, "completions": []}],
      "tags": ["tag-work", "tag-unknown"],
      "categories": ["cat-ideas"],
      "files": [
        {"id": "f1", "memo_id": "m1", "filename": "photo.png", "original_name": "Photo.png",
         "mime_type": "image/png", "created_at": "2024-01-01T00:00:00Z"},
        {"id": "f2", "memo_id": "m1", "filename": "gone.txt", "original_name": "gone.txt",
         "mime_type": "text/plain", "created_at": "2024-01-01T00:00:00Z", "asset": null, "missing": true}],
      "placement": {"parent": "group_root", "position": 0}
    })json");
    m["memo"] = memo_fields("m1");
    m["files"][0]["asset"] = photo_asset_;
    return m;
  }

  core::Result<void> store(const json& m, const std::string& body = "Body ![](photo.png)", bool verify = true) {
    return store_memo_document(store_.db(), note("m1", m, body), verify);
  }

  std::int64_t count(const std::string& sql) {
    auto st = store_.db().prepare(sql);
    return st->query_one([](const core::Statement& r) { return r.column_int64(0); }).value().value();
  }

  json projected(const std::string& id) {
    auto document = project_memo_document(store_.db(), id, false);
    EXPECT_TRUE(document.has_value()) << document.error().full_text();
    return document.has_value() && document->has_value() ? (*document)->metadata : json();
  }

  test_support::TestStore store_;
  std::string photo_asset_;
};

TEST_F(MemoStore, WritesEveryRowThatTheDocumentLists) {
  const json m = metadata();
  auto stored = store(m);
  ASSERT_TRUE(stored.has_value()) << stored.error().full_text();

  // Read back through the projection, the memo is the document again (the unknown tag aside).
  const json back = projected("m1");
  EXPECT_EQ(write_compact(back["memo"]), write_compact(m["memo"]));
  EXPECT_EQ(write_compact(back["selections"]), write_compact(m["selections"]));
  EXPECT_EQ(write_compact(back["plans"]), write_compact(m["plans"]));
  EXPECT_EQ(write_compact(back["tags"]), R"(["tag-work"])");
  EXPECT_EQ(write_compact(back["categories"]), R"(["cat-ideas"])");
  EXPECT_EQ(write_compact(back["files"]), write_compact(m["files"]));
  EXPECT_EQ(count("SELECT COUNT(*) FROM memos WHERE id='m1' AND content='Body ![](photo.png)'"), 1);

  // The attachment file was restored from the asset library; the missing one has no file.
  EXPECT_EQ(core::read_regular_file(memo_files_root() / "photo.png").value(), "photo bytes");
  EXPECT_FALSE(fs::exists(memo_files_root() / "gone.txt"));
}

TEST_F(MemoStore, TheDocumentReplacesWhatIsStored) {
  ASSERT_TRUE(store(metadata()).has_value());
  store_.exec("INSERT INTO memo_embedding_meta (memo_id, model_id, content_hash) VALUES ('m1', 'model', 'h')");

  // The same title and text keep the embeddings.
  ASSERT_TRUE(store(metadata()).has_value());
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_embedding_meta WHERE memo_id='m1'"), 1);

  // Without s2 and p2, with other alerts and no recurrence or completions on p1, one tag less and one file less.
  json m = metadata();
  m["selections"].erase(1);
  m["plans"].erase(1);
  m["plans"][0]["alerts"] = json::array({{{"minutes_before", 60}}});
  m["plans"][0]["recurrence"] = nullptr;
  m["plans"][0]["completions"] = json::array();
  m["tags"] = json::array();
  m["files"].erase(1);
  ASSERT_TRUE(store(m, "Other ![](photo.png)").has_value());

  const json back = projected("m1");
  EXPECT_EQ(write_compact(back["selections"]), write_compact(m["selections"]));
  EXPECT_EQ(write_compact(back["plans"]), write_compact(m["plans"]));
  EXPECT_EQ(write_compact(back["tags"]), "[]");
  EXPECT_EQ(write_compact(back["files"]), write_compact(m["files"]));
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_plan_alerts"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_plan_recurrence"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_plan_completions"), 0);
  // A changed text drops the embeddings.
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_embedding_meta WHERE memo_id='m1'"), 0);

  // Columns the document does not carry keep their stored values.
  store_.exec("UPDATE memos SET is_viewed=1 WHERE id='m1'");
  ASSERT_TRUE(store(m, "Other ![](photo.png)").has_value());
  EXPECT_EQ(count("SELECT is_viewed FROM memos WHERE id='m1'"), 1);
}

TEST_F(MemoStore, Refusals) {
  store_.memo({.id = "other", .content = ""});
  store_.exec(
      "INSERT INTO memo_selections (id, memo_id, created_at, updated_at) VALUES ('theirs', 'other', 'x', 'x');"
      "INSERT INTO memo_plans (id, owner_memo_id, kind, created_at, updated_at) VALUES "
      "('their-plan', 'other', 'agent', 'x', 'x');");
  store_.file_row("their-file", "other", "their.png");
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"metadata not an object", [](json& m) { m = json::array(); }, "Mismatched memo ID"},
      {"memo not an object", [](json& m) { m["memo"] = "m1"; }, "Mismatched memo ID"},
      {"memo of another id", [](json& m) { m["memo"]["id"] = "m2"; }, "Mismatched memo ID"},
      {"a missing memo field", [](json& m) { m["memo"].erase("voice_source_memo_id"); },
       "Missing memo field: voice_source_memo_id"},
      {"the first missing field is named", [](json& m) {
         m["memo"].erase("llm_duration_ms");
         m["memo"].erase("title");
       },
       "Missing memo field: title"},
      {"configuration not text", [](json& m) { m["memo"]["config_json"] = nullptr; },
       "Invalid processing configuration"},
      {"a structured memo value", [](json& m) { m["memo"]["external_memo"] = json::object(); },
       "Unexpected structured value in external_memo"},
      {"no selections", [](json& m) { m.erase("selections"); }, "Missing selections"},
      {"plans not an array", [](json& m) { m["plans"] = json::object(); }, "Missing plans"},
      {"selection of another memo", [](json& m) { m["selections"][1]["memo_id"] = "other"; },
       "Selection has another owner"},
      {"selection without id", [](json& m) { m["selections"][1].erase("id"); }, "Invalid selection"},
      {"selection id owned elsewhere", [](json& m) { m["selections"][1]["id"] = "theirs"; },
       "Document contains an identity owned by another memo"},
      {"plan of another memo", [](json& m) { m["plans"][1]["owner_memo_id"] = nullptr; }, "Plan has another owner"},
      {"plan without id", [](json& m) { m["plans"][1]["id"] = 2; }, "Invalid plan ID"},
      {"plan id owned elsewhere", [](json& m) { m["plans"][1]["id"] = "their-plan"; },
       "Document contains an identity owned by another memo"},
      {"plan on a selection of another memo", [](json& m) { m["plans"][1]["selection_id"] = "theirs"; },
       "Plan refers to a selection outside its memo"},
      {"fractional alert", [](json& m) { m["plans"][0]["alerts"][0]["minutes_before"] = 15.5; }, "Invalid alert"},
      {"alert as text", [](json& m) { m["plans"][0]["alerts"][0]["minutes_before"] = "15"; }, "Invalid alert"},
      {"alerts missing", [](json& m) { m["plans"][1].erase("alerts"); }, "Missing alerts"},
      {"recurrence not an object", [](json& m) { m["plans"][0]["recurrence"] = "weekly"; },
       "Expected document object"},
      {"completion not an object", [](json& m) { m["plans"][0]["completions"][0] = 1; }, "Expected document object"},
      {"label not text", [](json& m) { m["categories"].push_back(3); }, "Invalid label"},
      {"tags missing", [](json& m) { m.erase("tags"); }, "Missing tags"},
      {"attachment of another memo", [](json& m) { m["files"][0]["memo_id"] = "other"; },
       "Attachment has another owner"},
      {"attachment without name", [](json& m) { m["files"][0]["filename"] = nullptr; }, "Invalid attachment"},
      {"attachment name not in stored form", [](json& m) { m["files"][0]["filename"] = "CON.png"; },
       "Invalid attachment name"},
      {"attachment id owned elsewhere", [](json& m) { m["files"][0]["id"] = "their-file"; },
       "Document contains an identity owned by another memo"},
      {"attachment without asset", [](json& m) { m["files"][1].erase("missing"); }, "Missing attachment reference"},
      {"asset not text", [](json& m) { m["files"][0]["asset"] = 5; }, "Missing asset"},
      {"asset not in the library", [](json& m) { m["files"][0]["asset"] = "assets/" + std::string(64, 'a') + ".png"; },
       "No such file or directory (os error 2)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    json m = metadata();
    k.change(m);
    auto tx = core::Transaction::begin(store_.db());
    ASSERT_TRUE(tx.has_value());
    auto stored = store(m);
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error().full_text(), k.message);
  }
  // Every refusal ran inside a transaction that was dropped: nothing of m1 is left.
  EXPECT_EQ(count("SELECT COUNT(*) FROM memos WHERE id='m1'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_selections WHERE memo_id='m1'"), 0);
}

TEST_F(MemoStore, AttachmentFilesAreRestoredOnlyWhenAsked) {
  // Another content under the attachment's name is replaced by the asset's bytes.
  store_.attachment("photo.png", "stale");
  ASSERT_TRUE(store(metadata()).has_value());
  EXPECT_EQ(core::read_regular_file(memo_files_root() / "photo.png").value(), "photo bytes");

  // Without verification the files are left alone and the asset is not looked at.
  store_.attachment("photo.png", "stale");
  json m = metadata();
  m["files"][0]["asset"] = 5;
  auto stored = store(m, "Body", false);
  ASSERT_TRUE(stored.has_value()) << stored.error().full_text();
  EXPECT_EQ(core::read_regular_file(memo_files_root() / "photo.png").value(), "stale");

  // A library file that no longer holds its bytes is refused.
  ASSERT_TRUE(core::write_file_atomically(resolve_asset_path(photo_asset_).value(), "tampered").has_value());
  stored = store(metadata());
  ASSERT_FALSE(stored.has_value());
  EXPECT_EQ(stored.error().full_text(), "Attachment integrity check failed");
}

TEST_F(MemoStore, AFileNameSharedWithAnotherMemo) {
  store_.memo({.id = "other", .content = "![](shared.png)"});
  store_.file_row("f0", "other", "shared.png");
  store_.attachment("shared.png", "S");
  const std::string shared_asset = "assets/" + core::sha256_hex("S") + ".png";
  const auto with_shared = [&](const json& asset) {
    json m = metadata();
    m["files"] = json::array({{{"id", "f0"},
                               {"memo_id", "m1"},
                               {"filename", "shared.png"},
                               {"original_name", "shared.png"},
                               {"mime_type", "image/png"},
                               {"created_at", "2024-01-01T00:00:00Z"},
                               {"asset", asset}}});
    return m;
  };

  // The entry keeps the file as it is, and gets an id of its own since f0 is the other memo's row.
  auto stored = store(with_shared(shared_asset));
  ASSERT_TRUE(stored.has_value()) << stored.error().full_text();
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_files WHERE id='f0' AND memo_id='other'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_files WHERE id='" + core::sha256_hex("m1:shared.png") +
                  "' AND memo_id='m1' AND filename='shared.png'"),
            1);

  // An entry that remembers other bytes cannot replace the other memo's file.
  stored = store(with_shared(photo_asset_));
  ASSERT_FALSE(stored.has_value());
  EXPECT_EQ(stored.error().full_text(), "Shared attachment changed; restore its other version separately");
  EXPECT_EQ(core::read_regular_file(memo_files_root() / "shared.png").value(), "S");
}

}  // namespace
}  // namespace quillet::documents
