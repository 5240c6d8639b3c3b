#include "documents/archive/archived_view.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "documents/archive/test_archive.h"
#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using test_support::archive_document;
using test_support::archive_note;
using test_support::write_archive_bytes;
using test_support::write_archive_document;

class ArchivedView : public ::testing::Test {
 protected:
  test_support::TestStore store_;
  const fs::path root_ = document_store_dir();
  const std::string png_ = core::concat({core::sha256_hex("png"), ".png"});
};

TEST_F(ArchivedView, PathsOutsideTheFourAreasOrUnsafeAreRefused) {
  for (const char* path : {"/trash/notes/a.md", "trash/../library/x", "trash/a\\b.md", "trash/a:b.md",
                           "Library/notes/a.md", "exchange/copies/a.md", "trash", ""}) {
    SCOPED_TRACE(path);
    auto view = read_archived_document(root_, path);
    ASSERT_FALSE(view.has_value());
    EXPECT_EQ(view.error().message(), "Invalid document path");
  }
}

TEST_F(ArchivedView, OnlyARegularFileInsideTheStoreIsShown) {
  fs::create_directories(root_ / "trash/notes");
  write_archive_document(root_.parent_path(), "outside/notes/a.md", archive_note("a", "secret"));
  fs::create_symlink(root_.parent_path() / "outside/notes/a.md", root_ / "trash/notes/a.md");
  // A folder of the area that links outside the store.
  fs::create_directory_symlink(root_.parent_path() / "outside/notes", root_ / "trash/linked");
  struct Case {
    const char* path;
    const char* error;
  };
  const Case cases[] = {
      {"trash/", "Invalid preview file"},
      {"trash/notes/a.md", "Invalid preview file"},
      {"trash/linked/a.md", "Invalid preview file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto view = read_archived_document(root_, c.path);
    ASSERT_FALSE(view.has_value());
    EXPECT_EQ(view.error().message(), c.error);
  }
  auto missing = read_archived_document(root_, "trash/notes/none.md");
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().is_os_error(ENOENT));
}

TEST_F(ArchivedView, AssetsAreShownByReferenceWithoutReadingThem) {
  write_archive_bytes(root_ / "library/assets" / png_, "png");
  const std::string upper = core::concat({core::sha256_hex("upper"), ".PNG"});
  write_archive_bytes(root_ / "library/assets" / upper, "upper");
  const std::string drawing = core::concat({core::sha256_hex("drawing"), ".excalidraw"});
  write_archive_bytes(root_ / "library/assets" / drawing, "{}");
  write_archive_bytes(root_ / "library/assets/readme.txt", "x");

  auto image = read_archived_document(root_, core::concat({"library/assets/", png_}));
  ASSERT_TRUE(image.has_value()) << image.error().full_text();
  EXPECT_EQ(core::json::to_text(*image),
            core::concat({R"({"title":")", png_, R"(","body":"![Attachment](qlt-asset-)", png_,
                          R"lit()","kind":"attachment","checksum":")lit", png_, R"(","metadata":null})"}));
  auto sketch = read_archived_document(root_, core::concat({"library/assets/", drawing}));
  ASSERT_TRUE(sketch.has_value());
  EXPECT_EQ(sketch->body, core::concat({"```excalidraw\nqlt-asset-", drawing, "\n```"}));
  EXPECT_EQ(read_archived_document(root_, core::concat({"library/assets/", upper})).error().message(),
            "Use Export Backup to open this file in another application");
  EXPECT_EQ(read_archived_document(root_, "library/assets/readme.txt").error().message(), "Invalid asset reference");
}

TEST_F(ArchivedView, DocumentsShowTheirBodyWithAttachmentReferencesRewritten) {
  const std::string asset = core::concat({"assets/", png_});
  const Document note = archive_note(
      "a", "![x](pic.png) and [again](pic.png)\n\n```excalidraw\n\npic.png\n\n```\n", "",
      {{"files", {{{"filename", "pic.png"}, {"asset", asset}}, {{"filename", 3}}, "skip"}}});
  write_archive_document(root_, "trash/notes/a.md", note);
  auto view = read_archived_document(root_, "trash/notes/a.md");
  ASSERT_TRUE(view.has_value()) << view.error().full_text();
  const std::string reference = core::concat({"qlt-asset-", png_});
  EXPECT_EQ(view->body, core::concat({"![x](", reference, ") and [again](", reference, ")\n\n```excalidraw\n\n",
                                      reference, "\n\n```\n"}));
  EXPECT_EQ(view->title, "![x](pic.png) and [again](pic.png)");  // taken from the body as stored
  EXPECT_EQ(view->metadata, note.metadata);
  EXPECT_EQ(view->checksum, note.checksum);

  write_archive_document(root_, "library/notes/e.md", archive_note("e", ""));
  EXPECT_EQ(read_archived_document(root_, "library/notes/e.md")->title, "e");

  write_archive_document(root_, "recovery/folders/f.json", archive_document("folder", "f", {{"name", "Work"}}));
  auto folder = read_archived_document(root_, "recovery/folders/f.json");
  ASSERT_TRUE(folder.has_value()) << folder.error().full_text();
  EXPECT_EQ(folder->body, "# Work\n");

  write_archive_document(root_, "conflicts/b.md",
                         archive_note("b", "x", "", {{"files", {{{"filename", "p"}, {"asset", "assets/bad"}}}}}));
  EXPECT_EQ(read_archived_document(root_, "conflicts/b.md").error().message(), "Invalid asset name");
}

}  // namespace
}  // namespace quillet::documents
