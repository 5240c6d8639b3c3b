// The diagnostic writer: one thread, "agent-diagnostics", that does the file work on the agent run logs, fed by a
// bounded first-in-first-out queue of requests. Posting never waits: a request the queue cannot take (full, or no
// writer thread) is dropped and the writer's count of lost requests grows by one; so does a request that fails in
// the writer.
//
//   agent_task::request_run_log_maintenance();  // at start-up, once the document store is open
//
// The process-wide writer (diagnostic_writer_queue) is created on first use and lives until the process ends; its
// thread is never joined. A DiagnosticWriter made by a caller stops its thread when dropped, after the requests
// already queued.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>

#include "core/error.h"
#include "core/thread.h"

namespace quillet::agent_task {

// The run-log maintenance request: prune the run-log directory.
struct RunLogMaintenance {
  std::filesystem::path directory;
};

// How many requests the queue holds.
inline constexpr std::size_t kDiagnosticQueueCapacity = 32;

class DiagnosticWriter {
 public:
  using Handler = std::function<core::Result<void>(const RunLogMaintenance&)>;

  // Starts the thread, which hands every request to `handle` in queue order. When the thread cannot be started
  // (logged with "diagnostic writer thread"), every request is dropped.
  DiagnosticWriter(std::size_t capacity, Handler handle);
  DiagnosticWriter(const DiagnosticWriter&) = delete;
  DiagnosticWriter& operator=(const DiagnosticWriter&) = delete;
  ~DiagnosticWriter();

  // Queues the request without waiting; false when it was dropped (and counted).
  bool post(RunLogMaintenance request);

  // Waits until every request queued before the call has been handled.
  void drain();

  // Requests dropped at the queue or failed in the writer since the writer started.
  std::uint64_t lost_requests() const;

 private:
  void run();

  const std::size_t capacity_;
  const Handler handle_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable idle_;
  std::deque<RunLogMaintenance> queue_;
  bool busy_ = false;      // a request is being handled
  bool stopping_ = false;  // set by the destructor
  bool accepting_ = false;  // the thread runs
  std::uint64_t lost_ = 0;
  core::NamedThread thread_;
};

// The process-wide writer, created on first use; it handles a maintenance request with
// handle_run_log_maintenance.
DiagnosticWriter& diagnostic_writer_queue();

// Prunes the directory of the request: enforce_run_log_retention with kRetentionSweepLogName in it as the current
// log and nothing pending, at the current time.
core::Result<void> handle_run_log_maintenance(const RunLogMaintenance& request);

// Posts a maintenance request for the run-log directory (agent_run_logs_dir) to the process-wide writer without
// waiting. Nothing is posted when the directory cannot be determined; a request the queue cannot take is dropped
// and counted. Never fails.
void request_run_log_maintenance();

}  // namespace quillet::agent_task
