#include "state/launch_threads.h"

#include <utility>

namespace quillet::state {

bool LaunchThreads::start(std::string name, std::move_only_function<void(std::stop_token)> body) {
  std::lock_guard guard(mutex_);
  if (stop_source_.stop_requested()) return false;
  auto thread = core::spawn_named_thread(
      std::move(name), [body = std::move(body), stop = stop_source_.get_token()]() mutable { body(stop); });
  if (!thread) return false;
  names_.push_back(thread->name());
  threads_.push_back(std::move(*thread));
  return true;
}

std::vector<std::string> LaunchThreads::thread_names() const {
  std::lock_guard guard(mutex_);
  return names_;
}

void LaunchThreads::stop() {
  std::vector<core::NamedThread> threads;
  {
    std::lock_guard guard(mutex_);
    stop_source_.request_stop();
    threads = std::move(threads_);
    threads_.clear();
  }
  for (auto& thread : threads) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace quillet::state
