#include "queue_manager/manager.h"

#include <gtest/gtest.h>

#include <regex>

#include "app_testing/headless_app.h"
#include "llm_provider/backend.h"
#include "platform/shell_headless.h"
#include "slots/pool.h"

namespace quillet::queue_manager {
namespace {

using app_testing::emitted_payloads;
using app_testing::new_headless_app;

TEST(QueueManager, WaitingMeansNeitherActiveNorPaused) {
  QueueManager queue;
  EXPECT_FALSE(queue.has_waiting_task());
  EXPECT_FALSE(queue.has_active_task());
  ASSERT_TRUE(queue.add_task({"paused", false, true}));
  EXPECT_FALSE(queue.has_waiting_task());
  ASSERT_TRUE(queue.add_task({"running", true, false}));
  EXPECT_TRUE(queue.has_active_task());
  EXPECT_FALSE(queue.has_waiting_task());
  ASSERT_TRUE(queue.add_task({"waiting", false, false}));
  EXPECT_TRUE(queue.has_waiting_task());
  EXPECT_FALSE(queue.add_task({"waiting", true, false}));  // one task per session
  EXPECT_TRUE(queue.set_paused("waiting", true));
  EXPECT_FALSE(queue.has_waiting_task());
  EXPECT_FALSE(queue.set_active("unknown", true));
}

TEST(QueueManager, ObservedTasksInQueueOrderWithWorkerPresence) {
  QueueManager queue;
  queue.add_task({"a", true, false});
  queue.add_task({"b", false, false});
  queue.register_worker("a");
  queue.register_worker("b");  // a worker still winding down for an awaiting task
  queue.unregister_worker("b");
  auto observed = queue.observe_queue_state();
  EXPECT_EQ(observed.tasks, (std::vector<ObservedTask>{{"a", true, true, false}, {"b", false, false, false}}));
  EXPECT_TRUE(std::regex_match(observed.timestamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
}

TEST(CoordinateQueue, RescuesActiveTasksWithoutWorkerAndSendsASnapshot) {
  auto app = new_headless_app();
  auto queue = std::make_shared<QueueManager>();
  queue->add_task({"dead", true, false});
  queue->add_task({"alive", true, false});
  queue->register_worker("alive");
  queue->add_task({"paused", false, true});
  coordinate_queue(*app, CoreComponent(queue, std::make_shared<slots::SlotPool>()), std::nullopt);

  auto tasks = queue->observe_queue_state().tasks;
  EXPECT_EQ(tasks, (std::vector<ObservedTask>{
                       {"dead", false, false, false}, {"alive", true, true, false}, {"paused", false, false, true}}));
  EXPECT_EQ(emitted_payloads(*app, "queue-updated").size(), 1u);
}

TEST(EmitQueueUpdated, TasksSlotsRevisionAndTimestampInOrder) {
  auto app = new_headless_app();
  auto queue = std::make_shared<QueueManager>();
  queue->add_task({"s1", true, false});
  queue->register_worker("s1");
  auto pool = std::make_shared<slots::SlotPool>();
  auto asr = pool->add_asr_slot();
  asr->set_claim("s1");
  pool->add_llm_slot();

  emit_queue_updated(*app, CoreComponent(queue, pool));
  emit_queue_updated(*app, CoreComponent(queue, std::make_shared<slots::SlotPool>()));
  auto sent = emitted_payloads(*app, "queue-updated");
  ASSERT_EQ(sent.size(), 2u);
  std::smatch m;
  const std::regex first_form(
      R"(\{"tasks":\[\{"sessionId":"s1","isActive":true,"hasWorker":true,"paused":false\}\],)"
      R"("slots":\[\{"kind":"asr","index":0,"retiring":false,"loaded":false,"busy":true,"inFlight":false,"claimed":true\},)"
      R"(\{"kind":"llm","index":0,"retiring":false,"loaded":false,"busy":false,"inFlight":false,"claimed":false\}\],)"
      R"("revision":(\d+),"timestamp":"[^"]+Z"\})");
  ASSERT_TRUE(std::regex_match(sent[0], m, first_form)) << sent[0];
  const auto revision = std::stoull(m[1]);
  // With an empty slot pool the slot list is empty; the next snapshot has the next revision.
  const std::regex second_form(R"(\{"tasks":\[.*\],"slots":\[\],"revision":(\d+),"timestamp":"[^"]+"\})");
  ASSERT_TRUE(std::regex_match(sent[1], m, second_form)) << sent[1];
  EXPECT_EQ(std::stoull(m[1]), revision + 1);
}

}  // namespace
}  // namespace quillet::queue_manager
