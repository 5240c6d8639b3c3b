#include "documents/analysis_snapshot_guard.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/test_support/temp_dir.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCapture = "0a1b2c3d-0000-4000-8000-00000000000f";

// A store root holding the snapshot of kCapture with a file in it.
class SnapshotStore {
 public:
  SnapshotStore() {
    fs::create_directories(snapshot() / "notes");
    std::ofstream(snapshot() / "notes" / "m.md") << "memo";
  }
  const fs::path& root() const { return dir_.path(); }
  fs::path snapshot() const { return root() / "analysis-snapshots" / kCapture; }
  void put(const fs::path& relative) {
    fs::create_directories((root() / relative).parent_path());
    std::ofstream(root() / relative) << "{}";
  }
  std::shared_ptr<AnalysisSnapshotGuard> guard() {
    auto made = AnalysisSnapshotGuard::create(kCapture, root());
    EXPECT_TRUE(made.has_value()) << made.error().full_text();
    return made.value_or(nullptr);
  }

 private:
  quillet::test_support::TempDir dir_{"snapshots"};
};

TEST(AnalysisSnapshotGuard, TheLastReleaseRemovesAnUnclaimedSnapshot) {
  SnapshotStore store;
  auto first = store.guard();
  auto second = first;
  first.reset();
  EXPECT_TRUE(fs::exists(store.snapshot()));
  second.reset();
  EXPECT_FALSE(fs::exists(store.snapshot()));
  EXPECT_TRUE(fs::exists(store.root() / "analysis-snapshots"));

  // Already gone: nothing to do, nothing reported.
  store.guard().reset();
}

TEST(AnalysisSnapshotGuard, WhatKeepsTheSnapshot) {
  struct Case {
    const char* name;
    void (*arrange)(SnapshotStore&);
  };
  const Case cases[] = {
      {"its job record", [](SnapshotStore& s) { s.put(fs::path("jobs") / (std::string(kCapture) + ".json")); }},
      {"a job record that is a dangling link",
       [](SnapshotStore& s) {
         fs::create_directories(s.root() / "jobs");
         fs::create_symlink("nowhere", s.root() / "jobs" / (std::string(kCapture) + ".json"));
       }},
      {"a job record that cannot be looked at",
       [](SnapshotStore& s) { fs::create_directory_symlink("jobs", s.root() / "jobs"); }},
      {"the store's pending list", [](SnapshotStore& s) { s.put("pending/ready.json"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnapshotStore store;
    c.arrange(store);
    store.guard().reset();
    EXPECT_TRUE(fs::exists(store.snapshot() / "notes" / "m.md"));
  }

  SnapshotStore other;
  other.put("jobs/00000000-0000-4000-8000-000000000001.json");  // another job's record keeps nothing
  other.guard().reset();
  EXPECT_FALSE(fs::exists(other.snapshot()));
}

TEST(AnalysisSnapshotGuard, RemovesALinkInPlaceOfTheSnapshotNotItsTarget) {
  SnapshotStore store;
  const fs::path elsewhere = store.root() / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "keep") << "k";
  fs::remove_all(store.snapshot());
  fs::create_directory_symlink(elsewhere, store.snapshot());
  store.guard().reset();
  EXPECT_FALSE(fs::exists(fs::symlink_status(store.snapshot())));
  EXPECT_TRUE(fs::exists(elsewhere / "keep"));
}

TEST(AnalysisSnapshotGuard, OnlyACanonicalCaptureIdNamesASnapshot) {
  SnapshotStore store;
  for (const std::string id : {"0A1B2C3D-0000-4000-8000-00000000000F", "../x", ""}) {
    SCOPED_TRACE(id);
    auto made = AnalysisSnapshotGuard::create(id, store.root());
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().message(), "Invalid UUID");
  }
}

}  // namespace
}  // namespace quillet::documents
