#include "documents/archive/purge.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "documents/archive/test_archive.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using test_support::archive_note;
using test_support::write_archive_bytes;
using test_support::write_archive_document;

constexpr const char* kDraft = "00000000-0000-4000-8000-00000000000a";

class ArchivePurge : public ::testing::Test {
 protected:
  void SetUp() override {
    asset_ = core::concat({"assets/", core::sha256_hex("picture"), ".png"});
    shared_asset_ = core::concat({"assets/", core::sha256_hex("shared"), ".png"});
    write_archive_bytes(root_ / "library" / asset_, "picture");
    write_archive_bytes(root_ / "library" / shared_asset_, "shared");
    memo_ = archive_note("m1", "Text ![](pic.png)", "Memo",
                         {{"files", {{{"filename", "pic.png"}, {"asset", asset_}},
                                     {{"filename", "shared.png"}, {"asset", shared_asset_}}}}});
  }

  // Every retained copy of memo m1 that sync, the start-up drain and the editor keep.
  void keep_every_copy() {
    for (const char* area : {"recovery", "exchange/baseline/key", "exchange/conflicts", "conflicts/x"}) {
      write_archive_document(root_, core::concat({area, "/notes/m1.md"}), memo_);
    }
    write_archive_document(root_, "exchange/copies/copy-1.md", memo_);
    write_archive_document(root_, draft_path(), draft_);
  }

  std::string draft_path() const {
    return core::concat({"editing-recovery/", core::sha256_hex("m1"), "/", kDraft, ".md"});
  }

  core::Result<void> purge(std::vector<PurgeItem> items) { return purge_archived_items(store_.db(), root_, items); }

  DeletionQueue queue() {
    auto loaded = load_deletion_intents(root_);
    EXPECT_TRUE(loaded.has_value());
    return *loaded;
  }

  test_support::TestStore store_;
  const fs::path root_ = document_store_dir();
  std::string asset_;
  std::string shared_asset_;
  Document memo_;
  Document draft_ = archive_note(kDraft, "unsaved", "", {{"memoId", "m1"}});
};

TEST_F(ArchivePurge, ItemsAreCheckedInOrderAndTheFirstBadOneChangesNothing) {
  write_archive_document(root_, "trash/notes/m1.md", memo_);
  write_archive_document(root_, "trash/notes/m2.md", archive_note("m2", "x"));
  write_archive_document(root_, "library/notes/m2.md", archive_note("m2", "x"));
  write_archive_document(root_, "trash/notes/wrong.md", archive_note("other", "x"));
  const PurgeItem good{"trash/notes/m1.md", memo_.checksum};
  struct Case {
    const char* name;
    PurgeItem item;
    const char* error;
  };
  const Case cases[] = {
      {"bare word", {"trash", "x"}, "Invalid archive path"},
      {"absolute", {"/trash/notes/m1.md", "x"}, "Invalid archive path"},
      {"parent component", {"trash/../library/notes/a.md", "x"}, "Invalid archive path"},
      {"backslash", {"trash\\notes/a.md", "x"}, "Invalid archive path"},
      {"colon", {"trash/notes/a:b.md", "x"}, "Invalid archive path"},
      {"library", {"library/notes/a.md", "x"}, "Only Trash or previous versions can be deleted"},
      {"no area", {"notes/a.md", "x"}, "Only Trash or previous versions can be deleted"},
      {"twice", good, "Duplicate archive selection"},
      {"gone", {"trash/notes/none.md", "x"}, "This saved copy is no longer available. Refresh the list."},
      {"other identity", {"trash/notes/wrong.md", ""}, "This saved copy changed. Refresh the list before deleting it."},
      {"other checksum", {"trash/notes/m2.md", "0"}, "This saved copy changed. Refresh the list before deleting it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto refused = purge({good, c.item});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), c.error);
    EXPECT_TRUE(fs::exists(root_ / "trash/notes/m1.md"));
  }
  const std::string m2_checksum = archive_note("m2", "x").checksum;
  auto restored = purge({{"trash/notes/m2.md", m2_checksum}});
  ASSERT_FALSE(restored.has_value());
  EXPECT_EQ(restored.error().message(), "This document was restored. It was not deleted.");
  EXPECT_TRUE(purge({}).has_value());
}

TEST_F(ArchivePurge, PurgingATrashCopyRemovesEveryRetainedCopyAndMarksTheIntent) {
  keep_every_copy();
  write_archive_document(root_, "trash/notes/m1.md", memo_);
  // Another memo's previous version still uses the shared picture; the working files have no memo row.
  write_archive_document(root_, "recovery/notes/m9.md",
                         archive_note("m9", "x", "", {{"files", {{{"filename", "shared.png"}, {"asset", shared_asset_}}}}}));
  store_.attachment("pic.png", "picture");
  store_.attachment("shared.png", "shared");
  write_archive_document(root_, core::concat({"editing-recovery/other/", kDraft, ".md"}),
                         archive_note(kDraft, "x", "", {{"memoId", "m2"}}));

  auto purged = purge({{"trash/notes/m1.md", memo_.checksum}});
  ASSERT_TRUE(purged.has_value()) << purged.error().full_text();
  for (const std::string& gone :
       {std::string("trash/notes/m1.md"), std::string("recovery/notes/m1.md"),
        std::string("exchange/baseline/key/notes/m1.md"), std::string("exchange/conflicts/notes/m1.md"),
        std::string("conflicts/x/notes/m1.md"), std::string("exchange/copies/copy-1.md"), draft_path(),
        core::concat({"library/", asset_})}) {
    EXPECT_FALSE(fs::exists(root_ / gone)) << gone;
  }
  EXPECT_TRUE(fs::exists(root_ / "library" / shared_asset_));
  EXPECT_TRUE(fs::exists(root_ / "recovery/notes/m9.md"));
  EXPECT_TRUE(fs::exists(root_ / "editing-recovery/other" / core::concat({kDraft, ".md"})));
  EXPECT_FALSE(fs::exists(memo_files_root() / "pic.png"));
  const DeletionQueue intents = queue();
  ASSERT_TRUE(intents.intents.contains("notes/m1.md"));
  EXPECT_TRUE(intents.intents.at("notes/m1.md").purged.has_value());
}

TEST_F(ArchivePurge, PurgingAnOlderCopyOfALiveMemoRemovesOnlyThatCopy) {
  keep_every_copy();
  write_archive_document(root_, "library/notes/m1.md", archive_note("m1", "Now ![](pic.png)", "Memo",
                                                                  {{"files", memo_.metadata["files"]}}));
  store_.memo({.id = "m1", .content = "Now"});
  store_.file_row("f1", "m1", "pic.png");
  store_.attachment("pic.png", "picture");

  auto purged = purge({{"recovery/notes/m1.md", memo_.checksum}});
  ASSERT_TRUE(purged.has_value()) << purged.error().full_text();
  EXPECT_FALSE(fs::exists(root_ / "recovery/notes/m1.md"));
  // The memo's unsaved drafts, sync's copies and the assets the live memo uses all stay.
  for (const std::string& kept :
       {draft_path(), std::string("exchange/baseline/key/notes/m1.md"), std::string("exchange/copies/copy-1.md"),
        std::string("conflicts/x/notes/m1.md"), core::concat({"library/", asset_})}) {
    EXPECT_TRUE(fs::exists(root_ / kept)) << kept;
  }
  EXPECT_TRUE(fs::exists(memo_files_root() / "pic.png"));
  // No deletion intent for a document that is still live.
  EXPECT_FALSE(queue().intents.contains("notes/m1.md"));
}

TEST_F(ArchivePurge, AKeptCopyThatLinksAnAttachmentWithoutItsEntryBlocksThePurge) {
  write_archive_document(root_, "trash/notes/m1.md", memo_);
  write_archive_document(root_, "recovery/notes/m5.md", archive_note("m5", "See [it](pic.png)", "Kept memo"));
  auto refused = purge({{"trash/notes/m1.md", memo_.checksum}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "The saved memo 'Kept memo' still links to these attachments without file metadata. Delete that previous "
            "version first, then retry. No saved copies were deleted.");
  EXPECT_TRUE(fs::exists(root_ / "trash/notes/m1.md"));
}

TEST_F(ArchivePurge, ALinkInARetainedAreaBlocksEveryPurge) {
  write_archive_document(root_, "trash/notes/m1.md", memo_);
  fs::create_directories(root_ / "exchange/copies");
  fs::create_symlink(root_ / "trash/notes/m1.md", root_ / "exchange/copies/link.md");
  auto refused = purge({{"trash/notes/m1.md", memo_.checksum}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Retained document link; cleanup deferred");
  EXPECT_TRUE(fs::exists(root_ / "trash/notes/m1.md"));
}

TEST(PurgeItems, ReadAsObjectOrPair) {
  auto object = core::json::decode_text<std::vector<PurgeItem>>(R"([{"path":"trash/a","checksum":"c"},["recovery/b","d"]])");
  ASSERT_TRUE(object.has_value()) << object.error().message;
  EXPECT_EQ((*object)[1].path, "recovery/b");
  EXPECT_FALSE(core::json::decode_text<std::vector<PurgeItem>>(R"([{"path":"a","checksum":"c","x":1}])").has_value());
}

}  // namespace
}  // namespace quillet::documents
