#include "transcription/chunk_worker.h"

#include <future>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace quillet::transcription {
namespace {

TEST(ChunkWorker, ReleaseStopsTheWorkerAndWaitsForIt) {
  std::vector<SentenceChunk> received;
  bool saw_stop_flag = false;
  {
    ChunkWorker worker([&](ChunkInbox& inbox) {
      while (auto chunk = inbox.receive()) {
        received.push_back(*chunk);
        if (chunk->index == kStopChunkIndex) {
          saw_stop_flag = inbox.stop_requested();
          return;
        }
      }
    });
    EXPECT_TRUE(worker.send({0, "Hello."}));
    EXPECT_TRUE(worker.send({1, "World."}));
  }
  // The release returned only after the worker ended: what it received is complete.
  EXPECT_EQ(received, (std::vector<SentenceChunk>{{0, "Hello."}, {1, "World."}, {kStopChunkIndex, ""}}));
  EXPECT_TRUE(saw_stop_flag);
}

TEST(ChunkWorker, AnAbnormalOrEarlyEndDoesNotFailTheRelease) {
  std::promise<void> failing;
  {
    ChunkWorker worker([&](ChunkInbox&) {
      failing.set_value();
      throw std::runtime_error("worker failed");
    });
    failing.get_future().wait();
  }
  // A worker that returned before its release: the release's last chunk has nobody to go to.
  std::promise<void> ended;
  auto ended_future = ended.get_future();
  {
    ChunkWorker early([&](ChunkInbox&) { ended.set_value(); });
    ended_future.wait();
  }
}

TEST(ChunkWorker, ReleasedOnItsOwnThreadEndsWithoutWaitingForItself) {
  auto released = std::make_shared<std::promise<void>>();
  auto started = std::make_shared<std::promise<void>>();
  auto holder = std::make_shared<std::unique_ptr<ChunkWorker>>();
  auto released_future = released->get_future();
  auto started_future = std::make_shared<std::shared_future<void>>(started->get_future().share());
  *holder = std::make_unique<ChunkWorker>([holder, released, started_future](ChunkInbox&) {
    started_future->wait();
    holder->reset();  // the last reference goes on the worker thread
    released->set_value();
  });
  started->set_value();
  released_future.wait();
}

}  // namespace
}  // namespace quillet::transcription
