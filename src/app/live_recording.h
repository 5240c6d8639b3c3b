// The steps around the start of a live recording and its end: telling the front end that the live
// transcription found no free model, undoing a start whose recording worker did not start, marking a capture
// record as failed or cancelled, and telling the front end the state of a session.
//
// A live recording is admitted at once even when no speech or LLM slot is free for its live transcription.
// The capture start then calls, in order: warn_live_slots_blocked, then it starts the recording worker
// (launch_live_recording_worker does both, and undoes the start when the worker cannot start). The recording
// threads call stop_live_session and release_live_slot_claim when they end, mark_capture_failed when a
// recording was cancelled or failed, and emit_session_state ("processing", "Finalizing transcript") when the
// audio is handed over.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "audio/capture_record.h"
#include "audio/recording_state.h"
#include "core/error.h"
#include "documents/store/store.h"

namespace quillet::platform {
class App;
}
namespace quillet::queue_manager {
class QueueManager;
}
namespace quillet::review_history {
class SessionRegistry;
}
namespace quillet::core {
class Connection;
}
namespace quillet::db {
class AppDatabase;
}

namespace quillet::app {

using LiveSessionRegistry = audio::SessionMap<std::shared_ptr<incremental::LiveSession>>;
using LiveSlotClaimRegistry = audio::SessionMap<std::shared_ptr<audio::LiveSlotClaimCell>>;

// When the claim of `session_id` lacks its speech slot ("asr") or, needing one, its LLM slot ("llm"), and the
// queue runs other tasks with a worker that the user could pause, logs that and sends "live-slots-blocked"
// {"sessionId", "kinds", "victims" (their session ids, in queue order)}. Nothing when the cell holds no claim,
// nothing is missing, or nothing could be paused. The cell's lock is held only to read the claim.
void warn_live_slots_blocked(platform::App& app, const queue_manager::QueueManager& queue, std::string_view session_id,
                             audio::LiveSlotClaimCell& claim_cell);

// Removes the session's live transcription from the registry; then sets its three stop flags and sends the
// closing item through its work channel, whose sender it drops. Nothing without an entry.
void stop_live_session(LiveSessionRegistry& live_sessions, std::string_view session_id);

// Removes the session's claim cell from the registry; then empties the cell, which ends the session's claims
// on its speech and LLM slots. Nothing without an entry.
void release_live_slot_claim(LiveSlotClaimRegistry& claims, std::string_view session_id);

// The steps of mark_capture_failed that reach beyond the database; each starts as the service named above it,
// and tests replace some.
struct CaptureFailureSteps {
  CaptureFailureSteps();

  // audio::read_capture_record
  std::function<core::Result<audio::CaptureRecord>(std::string_view capture_id)> read_record;
  // documents::publish_dirty_documents
  std::function<core::Result<void>(core::Connection&, const std::vector<documents::DocumentFileChange>&)> publish;
  // application_api::mark_document_commit_pending
  std::function<void()> mark_commit_pending;
  // documents::remove_settled_device_commits, on the connection once the COMMIT has ended the transaction
  std::function<void(core::Connection&)> cleanup_device_commits;
};

// Records in the capture record that the capture was cancelled (`cancelled`) or failed, in one transaction on
// the application database under its lock: fails with "App database not initialized. Call db::init() first."
// when the database is not open and "Document storage is not initialized" when the document store is not
// ready; replays a pending document commit; reads the record (a capture id that is not a UUID: "Invalid
// capture ID"); sets "failure" unless it already is "cancelled"; publishes the record file and commits. A
// failed publication or commit rolls the transaction back, marks a document commit as pending and replays it at
// once; its error is returned. After a commit the device commits are cleaned up.
core::Result<void> mark_capture_failed(std::string_view capture_id, bool cancelled);
core::Result<void> mark_capture_failed(db::AppDatabase& database, const CaptureFailureSteps& steps,
                                       std::string_view capture_id, bool cancelled);

// Sends "state-changed" for a registered session with its session type, `state` and `message`; nothing for a
// session that is not registered.
void emit_session_state(platform::App& app, const review_history::SessionRegistry& sessions,
                        std::string_view session_id, std::string_view state, std::optional<std::string_view> message);

// The end of the live capture start, once the session is queued, holds what it could claim and
// "recording-started" was sent: warn_live_slots_blocked, then `start_worker`. When the worker cannot start,
// undoes the start in this order: stop_live_session, release_live_slot_claim, then set_tray_recording_state with
// the recording state's recording-active flag; and fails with "Could not start the recording worker: {}".
core::Result<void> launch_live_recording_worker(platform::App& app, const queue_manager::QueueManager& queue,
                                                audio::RecordingState& recording, std::string_view session_id,
                                                audio::LiveSlotClaimCell& claim_cell,
                                                std::move_only_function<core::Result<void>()> start_worker);

// A start that failed after its capture was accepted: logs the error, marks the capture failed (not cancelled)
// and sends the session's state "error" with the error text. A failure to mark the capture is logged.
void fail_accepted_capture_start(platform::App& app, const review_history::SessionRegistry& sessions,
                                 std::string_view capture_id, std::string_view session_id, std::string_view error_text);

}  // namespace quillet::app
