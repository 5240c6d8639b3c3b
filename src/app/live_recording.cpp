#include "app/live_recording.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app/log_target.h"
#include "app/tray.h"
#include "application_api/document_commit.h"
#include "assistant/state_events.h"
#include "core/json/codec_io.h"
#include "core/log.h"
#include "core/sqlite.h"
#include "db/db.h"
#include "documents/store/device_commits.h"
#include "platform/shell.h"
#include "queue_manager/manager.h"
#include "review_history/session_registry.h"
#include "slots/slot.h"

namespace quillet::app {

namespace json = core::json;

namespace {


struct LiveSlotsBlocked {
  std::string session_id;
  std::vector<std::string> kinds;
  std::vector<std::string> victims;
};

const json::RecordSpec& describe(const LiveSlotsBlocked*) {
  using R = LiveSlotsBlocked;
  static const auto spec = json::record<R>("LiveSlotsBlocked", json::closed)
                               .field<&R::session_id>("sessionId")
                               .field<&R::kinds>("kinds")
                               .field<&R::victims>("victims")
                               .build();
  return spec;
}

}  // namespace

void warn_live_slots_blocked(platform::App& app, const queue_manager::QueueManager& queue, std::string_view session_id,
                             audio::LiveSlotClaimCell& claim_cell) {
  std::vector<std::string> kinds;
  {
    std::lock_guard guard(claim_cell.mutex);
    if (!claim_cell.claim) return;
    if (!claim_cell.claim->asr_slot()) kinds.emplace_back(slots::slot_class_name(slots::SlotClass::Asr));
    if (claim_cell.claim->needs_llm() && !claim_cell.claim->llm_slot())
      kinds.emplace_back(slots::slot_class_name(slots::SlotClass::Llm));
  }
  if (kinds.empty()) return;

  std::vector<std::string> victims;
  for (auto& task : queue.observe_queue_state().tasks) {
    if (task.is_active && task.has_worker && task.session_id != session_id) victims.push_back(std::move(task.session_id));
  }
  if (victims.empty()) return;

  QUILLET_LOG_INFO(kLogTarget, "Live recording found no free model — asking the user which task to pause")
      .field("session_id", session_id)
      .field("kinds", json::write_compact(nlohmann::json(kinds)))
      .field("victims", victims.size());
  LiveSlotsBlocked event{std::string(session_id), std::move(kinds), std::move(victims)};
  (void)app.emit("live-slots-blocked", json::to_text(event));
}

void stop_live_session(LiveSessionRegistry& live_sessions, std::string_view session_id) {
  auto removed = live_sessions.remove(session_id);
  if (!removed || !*removed) return;
  auto& session = **removed;
  session.stopped.store(true);
  session.finishing.store(true);
  session.cancelled.store(true);
  std::lock_guard guard(session.sender_mutex);
  if (session.sender) {
    auto sender = std::move(*session.sender);
    session.sender.reset();
    (void)sender.send(incremental::LiveWorkItem{});
    // Dropping the sender closes the channel.
  }
}

void release_live_slot_claim(LiveSlotClaimRegistry& claims, std::string_view session_id) {
  auto removed = claims.remove(session_id);
  if (!removed || !*removed) return;
  std::optional<audio::LiveSlotClaim> claim;
  {
    std::lock_guard guard((*removed)->mutex);
    claim = std::move((*removed)->claim);
    (*removed)->claim.reset();
  }
  // The claim is dropped here, outside the cell's lock, which ends the session's slot claims.
}

core::Result<void> mark_capture_failed(std::string_view capture_id, bool cancelled) {
  return mark_capture_failed(db::app_database(), {}, capture_id, cancelled);
}

CaptureFailureSteps::CaptureFailureSteps()
    : read_record([](std::string_view capture_id) { return audio::read_capture_record(capture_id); }),
      publish([](core::Connection& c, const std::vector<documents::DocumentFileChange>& changes) {
        return documents::publish_dirty_documents(c, changes);
      }),
      mark_commit_pending(application_api::mark_document_commit_pending),
      cleanup_device_commits(documents::remove_settled_device_commits) {}

core::Result<void> mark_capture_failed(db::AppDatabase& database, const CaptureFailureSteps& steps,
                                       std::string_view capture_id, bool cancelled) {
  return database.with_connection([&](core::Connection& c) -> core::Result<void> {
    if (!database.document_store_ready()) return core::fail("Document storage is not initialized");
    QUILLET_TRY(database.replay_pending_document_commit(c));
    std::optional<core::Transaction> transaction = QUILLET_TRY(core::Transaction::begin(c));

    auto record = steps.read_record(capture_id);
    if (!record) return core::fail(std::move(record).error());  // the transaction rolls back
    std::vector<documents::DocumentFileChange> changes;
    if (record->failure != audio::CaptureFailure::Cancelled) {
      record->failure = cancelled ? audio::CaptureFailure::Cancelled : audio::CaptureFailure::Failed;
      changes.push_back({audio::capture_record_path(capture_id), audio::serialize_capture_record(*record)});
    }

    // After a failed publication or commit the database work is undone and the document work replayed, so the
    // document store and the database agree again.
    auto undo = [&](core::Error error) -> core::Result<void> {
      transaction.reset();
      steps.mark_commit_pending();
      (void)database.replay_pending_document_commit(c);
      return core::fail(std::move(error));
    };
    if (auto published = steps.publish(c, changes); !published) return undo(std::move(published).error());
    if (auto done = transaction->commit(); !done) return undo(std::move(done).error());
    transaction.reset();
    steps.cleanup_device_commits(c);
    return {};
  });
}

void emit_session_state(platform::App& app, const review_history::SessionRegistry& sessions,
                        std::string_view session_id, std::string_view state, std::optional<std::string_view> message) {
  auto record = review_history::session_registry_get(sessions, session_id);
  if (!record) return;
  assistant::emit_state_changed(app, session_id, record->session_type, state, message);
}

core::Result<void> launch_live_recording_worker(platform::App& app, const queue_manager::QueueManager& queue,
                                                audio::RecordingState& recording, std::string_view session_id,
                                                audio::LiveSlotClaimCell& claim_cell,
                                                std::move_only_function<core::Result<void>()> start_worker) {
  warn_live_slots_blocked(app, queue, session_id, claim_cell);
  auto started = start_worker();
  if (started) return {};
  stop_live_session(recording.live_sessions, session_id);
  release_live_slot_claim(recording.live_slot_claims, session_id);
  set_tray_recording_state(app, recording.recording_active());
  return core::fail(fmt::format("Could not start the recording worker: {}", started.error().full_text()));
}

void fail_accepted_capture_start(platform::App& app, const review_history::SessionRegistry& sessions,
                                 std::string_view capture_id, std::string_view session_id, std::string_view error_text) {
  QUILLET_LOG_ERROR(kLogTarget, "Live recording start failed after the capture was accepted")
      .field("session_id", session_id)
      .field("error", error_text);
  if (auto marked = mark_capture_failed(capture_id, false); !marked) {
    QUILLET_LOG_ERROR(kLogTarget, "Could not mark the capture as failed")
        .field("capture_id", capture_id)
        .field("error", marked.error().full_text());
  }
  emit_session_state(app, sessions, session_id, "error", error_text);
}

}  // namespace quillet::app
