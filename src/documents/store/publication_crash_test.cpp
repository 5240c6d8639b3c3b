// Crash safety of publication: a child process publishes and is killed at chosen moments of its pending batch;
// the next opening of a batch must complete the publication or leave the earlier one whole.
//
// The child is this test program started again with QUILLET_PUBLICATION_CRASH_CHILD set: before any test runs it
// publishes one version of every note, announcing each moment of its batch on standard output and waiting for a
// line on standard input before it goes on, so that the parent kills it exactly where it wants.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/process.h"
#include "core/sqlite.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "documents/store/areas.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"
#include "documents/store/store.h"
#include "documents/store/store_tables.h"
#include "memos/migrations/schema.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

constexpr int kCrashNotes = 5;

std::string crash_note_body(int note, const std::string& version) {
  return "Note " + std::to_string(note) + ", version " + version + "\n" + std::string(2000, 'x') + "\n";
}

void announce_and_wait(PendingStep step, std::size_t entry) {
  const char* name = step == PendingStep::staged               ? "staged"
                     : step == PendingStep::ready_list_written ? "ready"
                                                               : "applied";
  const std::string line = std::string(name) + " " + std::to_string(entry) + "\n";
  (void)!::write(STDOUT_FILENO, line.data(), line.size());
  char c = 0;
  while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
  }
}

// The child's whole life: publish version $QUILLET_CRASH_VERSION of every note, then exit.
[[noreturn]] void run_crash_child(const std::string& version) {
  auto fail = [](const std::string& what) {
    const std::string line = "error " + what + "\n";
    (void)!::write(STDOUT_FILENO, line.data(), line.size());
    std::_Exit(2);
  };
  if (!open_document_store()) fail("open");
  auto c = core::Connection::open((document_store_dir().parent_path() / "app.db").string());
  if (!c || !c->load_extension(db::vector_extension_path().string(), "sqlite3_vec_init") ||
      !memos::create_device_state_schema(*c) || !create_document_store_tables(*c)) {
    fail("database");
  }
  PublicationServices services{.project = [&](core::Connection&, std::string_view,
                                              std::string_view id) -> core::Result<std::optional<Document>> {
    Document d;
    d.kind = "note";
    d.id = std::string(id);
    d.body = crash_note_body(std::stoi(std::string(id.substr(1))), version);
    d.metadata = {{"version", version},
                  {"memo", {{"source_text", d.body}, {"processed_text", ""}}},
                  {"tags", nlohmann::json::array()},
                  {"categories", nlohmann::json::array()},
                  {"links", nlohmann::json::array()},
                  {"selectionLinks", nlohmann::json::array()}};
    return d;
  }};
  if (!c->execute("BEGIN")) fail("begin");
  for (int note = 0; note < kCrashNotes; ++note) {
    const std::string id = "n" + std::to_string(note);
    // Publication brings the memo row of each note in line with its document.
    if (!c->execute("INSERT OR IGNORE INTO memos(id,content,title,created_at,source_text,processed_text) VALUES('" +
                    id + "','','" + id + "','2024-05-01T10:00:00Z','','')") ||
        !c->execute("INSERT INTO document_dirty VALUES('note','" + id + "')")) {
      fail("dirty");
    }
  }
  set_pending_step_observer(&announce_and_wait);
  if (auto published = publish_dirty_documents(*c, {}, std::nullopt, services); !published) {
    fail(published.error().full_text());
  }
  if (!c->execute("COMMIT")) fail("commit");
  (void)!::write(STDOUT_FILENO, "done\n", 5);
  std::_Exit(0);
}

// Runs in the child once the test program has started, before any test; in the test program itself it does
// nothing.
class CrashChildEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (const char* version = std::getenv("QUILLET_PUBLICATION_CRASH_CHILD")) run_crash_child(version);
  }
};
[[maybe_unused]] ::testing::Environment* const g_crash_child_environment =
    ::testing::AddGlobalTestEnvironment(new CrashChildEnvironment);

class PublicationCrash : public ::testing::Test {
 protected:
  // Runs a child that publishes `version`; kills it when it announces `kill_at` (never when empty).
  void run_child(const std::string& version, const std::string& kill_at) {
    core::ChildOptions options;
    options.argv = {fs::read_symlink("/proc/self/exe").string()};
    options.env = {{"QUILLET_PUBLICATION_CRASH_CHILD", version}, {"QUILLET_DATA_DIR", dir_.path().string()}};
    options.stdin_mode = core::Stdio::pipe;
    options.stdout_mode = core::Stdio::pipe;
    auto child = core::ChildProcess::spawn(options);
    ASSERT_TRUE(child.has_value()) << child.error().full_text();
    bool killed = false;
    for (;;) {
      auto line = child->read_stdout_line();
      ASSERT_TRUE(line.has_value());
      if (!*line) break;
      ASSERT_FALSE((*line)->starts_with("error")) << **line;
      if (**line == kill_at) {
        child->kill_and_reap();
        killed = true;
        break;
      }
      if (**line == "done") break;
      ASSERT_TRUE(child->write_stdin("\n").has_value());
    }
    if (!kill_at.empty()) {
      EXPECT_TRUE(killed) << "the child never reached " << kill_at;
      return;
    }
    auto status = child->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->success());
  }

  // Every note is present, whole, and of the one version expected.
  void expect_library_at(const std::string& version) {
    {
      auto batch = open_pending_batch(store_);
      ASSERT_TRUE(batch.has_value()) << batch.error().full_text();
    }
    EXPECT_FALSE(fs::exists(store_ / "pending/ready.json"));
    auto library = load_library_documents();
    ASSERT_TRUE(library.has_value()) << library.error().full_text();
    ASSERT_EQ(library->size(), static_cast<std::size_t>(kCrashNotes));
    for (int note = 0; note < kCrashNotes; ++note) {
      const Document& d = library->at(document_relative_path("note", "n" + std::to_string(note)));
      EXPECT_EQ(d.body, crash_note_body(note, version)) << "note " << note;
      EXPECT_EQ(d.metadata["version"], version) << "note " << note;
    }
  }

  quillet::test_support::TempDir dir_{"crash"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", dir_.path().string()};
  const fs::path store_ = dir_.path() / "document-store";
};

TEST_F(PublicationCrash, NextOpenCompletesOrRollsBackTheBatch) {
  // Each changed note stages its previous version and its new file: entries 0 to 9.
  struct Case {
    std::string kill_at;
    std::string outcome;  // the version every note has afterwards
  };
  const Case cases[] = {
      {"staged 3", "1"},   // part of the batch staged
      {"staged 9", "1"},   // everything staged, no ready list yet
      {"ready 10", "2"},   // the ready list is the commit point
      {"applied 0", "2"},  // mid-placement
      {"applied 6", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kill_at);
    fs::remove_all(store_);
    fs::remove(dir_.path() / "app.db");
    run_child("1", "");
    expect_library_at("1");
    run_child("2", c.kill_at);
    expect_library_at(c.outcome);
    // Whatever the first child left staged, a later publication runs over it cleanly.
    run_child("3", "");
    expect_library_at("3");
  }
}

}  // namespace
}  // namespace quillet::documents
