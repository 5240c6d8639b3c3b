#include "documents/previous/previous_versions.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "core/test_support/temp_dir.h"
#include "core/text.h"
#include "documents/archive/test_archive.h"
#include "documents/codec/verified_loading.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using test_support::archive_document;
using test_support::archive_note;
using test_support::read_archive_bytes;
using test_support::write_archive_bytes;
using test_support::write_archive_document;

// Sets the modification time of `path` to `seconds` after the epoch plus `nanoseconds`.
void set_modified(const fs::path& path, long seconds, long nanoseconds) {
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class PreviousVersions : public ::testing::Test {
 protected:
  quillet::test_support::TempDir dir_{"previous"};
  const fs::path root_ = dir_.path();
};

TEST_F(PreviousVersions, ReadingChecksThePathTheFolderAndTheIdentity) {
  write_archive_document(root_, "recovery/notes/a.md", archive_note("a", "text"));
  write_archive_document(root_, "recovery/runs/b.md", archive_note("b", "text"));
  struct Case {
    const char* path;
    const char* error;  // empty: read
  };
  const Case cases[] = {
      {"recovery/notes/a.md", ""},
      {"recovery/notes", "Invalid previous version path"},
      {"recovery/notes/a/b.md", "Invalid previous version path"},
      {"trash/notes/a.md", "Invalid previous version path"},
      {"recovery/../library/a.md", "Invalid previous version path"},
      {"recovery/drafts/x.md", "Invalid previous-version directory"},
      {"recovery/runs/b.md", "Previous version identity changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto read = read_previous_version(root_, c.path);
    if (*c.error == '\0') {
      ASSERT_TRUE(read.has_value()) << read.error().full_text();
      EXPECT_EQ(read->id, "a");
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error().message(), c.error);
    }
  }
  // No recovery folder at all: the kind folder's path, no error; a linked one is refused.
  quillet::test_support::TempDir empty{"previous-empty"};
  auto dir = previous_version_dir(empty.path(), "notes");
  ASSERT_TRUE(dir.has_value());
  EXPECT_EQ(*dir, empty.path() / "recovery/notes");
  fs::create_directories(empty.path() / "elsewhere");
  fs::create_directory_symlink(empty.path() / "elsewhere", empty.path() / "recovery");
  EXPECT_EQ(previous_version_dir(empty.path(), "notes").error().message(), "Invalid previous-version directory");
}

TEST_F(PreviousVersions, ListingShowsEarlierEditsOfLiveDocuments) {
  write_archive_document(root_, "library/notes/a.md", archive_note("a", "now", "alpha"));
  write_archive_document(root_, "recovery/notes/a.md", archive_note("a", "before", "old title"));
  write_archive_document(root_, "library/labels/t.json", archive_document("label", "t", {{"name", "Beta"}}));
  write_archive_document(root_, "recovery/labels/t.json", archive_document("label", "t", {{"name", "B"}}));
  set_modified(root_ / "recovery/labels/t.json", 1700000000, 120000000);
  // Not listed: blank earlier note, no live document, only volatile metadata differs.
  write_archive_document(root_, "library/notes/blank.md", archive_note("blank", "now"));
  write_archive_document(root_, "recovery/notes/blank.md", archive_note("blank", " \n"));
  write_archive_document(root_, "recovery/notes/gone.md", archive_note("gone", "before"));
  write_archive_document(root_, "library/notes/same.md",
                         archive_note("same", "x", "", {{"memo", {{"last_edited_at", "2024"}}}}));
  write_archive_document(root_, "recovery/notes/same.md",
                         archive_note("same", "x", "", {{"memo", {{"last_edited_at", "2023"}}}}));
  // Passed over: what an interrupted atomic write leaves.
  write_archive_bytes(root_ / "recovery/notes/.qlt-1.tmp", "partial");

  auto listed = list_previous_versions(root_);
  ASSERT_TRUE(listed.has_value()) << listed.error().full_text();
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].path, "recovery/labels/t.json");  // "Beta" sorts before "alpha"
  EXPECT_EQ((*listed)[1].path, "recovery/notes/a.md");
  EXPECT_EQ((*listed)[1].title, "alpha");  // the live document's title
  const std::string json = core::json::to_text((*listed)[0]);
  EXPECT_TRUE(json.starts_with(R"({"path":"recovery/labels/t.json","title":"Beta","kind":"label","types":["label"],)"))
      << json;
  EXPECT_TRUE(json.ends_with(R"("savedAt":"2023-11-14T22:13:20.120+00:00"})")) << json;
}

TEST_F(PreviousVersions, ListingRefusesWhatDoesNotBelongThere) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* error;
  };
  const Case cases[] = {
      {"a subfolder", [&] { fs::create_directories(root_ / "recovery/notes/sub"); }, "Invalid previous-version file"},
      {"a note in the folders folder",
       [&] { write_archive_document(root_, "recovery/folders/a.json", archive_note("a", "x")); },
       "Previous version identity changed"},
      {"a file under another name",
       [&] { write_archive_document(root_, "recovery/notes/b.md", archive_note("a", "x")); },
       "Previous version identity changed"},
      {"a live file of another document",
       [&] {
         write_archive_document(root_, "recovery/notes/a.md", archive_note("a", "x"));
         write_archive_document(root_, "library/notes/a.md", archive_note("z", "y"));
       },
       "Previous version ownership changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "recovery");
    fs::remove_all(root_ / "library");
    c.arrange();
    auto listed = list_previous_versions(root_);
    ASSERT_FALSE(listed.has_value());
    EXPECT_EQ(listed.error().message(), c.error);
  }
}

class ConflictCopies : public PreviousVersions {
 protected:
  fs::path copy(const std::string& name, const Document& document, long seconds = 1700000000, long nanos = 0) {
    write_archive_document(root_, core::concat({"conflicts/", name}), document);
    set_modified(root_ / "conflicts" / name, seconds, nanos);
    return root_ / "conflicts" / name;
  }
  DocumentMap current_;
};

TEST_F(ConflictCopies, NoConflictFolderChangesNothing) {
  ASSERT_TRUE(migrate_conflict_copies(root_, current_).has_value());
  EXPECT_FALSE(fs::exists(root_ / "pending"));
}

TEST_F(ConflictCopies, TheNewestCopyBecomesThePreviousVersion) {
  copy("one.md", archive_note("a", "older"), 1700000000, 5);
  copy("two.md", archive_note("a", "newer"), 1700000000, 6);
  copy("same.md", archive_note("b", "unchanged"));
  current_["notes/b.md"] = archive_note("b", "unchanged");
  copy("copy-", archive_note("c", "exchange"));
  write_archive_bytes(root_ / "conflicts/broken.md", "not a document");
  fs::create_directories(root_ / "conflicts/sub");
  copy("odd:name.md", archive_note("d", "stays"));

  ASSERT_TRUE(migrate_conflict_copies(root_, current_).has_value());
  EXPECT_EQ(load_document_file(root_ / "recovery/notes/a.md")->body, "newer");
  EXPECT_FALSE(fs::exists(root_ / "recovery/notes/b.md"));
  EXPECT_EQ(load_document_file(root_ / "exchange/copies/copy-")->body, "exchange");
  for (const char* gone : {"one.md", "two.md", "same.md", "copy-"}) {
    EXPECT_FALSE(fs::exists(root_ / "conflicts" / gone)) << gone;
  }
  for (const char* kept : {"broken.md", "sub", "odd:name.md"}) {
    EXPECT_TRUE(fs::exists(root_ / "conflicts" / kept)) << kept;
  }
}

TEST_F(ConflictCopies, AnExistingPreviousVersionOrExchangeCopyStays) {
  write_archive_document(root_, "recovery/notes/a.md", archive_note("a", "kept"));
  write_archive_document(root_, "exchange/copies/copy-1.md", archive_note("c", "kept"));
  copy("a.md", archive_note("a", "copy"));
  copy("copy-1.md", archive_note("c", "copy"));
  ASSERT_TRUE(migrate_conflict_copies(root_, current_).has_value());
  EXPECT_EQ(load_document_file(root_ / "recovery/notes/a.md")->body, "kept");
  EXPECT_EQ(load_document_file(root_ / "exchange/copies/copy-1.md")->body, "kept");
  EXPECT_FALSE(fs::exists(root_ / "conflicts/a.md"));
  EXPECT_FALSE(fs::exists(root_ / "conflicts/copy-1.md"));

  // An existing previous version that holds another document stops the step before anything changes.
  write_archive_document(root_, "recovery/notes/a.md", archive_note("z", "foreign"));
  const fs::path pending = copy("b.md", archive_note("a", "copy"));
  auto failed = migrate_conflict_copies(root_, current_);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Previous version identity changed");
  EXPECT_TRUE(fs::exists(pending));
}

}  // namespace
}  // namespace quillet::documents
