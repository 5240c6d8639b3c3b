// One memo through the whole life the store gives it: edited, its earlier text kept as a previous version, moved to
// the Trash, restored through the document import, its older copy purged, replaced by a copy imported from a file,
// trashed again and purged for good. Every step checks the library document, the Trash copy, the editor's drafts
// and the deletion intents.
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/text.h"
#include "documents/archive/purge.h"
#include "documents/archive/restore.h"
#include "documents/archive/test_archive.h"
#include "documents/archive/trash.h"
#include "documents/codec/verified_loading.h"
#include "documents/editor_recovery/drafts.h"
#include "documents/import/import.h"
#include "documents/import/import_fixture.h"
#include "documents/previous/previous_versions.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"
#include "documents/store/store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLifecycleDraft = "00000000-0000-4000-8000-0000000000d1";

// The metadata of memo m1 as the projection writes it, with `text` as its source text.
nlohmann::json lifecycle_metadata(const std::string& text) {
  return {{"memo",
           {{"id", "m1"}, {"title", "Groceries"}, {"created_at", "2024-05-01T10:00:00Z"}, {"is_fast_record", 0},
            {"source_text", text}, {"processed_text", ""}, {"last_text_layer", "source"}, {"source_type", "voice"},
            {"is_pinned", 0}, {"custom_action_text", ""}, {"config_json", "{}"}, {"memo_completed_at", nullptr},
            {"audio_duration_seconds", nullptr}, {"transcription_duration_ms", nullptr}, {"llm_duration_ms", nullptr},
            {"last_edited_at", "2024-05-01T10:00:00Z"}, {"external_memo", nullptr},
            {"voice_source_memo_id", nullptr}}},
          {"selections", nlohmann::json::array()},
          {"plans", nlohmann::json::array()},
          {"tags", nlohmann::json::array()},
          {"categories", nlohmann::json::array()},
          {"files", nlohmann::json::array()},
          {"links", nlohmann::json::array()},
          {"selectionLinks", nlohmann::json::array()},
          {"placement", {{"parent", "group_root"}, {"position", 0}}}};
}

class MemoLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(open_document_store().has_value());
    services_.project = [this](core::Connection&, std::string_view kind,
                               std::string_view id) -> core::Result<std::optional<Document>> {
      if (kind != "note" || id != "m1" || !body_) return std::nullopt;
      Document note;
      note.kind = "note";
      note.id = "m1";
      note.body = *body_;
      note.metadata = lifecycle_metadata(*body_);
      return note;
    };
  }

  // The memo's text as the database holds it (none: the memo is deleted), published into the store.
  void publish_memo(std::optional<std::string> body) {
    body_ = std::move(body);
    if (body_) {
      store_.exec("INSERT INTO memos (id, content, title, created_at) VALUES ('m1', '', 'Groceries', "
                  "'2024-05-01T10:00:00Z') ON CONFLICT DO NOTHING");
    } else {
      store_.exec("DELETE FROM memos WHERE id='m1'");
    }
    store_.exec("INSERT INTO document_dirty VALUES('note','m1') ON CONFLICT DO NOTHING");
    auto published = store_.with(
        [this](core::Connection& c) { return publish_dirty_documents(c, {}, std::nullopt, services_); });
    ASSERT_TRUE(published.has_value()) << published.error().full_text();
  }

  std::optional<std::string> library_body() {
    auto live = load_document_file(root_ / "library/notes/m1.md");
    return live ? std::optional<std::string>(live->body) : std::nullopt;
  }
  std::vector<std::string> trash_paths() {
    auto listed = list_trash_documents(root_);
    EXPECT_TRUE(listed.has_value()) << listed.error().full_text();
    std::vector<std::string> paths;
    for (const TrashItem& item : *listed) paths.push_back(item.path);
    return paths;
  }
  std::vector<std::string> previous_paths() {
    auto listed = list_previous_versions(root_);
    EXPECT_TRUE(listed.has_value()) << listed.error().full_text();
    std::vector<std::string> paths;
    for (const PreviousVersionEntry& entry : *listed) paths.push_back(entry.path);
    return paths;
  }
  bool draft_exists() {
    return fs::exists(root_ / *recovery_draft_relative_path(root_, "m1", kLifecycleDraft));
  }
  std::optional<Intent> intent() {
    auto queue = load_deletion_intents(root_);
    EXPECT_TRUE(queue.has_value());
    const auto found = queue->intents.find("notes/m1.md");
    return found == queue->intents.end() ? std::nullopt : std::optional<Intent>(found->second);
  }
  std::string checksum_at(const std::string& path) { return load_document_file(root_ / path)->checksum; }

  // A call on the fixture's database connection.
  template <class F>
  auto on_db(F&& fn) {
    return store_.with(std::forward<F>(fn));
  }
  // The memo's text as the database holds it, "<none>" without the memo.
  std::string memo_text() { return store_.column("SELECT content FROM memos WHERE id='m1'"); }

  test_support::ImportStore store_;
  const fs::path root_ = document_store_dir();
  PublicationServices services_;
  std::optional<std::string> body_;
};

TEST_F(MemoLifecycle, EditArchiveTrashRestoreAndPurge) {
  // Edited: the library holds the memo; the editor keeps unsaved text as a draft.
  publish_memo("Milk\n");
  EXPECT_EQ(library_body(), "Milk\n");
  RecoveryWrite draft{kLifecycleDraft, "m1", "source", "doc:x", "Groceries", "Milk, eggs", std::nullopt,
                      std::nullopt};
  auto retained = on_db([&](core::Connection& c) { return retain_recovery_draft(c, root_, draft); });
  ASSERT_TRUE(retained.has_value()) << retained.error().full_text();
  EXPECT_TRUE(trash_paths().empty());
  EXPECT_FALSE(intent().has_value());

  // Edited again: the earlier text becomes the previous version.
  publish_memo("Milk\nEggs\n");
  EXPECT_EQ(library_body(), "Milk\nEggs\n");
  EXPECT_EQ(previous_paths(), std::vector<std::string>{"recovery/notes/m1.md"});
  EXPECT_EQ(load_document_file(root_ / "recovery/notes/m1.md")->body, "Milk\n");
  EXPECT_EQ(on_db([&](core::Connection& c) { return list_recovery_drafts(c, root_, "m1"); })->size(), 1u);

  // Deleted: to the Trash with a deletion intent; the draft stays with its memo's copies.
  publish_memo(std::nullopt);
  EXPECT_FALSE(library_body().has_value());
  EXPECT_EQ(trash_paths(), std::vector<std::string>{"notes/m1.md"});
  EXPECT_TRUE(previous_paths().empty());  // no live document to compare with
  EXPECT_TRUE(draft_exists());
  ASSERT_TRUE(intent().has_value());
  EXPECT_FALSE(intent()->purged.has_value());

  // Restored through the import: back in the library and in the database, out of the Trash, the intent withdrawn.
  RestoreServices restore{[this](const Document& document) -> core::Result<void> {
                            QUILLET_TRY(import_restored_document(store_.database(), document));
                            body_ = document.body;
                            return {};
                          },
                          []() -> core::Result<void> { return {}; }};
  auto restored = restore_trash_document(root_, "notes/m1.md", restore);
  ASSERT_TRUE(restored.has_value()) << restored.error().full_text();
  EXPECT_EQ(library_body(), "Milk\nEggs\n");
  EXPECT_EQ(memo_text(), "Milk\nEggs\n");
  EXPECT_TRUE(trash_paths().empty());
  EXPECT_FALSE(intent().has_value());
  EXPECT_EQ(on_db([&](core::Connection& c) { return list_recovery_drafts(c, root_, "m1"); })->size(), 1u);

  // The older copy of the live memo purged: only that file goes.
  const std::string older = checksum_at("recovery/notes/m1.md");
  auto purged = on_db([&](core::Connection& c) {
    return purge_archived_items(c, root_, {{"recovery/notes/m1.md", older}});
  });
  ASSERT_TRUE(purged.has_value()) << purged.error().full_text();
  EXPECT_FALSE(fs::exists(root_ / "recovery/notes/m1.md"));
  EXPECT_EQ(library_body(), "Milk\nEggs\n");
  EXPECT_TRUE(draft_exists());
  EXPECT_FALSE(intent().has_value());

  // Imported over from a file: the file's copy becomes the live memo, the replaced one its previous version.
  const fs::path outside = root_.parent_path() / "m1-from-backup.md";
  {
    auto copy = make_checksummed_document("note", "m1", lifecycle_metadata("Milk\nEggs\nBread\n"),
                                          "Milk\nEggs\nBread\n");
    ASSERT_TRUE(copy.has_value()) << copy.error().full_text();
    std::ofstream(outside, std::ios::binary) << *encode_document(*copy, true);
  }
  auto from_file = load_document_file(outside);
  ASSERT_TRUE(from_file.has_value()) << from_file.error().full_text();
  const RoutingProducer no_routing = [](core::Connection&) -> core::Result<std::optional<RoutedWrites>> {
    return RoutedWrites{};
  };
  auto imported = import_documents(store_.database(), {*from_file}, {{"notes/m1.md", checksum_at("library/notes/m1.md")}},
                                   no_routing);
  ASSERT_TRUE(imported.has_value()) << imported.error().full_text();
  EXPECT_TRUE(*imported);
  body_ = from_file->body;
  EXPECT_EQ(library_body(), "Milk\nEggs\nBread\n");
  EXPECT_EQ(memo_text(), "Milk\nEggs\nBread\n");
  EXPECT_EQ(previous_paths(), std::vector<std::string>{"recovery/notes/m1.md"});
  EXPECT_EQ(load_document_file(root_ / "recovery/notes/m1.md")->body, "Milk\nEggs\n");
  EXPECT_TRUE(trash_paths().empty());
  EXPECT_TRUE(draft_exists());
  EXPECT_FALSE(intent().has_value());

  // Deleted again and purged for good: the Trash copy and the drafts go, the intent records the purge.
  publish_memo(std::nullopt);
  const std::string trashed = checksum_at("trash/notes/m1.md");
  purged = on_db([&](core::Connection& c) { return purge_archived_items(c, root_, {{"trash/notes/m1.md", trashed}}); });
  ASSERT_TRUE(purged.has_value()) << purged.error().full_text();
  EXPECT_TRUE(trash_paths().empty());
  EXPECT_FALSE(library_body().has_value());
  EXPECT_FALSE(draft_exists());
  ASSERT_TRUE(intent().has_value());
  EXPECT_TRUE(intent()->purged.has_value());
}

}  // namespace
}  // namespace quillet::documents
