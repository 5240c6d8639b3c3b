// The registry of recording and processing sessions: for each session id, its processing choices, its
// session type and the memos it writes into. The setup step creates it empty; the processing commands
// register sessions, and session events and the queue workers read them.
//
// The registry stores and copies entries; nothing in the program registers a session in it.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/processing_config.h"

namespace quillet::review_history {

struct SessionRecord {
  settings::ProcessingConfig config;
  std::string session_type;           // "memo", ...
  std::vector<std::string> memo_links;  // the memos the session writes into

  bool operator==(const SessionRecord&) const = default;
};

class SessionRegistry {
 public:
  // Registers `record` under `session_id`, replacing an earlier one.
  void insert(std::string session_id, SessionRecord record);
  void remove(std::string_view session_id);
  std::optional<SessionRecord> get(std::string_view session_id) const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, SessionRecord> sessions_;
};

// A copy of the session's record, or none when the session is not registered.
std::optional<SessionRecord> session_registry_get(const SessionRegistry& registry, std::string_view session_id);

}  // namespace quillet::review_history
