#include "app/startup_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_testing/test_folder.h"
#include "application_api/document_commit.h"
#include "core/crypto.h"
#include "db/db.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/document.h"
#include "documents/store/paths.h"
#include "documents/store/store.h"
#include "memos/migrations/driver.h"

namespace quillet::app {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string read(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t permission_bits(const fs::path& path) {
  struct stat st{};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The names in a folder, sorted.
std::set<std::string> names(const fs::path& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) out.insert(entry.path().filename().string());
  return out;
}

TEST(MemoFilesMigration, MovesRegularFilesAndLeavesClashesAndLinks) {
  app_testing::TestFolder folder("migrate");
  const fs::path old_dir = folder.root() / "memo_files";
  const fs::path new_dir = folder.root() / "files";
  write(old_dir / "a.png", "a");
  write(old_dir / "b.png", "old b");
  write(new_dir / "b.png", "new b");
  write(folder.root() / "secret.txt", "secret");
  fs::create_symlink(folder.root() / "secret.txt", old_dir / "link.txt");
  fs::create_directory(old_dir / "sub");
  fs::permissions(new_dir, fs::perms(0750));

  EXPECT_EQ(migrate_memo_files(old_dir, new_dir), 1u);
  EXPECT_EQ(permission_bits(new_dir), 0750u);  // an existing folder keeps its mode
  EXPECT_EQ(read(new_dir / "a.png"), "a");
  EXPECT_EQ(read(new_dir / "b.png"), "new b");  // the file of the same name stays where it is
  EXPECT_FALSE(fs::exists(fs::symlink_status(new_dir / "link.txt")));
  EXPECT_EQ(names(old_dir), (std::set<std::string>{"b.png", "link.txt", "sub"}));  // not empty: kept
}

TEST(MemoFilesMigration, EmptiedFolderIsRemovedAndTheNewFolderMade) {
  app_testing::TestFolder folder("migrate-empty");
  const fs::path old_dir = folder.root() / "memo_files";
  const fs::path new_dir = folder.root() / "deep" / "files";
  write(old_dir / "a.png", "a");
  EXPECT_EQ(migrate_memo_files(old_dir, new_dir), 1u);
  EXPECT_FALSE(fs::exists(old_dir));
  EXPECT_EQ(read(new_dir / "a.png"), "a");
  // The new folder and its missing parent are the owner's only: they hold the memos' attachments.
  EXPECT_EQ(permission_bits(new_dir), 0700u);
  EXPECT_EQ(permission_bits(new_dir.parent_path()), 0700u);
  // Nothing to do: a missing old folder, a symbolic link in its place, the same folder on both sides.
  EXPECT_EQ(migrate_memo_files(old_dir, new_dir), 0u);
  fs::create_directory_symlink(new_dir, old_dir);
  EXPECT_EQ(migrate_memo_files(old_dir, folder.root() / "other"), 0u);
  EXPECT_FALSE(fs::exists(folder.root() / "other"));
  EXPECT_EQ(migrate_memo_files(new_dir, new_dir), 0u);
  EXPECT_EQ(read(new_dir / "a.png"), "a");
}

TEST(AnalysisSnapshotSweep, RemovesOnlySnapshotsOfMissingJobs) {
  app_testing::TestFolder folder("snapshots");
  const fs::path store = folder.root() / "document-store";
  const fs::path snapshots = store / "analysis-snapshots";
  const std::string orphan = "6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10";
  const std::string owned = "0d7a3c55-9b1e-4c2f-8a6d-5e4f3a2b1c0d";
  const std::string upper = "6F1C0B1E-2A55-4A8E-9F0D-3D1F6F2B9A11";
  const std::string job_is_folder = "1b2c3d4e-5f60-4718-9a0b-1c2d3e4f5a6b";
  write(snapshots / orphan / "context.json", "{}");
  write(snapshots / owned / "context.json", "{}");
  write(store / "jobs" / (owned + ".json"), "{}");
  write(snapshots / upper / "context.json", "{}");
  write(snapshots / job_is_folder / "context.json", "{}");
  fs::create_directories(store / "jobs" / (job_is_folder + ".json"));
  write(snapshots / "5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d", "a file, not a snapshot folder");
  write(snapshots / "notes", "x");

  ASSERT_TRUE(sweep_analysis_snapshots(store).has_value());
  EXPECT_EQ(names(snapshots), (std::set<std::string>{owned, upper, "5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d", "notes"}));
  // No snapshot folder: nothing to do.
  EXPECT_TRUE(sweep_analysis_snapshots(folder.root() / "missing").has_value());
}

const db::SchemaBootstrap kMemoSchema = static_cast<db::SchemaBootstrap>(&memos::bootstrap_schema);

// A started storage: the database with the schema and the document store opened in the test folder.
class CapturedInputSweep : public ::testing::Test {
 public:
  void SetUp() override {
    database.set_document_store_hooks(application_api::document_store_hooks());
    ASSERT_TRUE(database.init(folder.data(), kMemoSchema).has_value());
    ASSERT_TRUE(documents::open_document_store().has_value());
    store = documents::document_store_dir();
    inputs = store / "job-inputs";
  }

  // Services whose input manifests verify; a job named in `retained` is referred to by a retained document.
  CapturedInputServices services(std::set<std::string> retained = {}) {
    CapturedInputServices s = default_captured_input_services();
    s.read_job_input_manifest = [](std::string_view id) -> core::Result<agent_task::job_inputs::Manifest> {
      agent_task::job_inputs::Manifest m;
      m.job_id = std::string(id);
      m.content = "manifest of " + m.job_id;
      m.revision = "task-input:" + core::sha256_hex(m.content);
      return m;
    };
    s.collect_retained_job_ids = [retained](const fs::path&, int, std::set<std::string>& ids) -> core::Result<void> {
      ids.insert(retained.begin(), retained.end());
      return {};
    };
    return s;
  }

  void add_job(const std::string& id) {
    write(inputs / (id + ".json"), "{}");
    write(inputs / (id + ".md"), "task text");
  }

  app_testing::TestFolder folder{"captured"};
  db::AppDatabase database;
  fs::path store;
  fs::path inputs;
};

const std::string kGone = "6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10";
const std::string kLive = "0d7a3c55-9b1e-4c2f-8a6d-5e4f3a2b1c0d";
const std::string kRetained = "1b2c3d4e-5f60-4718-9a0b-1c2d3e4f5a6b";

TEST_F(CapturedInputSweep, RemovesInputsOfJobsWithoutReportOrRetainedDocument) {
  add_job(kGone);
  add_job(kLive);
  add_job(kRetained);
  write(inputs / (kLive + ".context-document.md"), "document");
  ASSERT_TRUE(database
                  .with_connection([](core::Connection& c) {
                    return c.execute("INSERT INTO agent_reports (id, session_id, created_at, updated_at) VALUES ('" +
                                     kLive + "', 's', 't', 't')");
                  })
                  .has_value());

  auto swept = sweep_captured_inputs(database, store, services({kRetained}));
  ASSERT_TRUE(swept.has_value()) << swept.error().full_text();
  EXPECT_EQ(names(inputs), (std::set<std::string>{kLive + ".json", kLive + ".md", kLive + ".context-document.md",
                                                  kRetained + ".json", kRetained + ".md"}));
}

// The program's own walk: a run kept in any retained area keeps its job's inputs; other files there are no reason
// to hold back.
TEST_F(CapturedInputSweep, ARunInARetainedAreaKeepsItsJobInputs) {
  add_job(kGone);
  add_job(kRetained);
  const auto run = documents::make_checksummed_document("run", kRetained, nlohmann::json::object(), "");
  ASSERT_TRUE(run.has_value()) << run.error().full_text();
  const auto note = documents::make_checksummed_document("note", kGone, nlohmann::json::object(), "text");
  ASSERT_TRUE(note.has_value()) << note.error().full_text();
  write(store / "exchange" / "copies" / "runs" / (kRetained + ".md"), *documents::encode_document(*run, true));
  write(store / "trash" / "notes" / (kGone + ".md"), *documents::encode_document(*note, true));  // a note is no run
  write(store / "trash" / "notes" / "readme.txt", "not a document name");

  CapturedInputServices s = services();
  s.collect_retained_job_ids = default_captured_input_services().collect_retained_job_ids;
  auto swept = sweep_captured_inputs(database, store, s);
  ASSERT_TRUE(swept.has_value()) << swept.error().full_text();
  EXPECT_EQ(names(inputs), (std::set<std::string>{kRetained + ".json", kRetained + ".md"}));
}

TEST_F(CapturedInputSweep, AnyDoubtDefersTheWholeSweep) {
  struct Case {
    const char* name;
    std::function<void(CapturedInputSweep&)> arrange;
    std::function<void(CapturedInputServices&)> services;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a stray file", [](CapturedInputSweep& t) { write(t.inputs / "notes.txt", "x"); }, {},
       "Unknown captured input layout; cleanup deferred"},
      {"text of a job id that is not canonical",
       [](CapturedInputSweep& t) { write(t.inputs / "6F1C0B1E-2A55-4A8E-9F0D-3D1F6F2B9A10.md", "x"); }, {},
       "Unknown captured input layout; cleanup deferred"},
      {"a folder inside", [](CapturedInputSweep& t) { fs::create_directories(t.inputs / "sub"); }, {},
       "Captured input layout changed; cleanup deferred"},
      {"a symbolic link inside",
       [](CapturedInputSweep& t) { fs::create_symlink(t.store, t.inputs / (kLive + ".md")); }, {},
       "Captured input layout changed; cleanup deferred"},
      {"manifest of another job",
       {},
       [](CapturedInputServices& s) {
         s.read_job_input_manifest = [](std::string_view) -> core::Result<agent_task::job_inputs::Manifest> {
           agent_task::job_inputs::Manifest m;
           m.job_id = kLive;
           m.revision = "task-input:" + core::sha256_hex("");
           return m;
         };
       },
       "Captured input ownership changed; cleanup deferred"},
      {"digest changed",
       {},
       [](CapturedInputServices& s) {
         s.job_input_manifest_digest = [](const agent_task::job_inputs::Manifest&) -> core::Result<std::string> {
           return std::string("task-input:0");
         };
       },
       "Captured input ownership changed; cleanup deferred"},
      {"a context manifest that cannot be read yet",
       [](CapturedInputSweep& t) { write(t.inputs / (kGone + ".context.json"), "{}"); }, {},
       "Captured task input is unavailable"},
      {"a link in a retained area",
       [](CapturedInputSweep& t) {
         fs::create_directories(t.store / "trash" / "runs");
         fs::create_symlink(t.store, t.store / "trash" / "runs" / "x.md");
       },
       [](CapturedInputServices& s) {
         s.collect_retained_job_ids = default_captured_input_services().collect_retained_job_ids;
       },
       "Retained document link; cleanup deferred"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(inputs);
    fs::remove_all(store / "trash");
    add_job(kGone);
    if (c.arrange) c.arrange(*this);
    const std::set<std::string> before = names(inputs);
    CapturedInputServices s = services();
    if (c.services) c.services(s);
    auto swept = sweep_captured_inputs(database, store, s);
    ASSERT_FALSE(swept.has_value());
    EXPECT_EQ(swept.error().message(), c.error);
    EXPECT_EQ(names(inputs), before);  // nothing removed
  }
}

TEST_F(CapturedInputSweep, WithoutCapturedInputsNothingIsAsked) {
  CapturedInputServices s;  // every service empty: calling one would throw
  EXPECT_TRUE(sweep_captured_inputs(database, store, s).has_value());
  fs::create_directories(inputs);
  EXPECT_TRUE(sweep_captured_inputs(database, store, s).has_value());
  fs::remove_all(inputs);
  write(inputs, "a file where the folder goes");
  auto swept = sweep_captured_inputs(database, store, s);
  ASSERT_FALSE(swept.has_value());
  EXPECT_EQ(swept.error().message(), "Captured input directory changed; cleanup deferred");
}

}  // namespace
}  // namespace quillet::app
