// The recording and capture state of the application state (its `recording` component). At start-up it holds
// no session; the live sessions, their slot claims and the capture state arrive with the recording features.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillet::audio {

class RecordingState {
 public:
  // Registers a running recording or processing session with its type.
  void add_running_session(std::string session_id, std::string session_type);
  void remove_running_session(const std::string& session_id);
  // A snapshot of the ids of the running recording and processing sessions.
  std::vector<std::string> running_session_ids() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> running_sessions_;
};

}  // namespace quillet::audio
