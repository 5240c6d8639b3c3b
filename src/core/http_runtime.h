// The one runtime per process on which calls to cloud services (chat, speech transcription, embeddings) run their
// HTTP work: exactly 2 worker threads, a queue of tasks and timed tasks. Callers do not own it; they borrow it to
// run a piece of work to completion from ordinary code, and several threads may do so at once.
//
// The runtime is built on first use and kept until the process ends; it is never torn down, so work may still be
// posted while the process exits.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <type_traits>
#include <utility>

#include "core/error.h"

namespace quillet::core {

class HttpRuntime {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kWorkerCount = 2;

  // Runs `task` on a worker as soon as one is free; tasks start in the order they were posted.
  virtual void post(std::move_only_function<void()> task) = 0;
  // Runs `task` on a worker once the monotonic clock has reached `when`.
  virtual void post_at(Clock::time_point when, std::move_only_function<void()> task) = 0;
  // Whether the calling thread is one of the runtime's workers.
  virtual bool on_worker() const = 0;

  // Runs `work` on a worker and waits for its result (an exception it throws is thrown here). Called on a worker
  // itself, it runs `work` in place, so a task that borrows the runtime never waits for a worker it occupies.
  template <class F>
  std::invoke_result_t<F&> block_on(F work) {
    using R = std::invoke_result_t<F&>;
    if (on_worker()) return work();
    std::packaged_task<R()> task(std::move(work));
    std::future<R> done = task.get_future();
    post([task = std::move(task)]() mutable { task(); });
    return done.get();
  }

 protected:
  ~HttpRuntime() = default;
};

// The process's runtime, built on the first call; concurrent first calls build it once and the others wait for
// that build. When its threads cannot be started, fails with "HTTP runtime" caused by the system's error, and a
// later call tries again.
Result<HttpRuntime*> http_runtime();

}  // namespace quillet::core
