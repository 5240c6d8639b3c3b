#include "agent_task/run_log_retention.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/test_support/temp_dir.h"

namespace quillet::agent_task {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// A fixed "now" of the tests, on a whole second, and the file times around it.
const core::UtcInstant kNow = core::UtcInstant(seconds(1'700'000'000));
constexpr seconds kDay{86'400};

class RunLogRetention : public ::testing::Test {
 protected:
  fs::path dir() const { return tmp_.path() / "cache" / "agent_run_logs"; }

  // A file in the log directory of `size` bytes (sparse) last modified at `modified`.
  fs::path file(const std::string& name, core::UtcInstant modified, std::uint64_t size = 10) {
    fs::create_directories(dir());
    const fs::path path = dir() / name;
    std::ofstream(path).put('x');
    fs::resize_file(path, size);
    set_time(path, modified, 0);
    return path;
  }
  static void set_time(const fs::path& path, core::UtcInstant modified, int flags) {
    const auto ns = modified.time_since_epoch().count();
    const struct timespec times[2] = {{ns / 1'000'000'000, ns % 1'000'000'000}, {ns / 1'000'000'000, ns % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, flags), 0) << path;
  }

  core::Result<void> enforce(const fs::path& current, std::uint64_t pending) {
    return enforce_run_log_retention(dir(), current, pending, kNow);
  }
  core::Result<void> sweep() { return enforce(dir() / kRetentionSweepLogName, 0); }

  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir())) out.insert(entry.path().filename().string());
    return out;
  }

  // `count` logs "log-0000.jsonl"... of 10 bytes, each one second younger than the one before.
  void many_logs(int count) {
    for (int i = 0; i < count; ++i) file(numbered(i), kNow - kDay + seconds(i));
  }
  static std::string numbered(int i) {
    std::string digits = std::to_string(i);
    return "log-" + std::string(4 - digits.size(), '0') + digits + ".jsonl";
  }

  quillet::test_support::TempDir tmp_{"run-log-retention"};
};

TEST_F(RunLogRetention, AMissingDirectoryIsCreated) {
  ASSERT_TRUE(sweep().has_value());
  EXPECT_TRUE(fs::is_directory(dir()));
  EXPECT_TRUE(names().empty());  // the sweep's current log is never created
}

TEST_F(RunLogRetention, AgeRule) {
  struct Case {
    std::string name;
    core::UtcInstant modified;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"older-by-a-second.jsonl", kNow - 14 * kDay - seconds(1), false},
      {"exactly-fourteen-days.jsonl", kNow - 14 * kDay, true},
      {"within-the-last-second.jsonl", kNow - 14 * kDay - std::chrono::milliseconds(999), true},
      {"before-the-epoch.jsonl", core::UtcInstant(seconds(-5)), false},
      {"in-the-future.jsonl", kNow + 400 * kDay, true},
      {"current.jsonl", kNow - 30 * kDay, true},
  };
  for (const Case& c : cases) file(c.name, c.modified);
  ASSERT_TRUE(enforce(dir() / "current.jsonl", 100).has_value());
  const std::set<std::string> left = names();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(left.contains(c.name), c.kept);
  }
}

TEST_F(RunLogRetention, OnlyRegularJsonlFilesAreLogs) {
  const core::UtcInstant ancient = kNow - 100 * kDay;
  file("notes.txt", ancient);
  file(".jsonl", ancient);  // its only dot is its first character: no extension
  file("upper.JSONL", ancient);
  fs::create_directories(dir() / "folder.jsonl");
  file("target.txt", ancient);
  fs::create_symlink(dir() / "target.txt", dir() / "link.jsonl");
  set_time(dir() / "link.jsonl", ancient, AT_SYMLINK_NOFOLLOW);
  file("old.jsonl", ancient);
  ASSERT_TRUE(sweep().has_value());
  EXPECT_EQ(names(), (std::set<std::string>{"notes.txt", ".jsonl", "upper.JSONL", "folder.jsonl", "target.txt",
                                            "link.jsonl"}));
}

TEST_F(RunLogRetention, FileLimit) {
  struct Case {
    const char* name;
    int logs;
    std::string current;
    std::uint64_t pending;
    int deleted;  // the oldest ones
  };
  const std::vector<Case> cases = {
      {"first line of a new report's log", 1024, "new.jsonl", 40, 1},
      {"a line appended to an existing log", 1024, numbered(5), 40, 0},
      {"a new log with nothing pending", 1024, "new.jsonl", 0, 0},
      {"a sweep of 1,025 logs", 1025, std::string(kRetentionSweepLogName), 0, 1},
      {"a sweep of 1,030 logs", 1030, std::string(kRetentionSweepLogName), 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir());
    many_logs(c.logs);
    ASSERT_TRUE(enforce(dir() / c.current, c.pending).has_value());
    const std::set<std::string> left = names();
    EXPECT_EQ(left.size(), static_cast<std::size_t>(c.logs - c.deleted));
    for (int i = 0; i < c.deleted; ++i) EXPECT_FALSE(left.contains(numbered(i))) << numbered(i);
    EXPECT_TRUE(left.contains(numbered(c.deleted)));
  }
}

TEST_F(RunLogRetention, SizeBudgetEvictsOldestFirst) {
  // 33,554,000 bytes in four logs; the youngest has a time in the future and sorts last.
  file("a.jsonl", kNow - 3 * kDay, 8'388'500);
  file("b.jsonl", kNow - 2 * kDay, 8'388'500);
  file("c.jsonl", kNow - kDay, 8'388'500);
  file("d.jsonl", kNow + kDay, 8'388'500);
  ASSERT_TRUE(enforce(dir() / "new.jsonl", 1'000).has_value());
  EXPECT_EQ(names(), (std::set<std::string>{"b.jsonl", "c.jsonl", "d.jsonl"}));
  // Exactly at the budget fits.
  ASSERT_TRUE(enforce(dir() / "new.jsonl", kRunLogBudgetBytes - 3 * 8'388'500).has_value());
  EXPECT_EQ(names().size(), 3u);
}

TEST_F(RunLogRetention, ACurrentLogThatCannotFitEmptiesTheDirectoryAndFails) {
  file("old-current.jsonl", kNow - 30 * kDay, kRunLogBudgetBytes);  // written by another program
  file("other.jsonl", kNow - kDay, 5);
  file("younger.jsonl", kNow, 5);
  auto full = enforce(dir() / "old-current.jsonl", 1);
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().message(), "Diagnostic storage budget exhausted");
  EXPECT_EQ(names(), std::set<std::string>{"old-current.jsonl"});
}

TEST_F(RunLogRetention, SystemFailuresEndTheCall) {
  fs::create_directories(tmp_.path() / "cache");
  std::ofstream(dir()) << "a file where the directory belongs";
  auto blocked = sweep();
  ASSERT_FALSE(blocked.has_value());
  EXPECT_NE(blocked.error().message().find("(os error"), std::string::npos) << blocked.error().message();
}

}  // namespace
}  // namespace quillet::agent_task
