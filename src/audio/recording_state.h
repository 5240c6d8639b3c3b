// The recording state of the application: the registries through which the recording paths find a session's
// live transcription, its model slot claims and whether it runs, and the flag that a recording is active.
//
// It holds the registries that the live-recording start and rollback steps and the idle background work need,
// and no state of hotkey starts, assistant voice or capture bookkeeping.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "incremental/live_session.h"

namespace quillet::slots {
class AsrSlot;
class LlmSlot;
}  // namespace quillet::slots

namespace quillet::audio {

// A map from session id to a value, behind its own lock. The lock is held only inside each call.
template <class V>
class SessionMap {
 public:
  // Stores `value` under `session_id`, replacing an earlier entry.
  void insert(std::string session_id, V value) {
    std::lock_guard guard(mutex_);
    entries_.insert_or_assign(std::move(session_id), std::move(value));
  }
  // Takes the entry out; none when there was none.
  std::optional<V> remove(std::string_view session_id) {
    std::lock_guard guard(mutex_);
    auto found = entries_.find(std::string(session_id));
    if (found == entries_.end()) return std::nullopt;
    V value = std::move(found->second);
    entries_.erase(found);
    return value;
  }
  std::optional<V> find(std::string_view session_id) const {
    std::lock_guard guard(mutex_);
    auto found = entries_.find(std::string(session_id));
    if (found == entries_.end()) return std::nullopt;
    return found->second;
  }
  // A snapshot of the keys.
  std::vector<std::string> session_ids() const {
    std::lock_guard guard(mutex_);
    std::vector<std::string> ids;
    ids.reserve(entries_.size());
    for (const auto& entry : entries_) ids.push_back(entry.first);
    return ids;
  }
  bool empty() const {
    std::lock_guard guard(mutex_);
    return entries_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, V> entries_;
};

// The model slots that one live recording session holds for its live transcription. Dropping the claim ends
// the session's claims on both slots; a claim of another session on the same slot stays.
class LiveSlotClaim {
 public:
  LiveSlotClaim(std::string session_id, std::shared_ptr<slots::AsrSlot> asr_slot, std::shared_ptr<slots::LlmSlot> llm_slot,
                bool needs_llm);
  LiveSlotClaim(LiveSlotClaim&& other) noexcept = default;
  LiveSlotClaim& operator=(LiveSlotClaim&& other) noexcept;
  LiveSlotClaim(const LiveSlotClaim&) = delete;
  LiveSlotClaim& operator=(const LiveSlotClaim&) = delete;
  ~LiveSlotClaim();

  const std::string& session_id() const { return session_id_; }
  const std::shared_ptr<slots::AsrSlot>& asr_slot() const { return asr_slot_; }
  const std::shared_ptr<slots::LlmSlot>& llm_slot() const { return llm_slot_; }
  // The live transcription also needs an LLM slot.
  bool needs_llm() const { return needs_llm_; }

 private:
  void release();

  std::string session_id_;
  std::shared_ptr<slots::AsrSlot> asr_slot_;
  std::shared_ptr<slots::LlmSlot> llm_slot_;
  bool needs_llm_ = false;
};

// The shared cell that the start path creates for a session's claim: a lock and the optional claim.
struct LiveSlotClaimCell {
  std::mutex mutex;
  std::optional<LiveSlotClaim> claim;
};

// What a running recording or processing session is registered with; the recording and processing paths give
// it its content.
struct RunningSession {};

struct RecordingState {
  SessionMap<std::shared_ptr<incremental::LiveSession>> live_sessions;
  SessionMap<std::shared_ptr<LiveSlotClaimCell>> live_slot_claims;
  SessionMap<RunningSession> running_sessions;

  // A recording is active (what the tray shows).
  bool recording_active() const {
    std::lock_guard guard(flag_mutex_);
    return recording_active_;
  }
  void set_recording_active(bool active) {
    std::lock_guard guard(flag_mutex_);
    recording_active_ = active;
  }

 private:
  mutable std::mutex flag_mutex_;
  bool recording_active_ = false;
};

}  // namespace quillet::audio
