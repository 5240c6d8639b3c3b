#include "transcription/chunk_worker.h"

#include <utility>

namespace quillet::transcription {

std::optional<SentenceChunk> ChunkInbox::receive() {
  std::unique_lock guard(mutex_);
  arrived_.wait(guard, [&] { return !queue_.empty() || !sending_open_; });
  if (queue_.empty()) return std::nullopt;
  SentenceChunk chunk = std::move(queue_.front());
  queue_.pop_front();
  return chunk;
}

bool ChunkInbox::send(SentenceChunk chunk) {
  {
    std::lock_guard guard(mutex_);
    if (!receiving_open_) return false;
    queue_.push_back(std::move(chunk));
  }
  arrived_.notify_one();
  return true;
}

void ChunkInbox::close_sending() {
  {
    std::lock_guard guard(mutex_);
    sending_open_ = false;
  }
  arrived_.notify_all();
}

void ChunkInbox::close_receiving() {
  std::lock_guard guard(mutex_);
  receiving_open_ = false;
  queue_.clear();
}

ChunkWorker::ChunkWorker(Body body) : inbox_(std::make_shared<ChunkInbox>()) {
  thread_.emplace([inbox = inbox_, body = std::move(body)] {
    try {
      body(*inbox);
    } catch (...) {
      // An abnormal end of the worker is dropped; the releaser only waits for the thread.
    }
    inbox->close_receiving();
  });
}

ChunkWorker::~ChunkWorker() {
  inbox_->stop_.store(true);
  (void)inbox_->send(SentenceChunk{kStopChunkIndex, {}});
  inbox_->close_sending();
  std::optional<std::thread> thread;
  {
    std::lock_guard guard(join_mutex_);
    thread = std::exchange(thread_, std::nullopt);
  }
  if (!thread) return;
  if (thread->get_id() == std::this_thread::get_id()) {
    thread->detach();
  } else {
    thread->join();
  }
}

bool ChunkWorker::send(SentenceChunk chunk) { return inbox_->send(std::move(chunk)); }

}  // namespace quillet::transcription
