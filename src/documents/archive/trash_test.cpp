#include "documents/archive/trash.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "core/test_support/temp_dir.h"
#include "core/text.h"
#include "documents/archive/test_archive.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using test_support::archive_document;
using test_support::archive_note;
using test_support::write_archive_bytes;
using test_support::write_archive_document;

TEST(DocumentTypes, TagsFollowFastRecordsAndPlans) {
  struct Case {
    const char* name;
    const char* kind;
    const char* metadata;
    std::vector<std::string> types;
  };
  const Case cases[] = {
      {"plain note", "note", R"({})", {"note"}},
      {"fast record without completion", "note", R"({"memo":{"is_fast_record":1}})", {"note", "draft"}},
      {"fast record as float is no fast record", "note", R"({"memo":{"is_fast_record":1.0}})", {"note"}},
      {"fast record with blank completion", "note", R"({"memo":{"is_fast_record":true,"memo_completed_at":" "}})",
       {"note", "draft"}},
      {"completed fast record", "note",
       R"({"memo":{"is_fast_record":true,"memo_completed_at":"2024-01-01T00:00:00Z"}})", {"note"}},
      {"plans agent then reminder", "note", R"({"plans":[{"kind":"agent"},{"kind":"reminder"},{"kind":"agent"}]})",
       {"note", "reminder", "agent"}},
      {"plans of other shapes", "note", R"({"plans":[1,{"kind":3},"agent"]})", {"note"}},
      {"label keeps only its kind", "label", R"({"memo":{"is_fast_record":1},"plans":[{"kind":"agent"}]})",
       {"label"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document document = archive_document(c.kind, "d1", nlohmann::json::parse(c.metadata));
    EXPECT_EQ(document_types(document), c.types);
  }
}

class TrashListing : public ::testing::Test {
 protected:
  quillet::test_support::TempDir dir_{"trash"};
  const fs::path root_ = dir_.path();
};

TEST_F(TrashListing, NoTrashFolderListsNothing) {
  auto listed = list_trash_documents(root_);
  ASSERT_TRUE(listed.has_value()) << listed.error().full_text();
  EXPECT_TRUE(listed->empty());
}

TEST_F(TrashListing, ListsByTitleAndLeavesOutWhatIsLiveAgain) {
  write_archive_document(root_, "trash/notes/b.md", archive_note("b", "x", "beta"));
  write_archive_document(root_, "trash/notes/a.md", archive_note("a", "x", "Beta"));
  // Stored under a name that is not its own: listed under the path of its kind and id.
  write_archive_document(root_, "trash/notes/elsewhere.md", archive_note("c", "x", "alpha"));
  write_archive_document(root_, "trash/labels/t.json", archive_document("label", "t", {{"name", "Beta"}}));
  write_archive_document(root_, "trash/notes/live.md", archive_note("live", "x", "Alpha"));
  write_archive_document(root_, "library/notes/live.md", archive_note("live", "x", "Alpha"));

  auto listed = list_trash_documents(root_);
  ASSERT_TRUE(listed.has_value()) << listed.error().full_text();
  ASSERT_EQ(listed->size(), 4u);
  EXPECT_EQ((*listed)[0].path, "notes/a.md");  // "Beta" before "alpha" and "beta": bytes
  EXPECT_EQ((*listed)[1].path, "labels/t.json");  // same title as the note: notes are scanned first
  EXPECT_EQ((*listed)[2].path, "notes/c.md");
  EXPECT_EQ((*listed)[3].path, "notes/b.md");
  EXPECT_EQ(core::json::to_text((*listed)[1]),
            core::concat({R"({"path":"labels/t.json","title":"Beta","kind":"label","types":["label"],"checksum":")",
                          (*listed)[1].checksum, R"("})"}));
}

TEST_F(TrashListing, CrashLeftoversLinksAndFoldersArePassedOverButAStrayFileFails) {
  write_archive_document(root_, "trash/notes/a.md", archive_note("a", "x", "A"));
  // What an interrupted atomic write leaves: a complete copy and a partial one under the temporary name.
  write_archive_document(root_, "trash/notes/.qlt-0f3c.tmp", archive_note("a", "x", "A"));
  write_archive_bytes(root_ / "trash/notes/.qlt-77aa.tmp", "half a docu");
  fs::create_directories(root_ / "trash/notes/sub");
  fs::create_symlink(root_ / "trash/notes/a.md", root_ / "trash/notes/link.md");
  auto listed = list_trash_documents(root_);
  ASSERT_TRUE(listed.has_value()) << listed.error().full_text();
  ASSERT_EQ(listed->size(), 1u);

  // Any other file that is no document still fails the whole listing, a hidden one too.
  write_archive_bytes(root_ / "trash/notes/.DS_Store", "junk");
  auto failed = list_trash_documents(root_);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Not an application document");
}

}  // namespace
}  // namespace quillet::documents
