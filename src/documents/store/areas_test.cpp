#include "documents/store/areas.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/verified_loading.h"
#include "documents/projection/change_tests.h"
#include "documents/store/paths.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

Document area_document(const std::string& kind, const std::string& id) {
  Document d;
  d.kind = kind;
  d.id = id;
  d.metadata = nlohmann::json::object({{"title", id}});
  if (kind == "note" || kind == "run") d.body = "Body of " + id + "\n";
  return d;
}

class DocumentAreas : public ::testing::Test {
 public:
  void write(const std::string& area, const std::string& relative, const std::string& bytes) {
    const fs::path path = store_ / area / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void write(const std::string& area, const Document& d) {
    write(area, document_relative_path(d.kind, d.id), *encode_valid_document(d));
  }
  // Writes the same fault into both areas: the library read fails with `error`, the library read for review
  // notes it, with its causes, under the faulty entry's path, Trash skips the entry.
  void expect_library_fails_and_trash_skips(const std::string& error, const std::string& faulty_path) {
    auto library = load_library_documents();
    ASSERT_FALSE(library.has_value());
    EXPECT_EQ(library.error().message(), error);
    auto for_review = load_library_documents_for_review();
    ASSERT_TRUE(for_review.has_value()) << for_review.error().full_text();
    EXPECT_EQ(for_review->first.size(), 1u);
    EXPECT_TRUE(for_review->first.contains("notes/good.md"));
    EXPECT_EQ(for_review->second,
              (std::map<std::string, std::string>{{faulty_path, library.error().full_text()}}));
    auto trash = read_document_area("trash", load_document_file);
    ASSERT_TRUE(trash.has_value()) << trash.error().full_text();
    EXPECT_EQ(trash->size(), 1u);  // the good document only
  }

  quillet::test_support::TempDir dir_{"areas"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", dir_.path().string()};
  const fs::path store_ = dir_.path() / "document-store";
};

TEST_F(DocumentAreas, ReadsEveryKindKeyedByItsPath) {
  auto empty = load_library_documents();
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  write("library", area_document("note", "m-1"));
  write("library", area_document("note", "odd id"));
  write("library", area_document("label", "6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
  write("library", area_document("folder", "f1"));
  write("library", area_document("run", "r.1"));
  write("library", "notes/.qlt-0000.tmp", "half written");
  auto library = load_library_documents();
  ASSERT_TRUE(library.has_value()) << library.error().full_text();
  ASSERT_EQ(library->size(), 5u);
  EXPECT_EQ(library->at("notes/m-1.md").body, "Body of m-1\n");
  EXPECT_TRUE(library->contains(document_relative_path("note", "odd id")));
  EXPECT_TRUE(library->contains("labels/6ba7b810-9dad-11d1-80b4-00c04fd430c8.json"));
  EXPECT_TRUE(library->contains(document_relative_path("run", "r.1")));
}

TEST_F(DocumentAreas, LibraryFailsWhereTrashSkips) {
  struct Case {
    std::string name;
    std::function<void(DocumentAreas&, const std::string&)> fault;
    std::string error;
    std::string faulty_path;  // relative to the area
  };
  const Case cases[] = {
      {"subfolder", [](DocumentAreas& t, const std::string& a) { fs::create_directories(t.store_ / a / "notes/sub"); },
       "Unexpected item in document storage", "notes/sub"},
      {"symbolic link",
       [](DocumentAreas& t, const std::string& a) {
         fs::create_symlink(t.store_ / a / "notes/good.md", t.store_ / a / "notes/link.md");
       },
       "Unexpected item in document storage", "notes/link.md"},
      {"file under another name",
       [](DocumentAreas& t, const std::string& a) {
         t.write(a, "notes/other.md", *encode_valid_document(area_document("note", "x")));
       },
       "Document identity does not match its path", "notes/other.md"},
      {"label among notes",
       [](DocumentAreas& t, const std::string& a) {
         t.write(a, "notes/l1.md", *encode_valid_document(area_document("label", "l1")));
       },
       "Document identity does not match its path", "notes/l1.md"},
      {"not a document", [](DocumentAreas& t, const std::string& a) { t.write(a, "notes/bad.md", "plain text"); },
       "Not an application document", "notes/bad.md"},
      {"wrong checksum",
       [](DocumentAreas& t, const std::string& a) {
         Document d = area_document("note", "sum");
         d.checksum = std::string(64, '0');
         std::string bytes = *encode_valid_document(d);
         // Put a checksum member into the envelope by hand: the encoder writes none.
         bytes.replace(bytes.find("\"format\""), 0, "\"checksum\": \"" + d.checksum + "\",\n  ");
         t.write(a, "notes/sum.md", bytes);
       },
       "Document is incomplete or modified outside the app; import it explicitly", "notes/sum.md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(store_);
    for (const std::string area : {"library", "trash"}) {
      write(area, area_document("note", "good"));
      c.fault(*this, area);
    }
    expect_library_fails_and_trash_skips(c.error, c.faulty_path);
  }
}

TEST_F(DocumentAreas, AnUnreadableKindFolderIsNeverAnEmptyLibrary) {
  // Taking an unreadable folder for an empty one would let the next rebuild delete every memo of it.
  write("library", area_document("label", "l1"));
  write("library", "notes", "not a folder");
  auto library = load_library_documents();
  ASSERT_FALSE(library.has_value());
  EXPECT_TRUE(library.error().is_os_error(ENOTDIR)) << library.error().full_text();
  auto for_review = load_library_documents_for_review();
  ASSERT_FALSE(for_review.has_value());
  EXPECT_TRUE(for_review.error().is_os_error(ENOTDIR)) << for_review.error().full_text();

  write("trash", area_document("label", "l1"));
  write("trash", "notes", "not a folder");
  auto trash = read_document_area("trash", read_unverified_document);
  ASSERT_TRUE(trash.has_value());
  EXPECT_EQ(trash->size(), 1u);
}

}  // namespace
}  // namespace quillet::documents
