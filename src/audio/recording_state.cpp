#include "audio/recording_state.h"

#include <utility>

namespace quillet::audio {

void RecordingState::add_running_session(std::string session_id, std::string session_type) {
  std::lock_guard guard(mutex_);
  running_sessions_.insert_or_assign(std::move(session_id), std::move(session_type));
}

void RecordingState::remove_running_session(const std::string& session_id) {
  std::lock_guard guard(mutex_);
  running_sessions_.erase(session_id);
}

std::vector<std::string> RecordingState::running_session_ids() const {
  std::lock_guard guard(mutex_);
  std::vector<std::string> ids;
  ids.reserve(running_sessions_.size());
  for (const auto& entry : running_sessions_) ids.push_back(entry.first);
  return ids;
}

}  // namespace quillet::audio
