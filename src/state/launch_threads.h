// The owner of the launch threads (slot reaper, queue pump, embedding warm-up, idle prompt-prefix
// preparation): the application state holds one, created empty, and the setup step starts the threads into it.
// The threads share one stop source; dropping the owner (or stop()) asks them to stop at their next sleep and
// waits for them. The running program never stops them: they end with the process.
#pragma once

#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "core/thread.h"

namespace quillet::state {

class LaunchThreads {
 public:
  LaunchThreads() = default;
  LaunchThreads(const LaunchThreads&) = delete;
  LaunchThreads& operator=(const LaunchThreads&) = delete;
  ~LaunchThreads() { stop(); }

  // Starts the thread `name` running `body` with the owner's stop token. A thread that cannot be started is
  // left out without a message, and so is any thread once stop() was called. True when it started.
  bool start(std::string name, std::move_only_function<void(std::stop_token)> body);

  // The names of the threads started, in order (also after stop()).
  std::vector<std::string> thread_names() const;

  // Asks every loop to stop and waits for all the threads.
  void stop();

 private:
  mutable std::mutex mutex_;  // guards the two lists; never held while waiting for a thread
  std::stop_source stop_source_;
  std::vector<core::NamedThread> threads_;
  std::vector<std::string> names_;
};

}  // namespace quillet::state
