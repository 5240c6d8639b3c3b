#include "core/http_runtime.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/thread.h"

namespace quillet::core {

namespace {

class WorkerRuntime final : public HttpRuntime {
 public:
  // Starts the workers; the object must then live as long as the process.
  Result<void> start() {
    for (std::size_t i = 0; i < kWorkerCount; ++i) {
      auto thread = spawn_named_thread(concat({"http-runtime-", std::to_string(i)}), [this] { work(); });
      if (!thread) return fail(std::move(thread).error());
      workers_.push_back(std::move(*thread));
    }
    return {};
  }

  void post(std::move_only_function<void()> task) override {
    {
      std::lock_guard guard(mutex_);
      ready_.push_back(std::move(task));
    }
    changed_.notify_one();
  }

  void post_at(Clock::time_point when, std::move_only_function<void()> task) override {
    {
      std::lock_guard guard(mutex_);
      timed_.emplace(when, std::move(task));
    }
    // Every worker recomputes its wake-up time, since the new task may be due before the one it waits for.
    changed_.notify_all();
  }

  bool on_worker() const override { return worker_ == this; }

 private:
  void work() {
    worker_ = this;
    std::unique_lock guard(mutex_);
    for (;;) {
      const Clock::time_point now = Clock::now();
      while (!timed_.empty() && timed_.begin()->first <= now) {
        ready_.push_back(std::move(timed_.begin()->second));
        timed_.erase(timed_.begin());
      }
      if (!ready_.empty()) {
        std::move_only_function<void()> task = std::move(ready_.front());
        ready_.pop_front();
        guard.unlock();
        task();
        guard.lock();
      } else if (!timed_.empty()) {
        // A copy: another worker may take the task out of the map while this one waits.
        const Clock::time_point due = timed_.begin()->first;
        changed_.wait_until(guard, due);
      } else {
        changed_.wait(guard);
      }
    }
  }

  static thread_local const WorkerRuntime* worker_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::move_only_function<void()>> ready_;
  std::multimap<Clock::time_point, std::move_only_function<void()>> timed_;
  std::vector<NamedThread> workers_;
};

thread_local const WorkerRuntime* WorkerRuntime::worker_ = nullptr;

}  // namespace

Result<HttpRuntime*> http_runtime() {
  static std::mutex build_mutex;
  static WorkerRuntime* built = nullptr;
  std::lock_guard guard(build_mutex);
  if (built == nullptr) {
    // Kept for the life of the process: its workers never end.
    auto* runtime = new WorkerRuntime();
    if (auto started = runtime->start(); !started) {
      // Workers that did start wait for tasks for ever, so the half-built runtime stays allocated with them.
      return fail(std::move(started).error().wrap("HTTP runtime"));
    }
    built = runtime;
  }
  return built;
}

}  // namespace quillet::core
