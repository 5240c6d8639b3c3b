#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include "core/thread.h"

namespace quillet::platform {
namespace {

std::unique_ptr<EventLoop> make_loop() {
  auto loop = EventLoop::create();
  EXPECT_TRUE(loop.has_value());
  return std::move(*loop);
}

TEST(EventLoop, RunsTasksInOrderOnItsThreadUntilAnotherThreadAsksToExit) {
  auto loop = make_loop();
  const auto loop_thread = std::this_thread::get_id();
  std::vector<int> order;
  std::vector<bool> on_loop_thread;

  // A producer posts while the loop runs and waits for nothing; the last task hands the exit request back to
  // another thread, so that the request really comes from off the loop.
  auto producer = core::spawn_named_thread("producer", [&] {
    for (int i = 0; i < 100; ++i) {
      ASSERT_TRUE(loop->post([&, i] {
        order.push_back(i);
        on_loop_thread.push_back(std::this_thread::get_id() == loop_thread);
      }));
    }
    ASSERT_TRUE(loop->post([&] {
      auto quitter = core::spawn_named_thread("quitter", [&] { loop->request_exit(7); });
      ASSERT_TRUE(quitter.has_value());
    }));
  });
  ASSERT_TRUE(producer.has_value());

  auto code = loop->run();
  producer->join();
  ASSERT_TRUE(code.has_value()) << code.error().full_text();
  EXPECT_EQ(*code, 7);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(std::count(on_loop_thread.begin(), on_loop_thread.end(), false), 0);
}

TEST(EventLoop, TasksPostedBeforeRunWaitForIt) {
  auto loop = make_loop();
  std::vector<int> order;
  ASSERT_TRUE(loop->post([&] { order.push_back(1); }));
  ASSERT_TRUE(loop->post([&] {
    order.push_back(2);
    loop->request_exit(0);
  }));
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(loop->run().value_or(-1), 0);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(EventLoop, StopsAfterTheRunningTaskAndDropsTheRest) {
  auto loop = make_loop();
  bool later_ran = false;
  ASSERT_TRUE(loop->post([&] {
    loop->request_exit(3);
    loop->request_exit(9);  // the first request decides
  }));
  ASSERT_TRUE(loop->post([&] { later_ran = true; }));
  EXPECT_EQ(loop->run().value_or(-1), 3);
  EXPECT_FALSE(later_ran);
  EXPECT_EQ(loop->exit_code(), 3);

  auto late = loop->post([] {});
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().message(), "The event loop has ended");
  EXPECT_FALSE(loop->run().has_value());
}

TEST(EventLoop, ExitRequestedBeforeRunStopsAtOnce) {
  auto loop = make_loop();
  EXPECT_EQ(loop->exit_code(), std::nullopt);
  bool ran = false;
  ASSERT_TRUE(loop->post([&] { ran = true; }));
  loop->request_exit(130);
  EXPECT_EQ(loop->run().value_or(-1), 130);
  EXPECT_FALSE(ran);
}

TEST(EventLoop, ClosedLoopRefusesPosts) {
  auto loop = make_loop();
  loop->close();
  EXPECT_FALSE(loop->post([] {}).has_value());
}

EventLoop* signalled_loop = nullptr;

extern "C" void on_test_signal(int) { signalled_loop->request_exit(143); }

TEST(EventLoop, ExitCanBeRequestedFromASignalHandler) {
  auto loop = make_loop();
  signalled_loop = loop.get();
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = on_test_signal;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  // The signal comes from another thread once the loop has run out of work and waits for more.
  const pthread_t loop_thread = pthread_self();
  std::latch idle(1);
  ASSERT_TRUE(loop->post([&] { idle.count_down(); }).has_value());
  auto sender = core::spawn_named_thread("signaller", [&] {
    idle.wait();
    pthread_kill(loop_thread, SIGUSR1);
  });
  ASSERT_TRUE(sender.has_value());
  auto code = loop->run();
  sender->join();
  sigaction(SIGUSR1, &previous, nullptr);
  signalled_loop = nullptr;
  EXPECT_EQ(code.value_or(-1), 143);
}

}  // namespace
}  // namespace quillet::platform
