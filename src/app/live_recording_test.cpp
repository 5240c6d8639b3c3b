#include "app/live_recording.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "app/tray.h"
#include "app_testing/headless_app.h"
#include "core/api_error.h"
#include "core/sqlite.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "memos/migrations/schema.h"
#include "platform/shell_headless.h"
#include "queue_manager/manager.h"
#include "review_history/session_registry.h"
#include "slots/pool.h"

namespace quillet::app {
namespace {

namespace fs = std::filesystem;
using platform::HeadlessApp;

constexpr const char* kCapture = "0b6f6d43-5d6a-4b7e-9a51-3e2f0c8a9d11";
constexpr const char* kSession = "5b1e2c3d-4a5b-4c6d-8e7f-901a2b3c4d5e";

// A temporary data directory (so the document store lies inside the test's folder), an application with its
// tray, a queue, a slot pool and the recording state.
class LiveRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    app = app_testing::new_headless_app();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(build_tray(*app));
    TRAY_RECORDING.store(true);
  }
  std::vector<std::string> sent(std::string_view name) const { return app_testing::emitted_payloads(*app, name); }

  // Registers a live session with its work channel and a claim cell for `kSession`.
  incremental::LiveWorkReceiver register_live_session(std::shared_ptr<incremental::LiveSession>& session) {
    session = std::make_shared<incremental::LiveSession>();
    auto [sender, receiver] = incremental::live_work_channel();
    session->sender.emplace(std::move(sender));
    recording.live_sessions.insert(kSession, session);
    return std::move(receiver);
  }
  std::shared_ptr<audio::LiveSlotClaimCell> register_claim(bool with_asr, bool with_llm, bool needs_llm) {
    auto cell = std::make_shared<audio::LiveSlotClaimCell>();
    auto asr = with_asr ? pool.add_asr_slot() : nullptr;
    auto llm = with_llm ? pool.add_llm_slot() : nullptr;
    if (asr) asr->set_claim(kSession);
    if (llm) llm->set_claim(kSession);
    cell->claim.emplace(kSession, asr, llm, needs_llm);
    recording.live_slot_claims.insert(kSession, cell);
    return cell;
  }

  quillet::test_support::TempDir dir_{"live"};
  const fs::path root_ = dir_.path();
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", (root_ / "data").string()};
  std::shared_ptr<HeadlessApp> app;
  queue_manager::QueueManager queue;
  slots::SlotPool pool;
  audio::RecordingState recording;
};

TEST_F(LiveRecording, LiveSlotsBlockedOnlyWhenSomethingIsMissingAndSomethingCouldBePaused) {
  queue.add_task({kSession, true, false});
  queue.register_worker(kSession);
  struct Case {
    const char* name;
    bool asr, llm, needs_llm;
    std::vector<queue_manager::QueueTask> others;
    std::vector<std::string> workers;
    const char* payload;  // none: no event
  } cases[] = {
      {"both slots held", true, true, true, {{"t1", true, false}}, {"t1"}, nullptr},
      {"speech slot held, no LLM needed", true, false, false, {{"t1", true, false}}, {"t1"}, nullptr},
      {"only the recording itself runs", false, false, true, {}, {}, nullptr},
      {"no active task with a worker", false, false, true, {{"t1", true, false}, {"t2", false, false}}, {"t2"}, nullptr},
      {"speech slot missing", false, true, true, {{"t1", true, false}}, {"t1"},
       R"({"sessionId":"5b1e2c3d-4a5b-4c6d-8e7f-901a2b3c4d5e","kinds":["asr"],"victims":["t1"]})"},
      {"both missing, victims in queue order", false, false, true,
       {{"t1", true, false}, {"t2", false, false}, {"t3", true, false}}, {"t3", "t1", "t2"},
       R"({"sessionId":"5b1e2c3d-4a5b-4c6d-8e7f-901a2b3c4d5e","kinds":["asr","llm"],"victims":["t1","t3"]})"},
      {"LLM slot missing", true, false, true, {{"t1", true, false}}, {"t1"},
       R"({"sessionId":"5b1e2c3d-4a5b-4c6d-8e7f-901a2b3c4d5e","kinds":["llm"],"victims":["t1"]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& task : c.others) queue.add_task(task);
    for (const auto& worker : c.workers) queue.register_worker(worker);
    auto cell = register_claim(c.asr, c.llm, c.needs_llm);
    const auto before = sent("live-slots-blocked").size();
    warn_live_slots_blocked(*app, queue, kSession, *cell);
    auto after = sent("live-slots-blocked");
    if (c.payload) {
      ASSERT_EQ(after.size(), before + 1);
      EXPECT_EQ(after.back(), c.payload);
    } else {
      EXPECT_EQ(after.size(), before);
    }
    for (const auto& task : c.others) queue.remove_task(task.session_id);
    for (const auto& worker : c.workers) queue.unregister_worker(worker);
  }
  // A cell without a claim says nothing.
  audio::LiveSlotClaimCell empty;
  queue.add_task({"t1", true, false});
  queue.register_worker("t1");
  warn_live_slots_blocked(*app, queue, kSession, empty);
  EXPECT_EQ(sent("live-slots-blocked").size(), 3u);
}

TEST_F(LiveRecording, StoppingALiveSessionFlagsItAndClosesItsChannel) {
  std::shared_ptr<incremental::LiveSession> session;
  auto receiver = register_live_session(session);
  stop_live_session(recording.live_sessions, kSession);
  EXPECT_TRUE(recording.live_sessions.empty());
  EXPECT_TRUE(session->stopped && session->finishing && session->cancelled);
  auto closing = receiver.receive();
  ASSERT_TRUE(closing.has_value());
  EXPECT_TRUE(closing->is_closing());
  EXPECT_EQ(receiver.receive(), std::nullopt);  // the sender is gone
  EXPECT_FALSE(session->sender.has_value());

  // Unknown sessions and second stops change nothing.
  stop_live_session(recording.live_sessions, kSession);
  stop_live_session(recording.live_sessions, "unknown");
}

TEST_F(LiveRecording, ReleasingAClaimEndsItsSlotClaimsOnly) {
  auto cell = register_claim(true, true, true);
  auto asr = cell->claim->asr_slot();
  auto llm = cell->claim->llm_slot();
  auto other = pool.add_asr_slot();
  other->set_claim("another");
  release_live_slot_claim(recording.live_slot_claims, kSession);
  EXPECT_TRUE(recording.live_slot_claims.empty());
  EXPECT_FALSE(cell->claim.has_value());
  EXPECT_EQ(asr->claim_session(), std::nullopt);
  EXPECT_EQ(llm->claim_session(), std::nullopt);
  EXPECT_EQ(other->claim_session(), "another");
  release_live_slot_claim(recording.live_slot_claims, kSession);  // never registered now: nothing
}

TEST_F(LiveRecording, WorkerStartFailureUndoesTheStartInOrder) {
  std::shared_ptr<incremental::LiveSession> session;
  auto receiver = register_live_session(session);
  auto cell = register_claim(false, false, true);
  queue.add_task({"t1", true, false});
  queue.register_worker("t1");
  recording.set_recording_active(false);

  std::vector<std::string> seen;
  auto result = launch_live_recording_worker(*app, queue, recording, kSession, *cell, [&]() -> core::Result<void> {
    // The user was asked before the worker starts; nothing was undone yet.
    seen.push_back("warned=" + std::to_string(sent("live-slots-blocked").size()));
    seen.push_back("session=" + std::to_string(!recording.live_sessions.empty()));
    return core::fail("no threads left");
  });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "Could not start the recording worker: no threads left");
  EXPECT_EQ(seen, (std::vector<std::string>{"warned=1", "session=1"}));
  EXPECT_TRUE(recording.live_sessions.empty());
  EXPECT_TRUE(session->stopped);
  EXPECT_TRUE(receiver.receive()->is_closing());
  EXPECT_TRUE(recording.live_slot_claims.empty());
  EXPECT_FALSE(cell->claim.has_value());
  EXPECT_FALSE(TRAY_RECORDING.load());
  EXPECT_EQ(app->tray_record(kTrayId)->title, "Velmora");
}

TEST_F(LiveRecording, StartedWorkerKeepsEverything) {
  std::shared_ptr<incremental::LiveSession> session;
  auto receiver = register_live_session(session);
  auto cell = register_claim(true, false, false);
  int starts = 0;
  auto result = launch_live_recording_worker(*app, queue, recording, kSession, *cell, [&]() -> core::Result<void> {
    ++starts;
    return {};
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(recording.live_sessions.empty());
  EXPECT_FALSE(session->stopped);
  EXPECT_TRUE(cell->claim.has_value());
  EXPECT_TRUE(TRAY_RECORDING.load());
}

TEST_F(LiveRecording, SessionStateOnlyForRegisteredSessions) {
  review_history::SessionRegistry sessions;
  emit_session_state(*app, sessions, kSession, "processing", "Finalizing transcript");
  EXPECT_TRUE(sent("state-changed").empty());
  sessions.insert(kSession, review_history::SessionRecord{{}, "memo", {}});
  emit_session_state(*app, sessions, kSession, "processing", "Finalizing transcript");
  emit_session_state(*app, sessions, kSession, "error", std::nullopt);
  auto events = sent("state-changed");
  ASSERT_EQ(events.size(), 2u);
  // The timestamp is the current time; the rest is fixed.
  auto without_time = [](const std::string& payload) {
    return std::regex_replace(payload, std::regex(R"("timestamp":"[^"]+")"), R"("timestamp":"T")");
  };
  const std::string head = std::string(R"({"sessionId":")") + kSession + R"(","sessionType":"memo",)";
  EXPECT_EQ(without_time(events[0]),
            head + R"("state":"processing","message":"Finalizing transcript","timestamp":"T"})");
  EXPECT_EQ(without_time(events[1]), head + R"("state":"error","message":null,"timestamp":"T"})");
}

TEST_F(LiveRecording, AcceptedCaptureStartFailureReportsTheErrorState) {
  review_history::SessionRegistry sessions;
  sessions.insert(kSession, review_history::SessionRecord{{}, "memo", {}});
  // The process-wide database is not open here, so marking the capture fails; the state is sent all the same.
  fail_accepted_capture_start(*app, sessions, kCapture, kSession, "Could not start the recording worker: x");
  auto events = sent("state-changed");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find(R"("state":"error","message":"Could not start the recording worker: x")"), std::string::npos);
}

// --- marking a capture failed ---

// The application's memo tables (publication routes the reports of deleted memos) and a probe table.
core::Result<void> create_probe(core::Connection& c) {
  QUILLET_TRY(memos::create_device_state_schema(c));
  return c.execute("CREATE TABLE probe (v INTEGER)");
}

class MarkCaptureFailed : public LiveRecording {
 protected:
  void SetUp() override {
    LiveRecording::SetUp();
    ASSERT_TRUE(database.init(root_ / "db", &create_probe).has_value());
    fs::create_directories(root_ / "data");
    ASSERT_TRUE(documents::open_document_store().has_value());
    database.set_document_store_hooks(db::DocumentStoreHooks{
        [this] { return ready; },
        [this](core::Connection&) -> core::Result<void> {
          trace.push_back("replay");
          return {};
        },
        {}});
    steps.mark_commit_pending = [this] { trace.push_back("pending"); };
    steps.cleanup_device_commits = [this](core::Connection&) { trace.push_back("cleanup"); };
    steps.publish = [this](core::Connection& c, const std::vector<documents::DocumentFileChange>& changes) {
      trace.push_back("publish " + std::to_string(changes.size()));
      if (publish_fails) {
        EXPECT_TRUE(c.execute("INSERT INTO probe VALUES (1)").has_value());
        return core::Result<void>(core::fail("disk full"));
      }
      return documents::publish_dirty_documents(c, changes);
    };
  }

  fs::path record_file(std::string_view id = kCapture) const {
    return root_ / "data" / "document-store" / "captures" / (std::string(id) + ".json");
  }
  void store(std::optional<audio::CaptureFailure> failure) {
    audio::CaptureRecord record;
    record.capture_id = kCapture;
    record.session_id = kSession;
    record.instance = "run";
    record.failure = failure;
    fs::create_directories(record_file().parent_path());
    std::ofstream(record_file(), std::ios::binary) << audio::serialize_capture_record(record);
  }
  std::optional<audio::CaptureFailure> stored_failure() const {
    auto read = audio::read_capture_record(kCapture);
    EXPECT_TRUE(read.has_value());
    return read ? read->failure : std::nullopt;
  }
  std::string file_text() const {
    std::ifstream in(record_file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool transaction_open() {
    return !*database.with_connection([](core::Connection& c) -> core::Result<bool> { return c.is_autocommit(); });
  }
  std::int64_t probe_rows() {
    return *database.with_connection([](core::Connection& c) -> core::Result<std::int64_t> {
      auto statement = QUILLET_TRY(c.prepare("SELECT COUNT(*) FROM probe"));
      auto count = QUILLET_TRY(statement.query_one([](const core::Statement& s) { return s.column_int64(0); }));
      return count.value_or(-1);
    });
  }

  db::AppDatabase database;
  CaptureFailureSteps steps;
  bool ready = true;
  bool publish_fails = false;
  std::vector<std::string> trace;
};

TEST_F(MarkCaptureFailed, FailureIsRecordedButCancellationIsNeverOverwritten) {
  using F = audio::CaptureFailure;
  struct Case {
    std::optional<F> stored;
    bool cancelled;
    F expected;
    bool written;
  } cases[] = {
      {std::nullopt, false, F::Failed, true},
      {std::nullopt, true, F::Cancelled, true},
      {F::Failed, true, F::Cancelled, true},
      {F::Failed, false, F::Failed, true},
      {F::Cancelled, false, F::Cancelled, false},
      {F::Cancelled, true, F::Cancelled, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? (*c.stored == F::Failed ? "failed" : "cancelled") : "none") +
                 (c.cancelled ? " + cancel" : " + fail"));
    store(c.stored);
    const auto before = file_text();
    trace.clear();
    auto marked = mark_capture_failed(database, steps, kCapture, c.cancelled);
    ASSERT_TRUE(marked.has_value()) << marked.error().full_text();
    EXPECT_EQ(stored_failure(), c.expected);
    if (!c.written) {
      EXPECT_EQ(file_text(), before);
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"replay", std::string("publish ") + (c.written ? "1" : "0"), "cleanup"}));
    EXPECT_FALSE(transaction_open());
  }
}

TEST_F(MarkCaptureFailed, ChecksTheDatabaseBeforeTheDocumentStore) {
  db::AppDatabase closed;
  closed.set_document_store_hooks(db::DocumentStoreHooks{[] { return false; }, {}, {}});
  auto not_open = mark_capture_failed(closed, steps, kCapture, false);
  ASSERT_FALSE(not_open.has_value());
  EXPECT_EQ(not_open.error().message(), "App database not initialized. Call db::init() first.");

  ready = false;
  auto not_ready = mark_capture_failed(database, steps, kCapture, false);
  ASSERT_FALSE(not_ready.has_value());
  EXPECT_EQ(not_ready.error().message(), "Document storage is not initialized");
  EXPECT_TRUE(trace.empty());
}

TEST_F(MarkCaptureFailed, AnInvalidCaptureIdRollsBackAndWritesNothing) {
  auto marked = mark_capture_failed(database, steps, "not-a-uuid", true);
  ASSERT_FALSE(marked.has_value());
  auto* api = core::find_api_error(marked.error());
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api->message, "Invalid capture ID");
  EXPECT_EQ(trace, std::vector<std::string>{"replay"});
  EXPECT_FALSE(transaction_open());
  EXPECT_FALSE(fs::exists(root_ / "data" / "document-store" / "captures"));
}

TEST_F(MarkCaptureFailed, FailedPublicationRollsBackMarksPendingAndReplays) {
  store(std::nullopt);
  const auto before = file_text();
  publish_fails = true;
  auto marked = mark_capture_failed(database, steps, kCapture, false);
  ASSERT_FALSE(marked.has_value());
  EXPECT_EQ(marked.error().message(), "disk full");
  EXPECT_EQ(trace, (std::vector<std::string>{"replay", "publish 1", "pending", "replay"}));
  EXPECT_EQ(probe_rows(), 0);  // the statement inside the transaction was undone
  EXPECT_FALSE(transaction_open());
  EXPECT_EQ(file_text(), before);
}

}  // namespace
}  // namespace quillet::app
