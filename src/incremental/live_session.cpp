#include "incremental/live_session.h"

namespace quillet::incremental {

class LiveWorkChannel {
 public:
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<LiveWorkItem> items;
  bool sender_gone = false;
  bool receiver_gone = false;
};

LiveWorkSender::~LiveWorkSender() {
  if (!channel_) return;
  {
    std::lock_guard guard(channel_->mutex);
    channel_->sender_gone = true;
  }
  channel_->ready.notify_all();
}

bool LiveWorkSender::send(LiveWorkItem item) {
  {
    std::lock_guard guard(channel_->mutex);
    if (channel_->receiver_gone) return false;
    channel_->items.push_back(std::move(item));
  }
  channel_->ready.notify_one();
  return true;
}

LiveWorkReceiver::~LiveWorkReceiver() {
  if (!channel_) return;
  std::lock_guard guard(channel_->mutex);
  channel_->receiver_gone = true;
}

std::optional<LiveWorkItem> LiveWorkReceiver::receive() {
  std::unique_lock guard(channel_->mutex);
  channel_->ready.wait(guard, [&] { return !channel_->items.empty() || channel_->sender_gone; });
  if (channel_->items.empty()) return std::nullopt;
  auto item = std::move(channel_->items.front());
  channel_->items.pop_front();
  return item;
}

std::optional<LiveWorkItem> LiveWorkReceiver::try_receive() {
  std::lock_guard guard(channel_->mutex);
  if (channel_->items.empty()) return std::nullopt;
  auto item = std::move(channel_->items.front());
  channel_->items.pop_front();
  return item;
}

bool LiveWorkReceiver::closed() const {
  std::lock_guard guard(channel_->mutex);
  return channel_->sender_gone;
}

std::pair<LiveWorkSender, LiveWorkReceiver> live_work_channel() {
  auto channel = std::make_shared<LiveWorkChannel>();
  return {LiveWorkSender(channel), LiveWorkReceiver(channel)};
}

}  // namespace quillet::incremental
