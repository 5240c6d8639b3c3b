// The live transcription of one recording, as the recording state registers it under its session id: the stop
// flags that end the live work and the sending end of the live worker's work channel.
//
// This is the handle that the recording paths use to stop the live work; the live worker (chunking,
// recognition, post-editing) is not part of this module.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quillet::incremental {

// One item of work for the live worker: audio samples, or, when empty, the closing item that tells the worker
// that no more audio follows.
struct LiveWorkItem {
  std::vector<float> samples;

  bool is_closing() const { return samples.empty(); }
};

class LiveWorkChannel;

// The one sending end of a work channel. Dropping it closes the channel.
class LiveWorkSender {
 public:
  explicit LiveWorkSender(std::shared_ptr<LiveWorkChannel> channel) : channel_(std::move(channel)) {}
  LiveWorkSender(LiveWorkSender&&) noexcept = default;
  LiveWorkSender& operator=(LiveWorkSender&&) noexcept = default;
  ~LiveWorkSender();

  // False when the receiving end is gone.
  bool send(LiveWorkItem item);

 private:
  std::shared_ptr<LiveWorkChannel> channel_;
};

// The receiving end, held by the live worker.
class LiveWorkReceiver {
 public:
  explicit LiveWorkReceiver(std::shared_ptr<LiveWorkChannel> channel) : channel_(std::move(channel)) {}
  LiveWorkReceiver(LiveWorkReceiver&&) noexcept = default;
  LiveWorkReceiver& operator=(LiveWorkReceiver&&) noexcept = default;
  ~LiveWorkReceiver();

  // The next item, waiting for one; none once the channel is closed and empty.
  std::optional<LiveWorkItem> receive();
  // The next item if one is queued; none otherwise.
  std::optional<LiveWorkItem> try_receive();
  // The sender was dropped.
  bool closed() const;

 private:
  std::shared_ptr<LiveWorkChannel> channel_;
};

std::pair<LiveWorkSender, LiveWorkReceiver> live_work_channel();

struct LiveSession {
  // Set to stop the live work: the whole session, its final pass, and its cancellation.
  std::atomic<bool> stopped{false};
  std::atomic<bool> finishing{false};
  std::atomic<bool> cancelled{false};

  // The work channel's sending end; taken out (leaving none) to close the channel.
  std::mutex sender_mutex;
  std::optional<LiveWorkSender> sender;
};

}  // namespace quillet::incremental
