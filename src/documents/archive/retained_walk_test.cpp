#include "documents/archive/retained_walk.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/crypto.h"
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

// A socket file at `path` (closed again; the name stays).
void make_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.native().size(), sizeof(address.sun_path));
  std::copy(path.native().begin(), path.native().end(), address.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
}

class RetainedWalk : public ::testing::Test {
 protected:
  test_support::TestStore store_;
  const fs::path root_ = document_store_dir();
};

TEST_F(RetainedWalk, WalksEveryAreaAndPassesOverOtherNames) {
  write_archive_document(root_, "trash/notes/a.md", archive_note("a", "x"));
  write_archive_document(root_, "exchange/baseline/k/labels/t.json", archive_document("label", "t"));
  write_archive_document(root_, "editing-recovery/a/b/c/d/e/deep.md", archive_note("deep", "x"));
  for (const char* other : {"trash/notes.txt", "trash/README", "trash/.md", "recovery/x.MD"}) {
    write_archive_bytes(root_ / other, "not read");
  }
  fs::create_directories(root_ / "conflicts/x.md");  // a folder named like a document is walked as a folder
  auto retained = collect_retained_documents(root_);
  ASSERT_TRUE(retained.has_value()) << retained.error().full_text();
  std::vector<std::string> paths;
  for (const auto& [path, document] : *retained) paths.push_back(path);
  EXPECT_EQ(paths, (std::vector<std::string>{"editing-recovery/a/b/c/d/e/deep.md",
                                             "exchange/baseline/k/labels/t.json", "trash/notes/a.md"}));
}

TEST_F(RetainedWalk, AnythingUnexpectedDefersTheCleanUp) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* error;
  };
  const Case cases[] = {
      {"a link deep in the Trash",
       [&] {
         fs::create_directories(root_ / "trash/notes/sub");
         fs::create_symlink("/etc/hostname", root_ / "trash/notes/sub/x");
       },
       "Retained document link; cleanup deferred"},
      {"an area that is a file", [&] { write_archive_bytes(root_ / "conflicts", "x"); },
       "Retained document layout changed; cleanup deferred"},
      {"six nested folders", [&] { fs::create_directories(root_ / "editing-recovery/a/b/c/d/e/f"); },
       "Unknown retained document layout; cleanup deferred"},
      {"a socket named like a document", [&] {
         fs::create_directories(root_ / "recovery");
         make_socket(root_ / "recovery/x.json");
       },
       "Retained document is not a regular file; cleanup deferred"},
      {"a document that no longer decodes",
       [&] { write_archive_bytes(root_ / "exchange/baseline/notes/a.md", "broken"); },
       "Not an application document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::string_view area : kRetainedAreas) fs::remove_all(root_ / area);
    fs::remove_all(root_ / "exchange");
    c.arrange();
    auto walked = collect_retained_documents(root_);
    ASSERT_FALSE(walked.has_value());
    EXPECT_EQ(walked.error().message(), c.error);
  }
}

TEST_F(RetainedWalk, CollectsReferencesTracesAndRunIds) {
  struct Case {
    const char* name;
    Document document;
    std::set<std::string> traces;
    std::set<std::string> runs;
  };
  const Case cases[] = {
      {"run with a trace", archive_document("run", "r1", {{"trace", "run.jsonl"}}), {"run.jsonl"}, {"r1"}},
      {"run with another ending", archive_document("run", "r2", {{"trace", "run.jsonl.bak"}}), {}, {"r2"}},
      {"upper-case ending", archive_document("run", "r3", {{"trace", "run.JSONL"}}), {}, {"r3"}},
      {"a note's trace is no trace", archive_document("note", "n", {{"trace", "run.jsonl"}}), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<std::string> traces;
    std::set<std::string> referenced;
    std::set<std::string> runs;
    collect_asset_references(c.document, traces, referenced);
    collect_run_ids(c.document, runs);
    EXPECT_EQ(traces, c.traces);
    EXPECT_EQ(runs, c.runs);
  }
}

TEST_F(RetainedWalk, LegacyTracesGoUnlessSomethingStillReferencesThem) {
  const std::string unreferenced = core::concat({"assets/", core::sha256_hex("one"), ".jsonl"});
  const std::string referenced = core::concat({"assets/", core::sha256_hex("two"), ".jsonl"});
  write_archive_bytes(root_ / "library" / unreferenced, "one");
  write_archive_bytes(root_ / "library" / referenced, "two");
  DocumentMap library;
  library["runs/r1.md"] = archive_document("run", "r1", {{"trace", unreferenced}});
  library["runs/r2.md"] = archive_document("run", "r2", {{"trace", referenced}});
  // A note in the Trash names the second trace as an asset.
  write_archive_document(root_, "trash/notes/n.md", archive_note("n", "x", "", {{"trace", referenced}}));
  // Names that are no asset, or whose file is missing, are passed over.
  library["runs/r3.md"] = archive_document("run", "r3", {{"trace", "../../x.jsonl"}});
  library["runs/r4.md"] = archive_document("run", "r4", {{"trace", core::concat({"assets/", core::sha256_hex("4"), ".jsonl"})}});

  // A link anywhere defers the whole clean-up.
  fs::create_directories(root_ / "recovery");
  fs::create_symlink("/etc/hostname", root_ / "recovery/link.md");
  EXPECT_FALSE(cleanup_legacy_run_traces(root_, library).has_value());
  EXPECT_TRUE(fs::exists(root_ / "library" / unreferenced));

  fs::remove(root_ / "recovery/link.md");
  auto cleaned = cleanup_legacy_run_traces(root_, library);
  ASSERT_TRUE(cleaned.has_value()) << cleaned.error().full_text();
  EXPECT_FALSE(fs::exists(root_ / "library" / unreferenced));
  EXPECT_TRUE(fs::exists(root_ / "library" / referenced));
}

}  // namespace
}  // namespace quillet::documents
