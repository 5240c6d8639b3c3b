#include "core/http_runtime.h"

#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace quillet::core {
namespace {

TEST(HttpRuntime, BuiltOnceForConcurrentFirstCalls) {
  std::vector<std::future<HttpRuntime*>> asked;
  for (int i = 0; i < 8; ++i) {
    asked.push_back(std::async(std::launch::async, [] {
      auto runtime = http_runtime();
      return runtime ? *runtime : nullptr;
    }));
  }
  std::set<HttpRuntime*> seen;
  for (auto& one : asked) seen.insert(one.get());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(*seen.begin(), nullptr);
}

TEST(HttpRuntime, RunsWorkOnItsTwoWorkers) {
  HttpRuntime& runtime = **http_runtime();
  EXPECT_FALSE(runtime.on_worker());
  EXPECT_EQ(runtime.block_on([] { return 40 + 2; }), 42);
  EXPECT_THROW(runtime.block_on([]() -> int { throw std::runtime_error("refused"); }), std::runtime_error);

  // Two tasks that each wait for the other can only finish on two workers at once. The promises are shared with
  // the tasks, which may still be returning from set_value when this test goes on.
  auto first_started = std::make_shared<std::promise<void>>();
  auto second_started = std::make_shared<std::promise<void>>();
  auto first_done = std::make_shared<std::promise<std::thread::id>>();
  auto second_done = std::make_shared<std::promise<std::thread::id>>();
  std::future<std::thread::id> first_id = first_done->get_future();
  std::future<std::thread::id> second_id = second_done->get_future();
  runtime.post([first_started, second_started, first_done] {
    auto second = second_started->get_future();
    first_started->set_value();
    second.wait();
    first_done->set_value(std::this_thread::get_id());
  });
  runtime.post([first_started, second_started, second_done] {
    auto first = first_started->get_future();
    second_started->set_value();
    first.wait();
    second_done->set_value(std::this_thread::get_id());
  });
  EXPECT_NE(first_id.get(), second_id.get());

  // Borrowing the runtime from inside a task runs the work in place instead of waiting for a worker.
  EXPECT_EQ(runtime.block_on([&runtime] { return runtime.on_worker() && runtime.block_on([] { return true; }); }),
            true);
}

TEST(HttpRuntime, TimedTasksRunOnceDue) {
  HttpRuntime& runtime = **http_runtime();
  const auto now = HttpRuntime::Clock::now();
  auto late = std::make_shared<std::promise<HttpRuntime::Clock::time_point>>();
  auto early = std::make_shared<std::promise<void>>();
  std::future<HttpRuntime::Clock::time_point> late_ran = late->get_future();
  std::future<void> early_ran = early->get_future();
  runtime.post_at(now + std::chrono::milliseconds(20), [late] { late->set_value(HttpRuntime::Clock::now()); });
  runtime.post_at(now, [early] { early->set_value(); });
  early_ran.get();
  EXPECT_GE(late_ran.get(), now + std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace quillet::core
