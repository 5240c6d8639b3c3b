#include "agent_task/diagnostic_writer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agent_task/run_log_retention.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"

namespace quillet::agent_task {
namespace {

namespace fs = std::filesystem;

// A handler that records the directories it was given, in order, and holds the first request until released.
class HeldWriterLog {
 public:
  DiagnosticWriter::Handler handler() {
    return [this](const RunLogMaintenance& request) -> core::Result<void> {
      if (first_.exchange(false)) {
        started_.count_down();
        release_.wait();
      }
      std::lock_guard guard(mutex_);
      handled_.push_back(request.directory.string());
      if (request.directory == "fails") return core::fail("no room");
      return {};
    };
  }
  void wait_until_first_started() { started_.wait(); }
  void release() { release_.count_down(); }
  std::vector<std::string> handled() {
    std::lock_guard guard(mutex_);
    return handled_;
  }

 private:
  std::atomic<bool> first_{true};
  std::latch started_{1};
  std::latch release_{1};
  std::mutex mutex_;
  std::vector<std::string> handled_;
};

TEST(DiagnosticWriter, AFullQueueDropsAndCountsWithoutWaiting) {
  HeldWriterLog log;
  DiagnosticWriter writer(2, log.handler());
  ASSERT_TRUE(writer.post({"a"}));
  log.wait_until_first_started();  // "a" is out of the queue and held by the writer
  EXPECT_TRUE(writer.post({"b"}));
  EXPECT_TRUE(writer.post({"c"}));
  EXPECT_FALSE(writer.post({"d"}));  // the queue holds two
  EXPECT_EQ(writer.lost_requests(), 1u);
  log.release();
  writer.drain();
  EXPECT_EQ(log.handled(), (std::vector<std::string>{"a", "b", "c"}));
  // Room again once the writer has caught up.
  EXPECT_TRUE(writer.post({"e"}));
  writer.drain();
  EXPECT_EQ(log.handled().back(), "e");
  EXPECT_EQ(writer.lost_requests(), 1u);
}

TEST(DiagnosticWriter, AFailedRequestCountsAsLost) {
  HeldWriterLog log;
  log.release();
  DiagnosticWriter writer(kDiagnosticQueueCapacity, log.handler());
  EXPECT_TRUE(writer.post({"fails"}));
  EXPECT_TRUE(writer.post({"works"}));
  writer.drain();
  EXPECT_EQ(log.handled(), (std::vector<std::string>{"fails", "works"}));
  EXPECT_EQ(writer.lost_requests(), 1u);
}

TEST(DiagnosticWriter, DroppingTheWriterHandlesWhatWasQueuedFirst) {
  HeldWriterLog log;
  {
    DiagnosticWriter writer(kDiagnosticQueueCapacity, log.handler());
    ASSERT_TRUE(writer.post({"a"}));
    log.wait_until_first_started();
    ASSERT_TRUE(writer.post({"b"}));
    ASSERT_TRUE(writer.post({"c"}));
    log.release();
  }
  EXPECT_EQ(log.handled(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(DiagnosticWriter, MaintenanceRequestPrunesTheRunLogDirectory) {
  quillet::test_support::TempDir tmp("diagnostic-writer");
  quillet::test_support::EnvGuard env;
  env.set("QUILLET_DATA_DIR", tmp.path().string());
  const fs::path logs = tmp.path() / "cache" / "agent_run_logs";
  fs::create_directories(logs);
  std::ofstream(logs / "old.jsonl") << "{}\n";
  std::ofstream(logs / "fresh.jsonl") << "{}\n";
  const struct timespec old_times[2] = {{1'000'000, 0}, {1'000'000, 0}};  // 1970
  ASSERT_EQ(::utimensat(AT_FDCWD, (logs / "old.jsonl").c_str(), old_times, 0), 0);

  const std::uint64_t lost_before = diagnostic_writer_queue().lost_requests();
  request_run_log_maintenance();
  diagnostic_writer_queue().drain();
  EXPECT_FALSE(fs::exists(logs / "old.jsonl"));
  EXPECT_TRUE(fs::exists(logs / "fresh.jsonl"));
  EXPECT_FALSE(fs::exists(logs / kRetentionSweepLogName));
  EXPECT_EQ(diagnostic_writer_queue().lost_requests(), lost_before);

  // A directory the writer cannot prune is counted as lost.
  fs::remove_all(tmp.path() / "cache");
  std::ofstream(tmp.path() / "cache") << "not a folder";
  request_run_log_maintenance();
  diagnostic_writer_queue().drain();
  EXPECT_EQ(diagnostic_writer_queue().lost_requests(), lost_before + 1);
}

}  // namespace
}  // namespace quillet::agent_task
