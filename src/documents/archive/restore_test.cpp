#include "documents/archive/restore.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/test_support/temp_dir.h"
#include "core/text.h"
#include "documents/archive/test_archive.h"
#include "documents/codec/verified_loading.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using test_support::archive_note;
using test_support::write_archive_document;

class TrashRestore : public ::testing::Test {
 protected:
  TrashRestore() {
    services_.import_document = [this](const Document& document) -> core::Result<void> {
      imported_.push_back(document.id);
      write_archive_document(root_, core::concat({"library/notes/", document.id, ".md"}), document);
      return {};
    };
    services_.documents_synchronized = [this]() -> core::Result<void> {
      ++notified_;
      return {};
    };
  }
  quillet::test_support::TempDir dir_{"restore"};
  const fs::path root_ = dir_.path();
  RestoreServices services_;
  std::vector<std::string> imported_;
  int notified_ = 0;
};

TEST_F(TrashRestore, ADeletedNoteComesBackThroughTheImport) {
  write_archive_document(root_, "trash/notes/x.md", archive_note("x", "text"));
  ASSERT_TRUE(restore_trash_document(root_, "notes/x.md", services_).has_value());
  EXPECT_EQ(imported_, std::vector<std::string>{"x"});
  EXPECT_TRUE(fs::exists(root_ / "library/notes/x.md"));
  EXPECT_FALSE(fs::exists(root_ / "trash/notes/x.md"));
  EXPECT_EQ(notified_, 1);

  auto again = restore_trash_document(root_, "notes/x.md", services_);
  ASSERT_FALSE(again.has_value());
  EXPECT_TRUE(again.error().is_os_error(ENOENT));
  EXPECT_EQ(notified_, 1);
}

TEST_F(TrashRestore, ALiveFileDecidesBetweenRemovingTheCopyAndRefusing) {
  write_archive_document(root_, "trash/notes/same.md", archive_note("same", "text"));
  write_archive_document(root_, "library/notes/same.md", archive_note("same", "text"));
  ASSERT_TRUE(restore_trash_document(root_, "notes/same.md", services_).has_value());
  EXPECT_FALSE(fs::exists(root_ / "trash/notes/same.md"));
  EXPECT_TRUE(imported_.empty());

  write_archive_document(root_, "trash/notes/other.md", archive_note("other", "old"));
  write_archive_document(root_, "library/notes/other.md", archive_note("other", "new"));
  auto refused = restore_trash_document(root_, "notes/other.md", services_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "A different live document already uses this identity; resolve that conflict first");
  EXPECT_TRUE(fs::exists(root_ / "trash/notes/other.md"));
}

TEST_F(TrashRestore, RefusesUnsafePathsAndCopiesOfAnotherIdentity) {
  for (const char* path : {"../library/notes/x.md", "/notes/x.md", "notes\\x.md", "notes/x:y.md", "./notes/x.md"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(restore_trash_document(root_, path, services_).error().message(), "Invalid document path");
  }
  write_archive_document(root_, "trash/notes/x.md", archive_note("y", "text"));
  EXPECT_EQ(restore_trash_document(root_, "notes/x.md", services_).error().message(), "Invalid Trash document");
  EXPECT_TRUE(fs::exists(root_ / "trash/notes/x.md"));
  EXPECT_TRUE(imported_.empty());
}

}  // namespace
}  // namespace quillet::documents
