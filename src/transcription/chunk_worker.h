// The chunk worker of the live transcription's sentence pipeline: one thread that receives the pipeline's
// sentence chunks (an index and a text) in the order they were sent, and stops when the pipeline state that owns
// it is released.
//
// Releasing the worker (dropping its ChunkWorker, which the pipeline state holds) sets the shared stop flag, sends
// the last chunk kStopChunkIndex with an empty text, and waits for the thread to end; the worker's body may end on
// the flag, on the last chunk or when the channel is closed. A failure that escapes the body (an exception) ends
// the thread and is dropped, never passed on to the releaser. Released on the worker thread itself (when the body
// held the last reference), the thread is left to end on its own instead of waiting for itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quillet::transcription {

struct SentenceChunk {
  std::uint32_t index = 0;
  std::string text;
  bool operator==(const SentenceChunk&) const = default;
};

// The index of the last chunk a released worker receives: all 32 bits set.
inline constexpr std::uint32_t kStopChunkIndex = 0xFFFFFFFFu;

// The receiving end of the worker's channel and the shared stop flag.
class ChunkInbox {
 public:
  // The next chunk in the order sent, waiting for one; none once the sending end is closed and nothing is left.
  std::optional<SentenceChunk> receive();
  bool stop_requested() const { return stop_.load(); }

 private:
  friend class ChunkWorker;
  bool send(SentenceChunk chunk);  // false once the receiving side is gone
  void close_sending();
  void close_receiving();

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<SentenceChunk> queue_;
  bool sending_open_ = true;
  bool receiving_open_ = true;
};

class ChunkWorker {
 public:
  using Body = std::function<void(ChunkInbox& inbox)>;

  // Starts `body` on the worker thread.
  explicit ChunkWorker(Body body);
  ChunkWorker(const ChunkWorker&) = delete;
  ChunkWorker& operator=(const ChunkWorker&) = delete;
  // Releases the worker as described above; returns once its thread has ended.
  ~ChunkWorker();

  // Sends a chunk to the worker; false when the worker has already ended.
  bool send(SentenceChunk chunk);

 private:
  std::shared_ptr<ChunkInbox> inbox_;
  std::mutex join_mutex_;
  std::optional<std::thread> thread_;  // taken out once, by the release
};

}  // namespace quillet::transcription
