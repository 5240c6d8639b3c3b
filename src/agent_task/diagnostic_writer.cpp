#include "agent_task/diagnostic_writer.h"

#include <utility>

#include "agent_task/run_log_paths.h"
#include "agent_task/run_log_retention.h"
#include "core/log.h"

namespace quillet::agent_task {

DiagnosticWriter::DiagnosticWriter(std::size_t capacity, Handler handle)
    : capacity_(capacity), handle_(std::move(handle)) {
  auto started = core::spawn_named_thread("agent-diagnostics", [this] { run(); });
  if (!started) {
    QUILLET_LOG_ERROR("quillet::agent_task", "Cannot start the diagnostic writer thread")
        .field("error", started.error().full_text());
    return;
  }
  std::lock_guard guard(mutex_);
  thread_ = std::move(*started);
  accepting_ = true;
}

DiagnosticWriter::~DiagnosticWriter() {
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  arrived_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool DiagnosticWriter::post(RunLogMaintenance request) {
  {
    std::lock_guard guard(mutex_);
    if (!accepting_ || stopping_ || queue_.size() >= capacity_) {
      ++lost_;
      return false;
    }
    queue_.push_back(std::move(request));
  }
  arrived_.notify_one();
  return true;
}

void DiagnosticWriter::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::uint64_t DiagnosticWriter::lost_requests() const {
  std::lock_guard guard(mutex_);
  return lost_;
}

void DiagnosticWriter::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    arrived_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    RunLogMaintenance request = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    const bool handled = handle_(request).has_value();
    lock.lock();
    busy_ = false;
    if (!handled) ++lost_;
    if (queue_.empty()) idle_.notify_all();
  }
}

DiagnosticWriter& diagnostic_writer_queue() {
  // Never destroyed: the thread serves the process until it ends.
  static DiagnosticWriter* const writer = new DiagnosticWriter(kDiagnosticQueueCapacity, handle_run_log_maintenance);
  return *writer;
}

core::Result<void> handle_run_log_maintenance(const RunLogMaintenance& request) {
  return enforce_run_log_retention(request.directory, request.directory / kRetentionSweepLogName, 0,
                                   core::utc_now());
}

void request_run_log_maintenance() {
  auto dir = agent_run_logs_dir();
  if (!dir) return;
  (void)diagnostic_writer_queue().post(RunLogMaintenance{std::move(*dir)});
}

}  // namespace quillet::agent_task
