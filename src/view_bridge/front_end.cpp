#include "view_bridge/front_end.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "core/uuid.h"
#include "platform/shell.h"

namespace quillet::view_bridge {

namespace {

struct FrontEnds {
  std::mutex mutex;
  std::vector<std::shared_ptr<InProcessFrontEnd>> attached;
};

// Never destroyed, so that an attachment released during the process's exit still finds it.
FrontEnds& in_process_front_ends() {
  static auto* front_ends = new FrontEnds;
  return *front_ends;
}

}  // namespace

FrontEndAttachment::FrontEndAttachment(std::shared_ptr<InProcessFrontEnd> front_end)
    : front_end_(std::move(front_end)) {
  FrontEnds& front_ends = in_process_front_ends();
  std::lock_guard guard(front_ends.mutex);
  front_ends.attached.push_back(front_end_);
}

FrontEndAttachment::~FrontEndAttachment() {
  FrontEnds& front_ends = in_process_front_ends();
  std::lock_guard guard(front_ends.mutex);
  std::erase(front_ends.attached, front_end_);
}

core::Result<void> emit_request_event(platform::App& app, std::string_view name, std::string_view payload_json) {
  QUILLET_TRY(app.emit(name, payload_json));
  std::vector<std::shared_ptr<InProcessFrontEnd>> receivers;
  {
    FrontEnds& front_ends = in_process_front_ends();
    std::lock_guard guard(front_ends.mutex);
    receivers = front_ends.attached;
  }
  // Called without any lock held, so that a front end may answer at once.
  for (const auto& receiver : receivers) receiver->on_request_event(name, payload_json);
  return {};
}

core::Result<std::string> new_request_id() {
  auto id = core::Uuid::new_v4();
  if (!id) return std::unexpected(std::move(id).error());
  return id->to_string();
}

std::uint64_t expires_at_millis(Clock::time_point deadline) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto now_ms = std::max<std::int64_t>(0, duration_cast<milliseconds>(since_epoch).count());
  auto left_ms = std::max<std::int64_t>(0, duration_cast<milliseconds>(deadline - Clock::now()).count());
  return static_cast<std::uint64_t>(now_ms) + static_cast<std::uint64_t>(left_ms);
}

}  // namespace quillet::view_bridge
