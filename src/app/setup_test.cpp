#include "app/setup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agent_task/diagnostic_writer.h"
#include "app/app_config.h"
#include "app/automation_endpoint.h"
#include "app/setup_stages.h"
#include "app_testing/headless_app.h"
#include "app_testing/test_folder.h"
#include "application_api/api_entry.h"
#include "application_api/dispatcher.h"
#include "application_api/document_commit.h"
#include "automation_ipc/endpoint.h"
#include "automation_ipc/renderer_bridge.h"
#include "core/crypto.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/sqlite.h"
#include "memo_files/root.h"
#include "memos/migrations/driver.h"
#include "memos/migrations/early_steps.h"
#include "panel_notifications/services.h"
#include "platform/shell_headless.h"
#include "startup_recovery/recovery_start.h"
#include "state/app_state.h"
#include "view_bridge/app_handle.h"
#include "view_bridge/view_registry.h"

namespace quillet::app {
namespace {

namespace fs = std::filesystem;
using platform::HeadlessApp;
using platform::HeadlessOp;

const db::SchemaBootstrap kBootstrap = static_cast<db::SchemaBootstrap>(&memos::bootstrap_schema);

core::Result<void> exec(db::AppDatabase& database, const std::string& sql) {
  return database.with_connection([&](core::Connection& c) { return c.execute(sql); });
}

// One start of the application: a folder of its own, a database and a headless shell.
struct Start {
  explicit Start(const std::string& name) : folder(name) {
    auto created = HeadlessApp::create(application_config());
    EXPECT_TRUE(created.has_value());
    if (created) app = std::move(*created);
  }
  // The launch threads of a full start stop with the test, and the run-log maintenance it requested is done,
  // before its folder goes.
  ~Start() {
    if (auto started = app ? app->try_state<state::AppState>() : nullptr) started->launch_threads->stop();
    agent_task::diagnostic_writer_queue().drain();
  }

  core::Result<void> run() { return setup_application(*app, database, kBootstrap); }

  // Only the storage stage, with the document store's gate hooks installed as the setup step installs them.
  core::Result<bool> run_storage_only() {
    database.set_document_store_hooks(application_api::document_store_hooks());
    setup_detail::SetupContext ctx{*app, database, folder.data(),
                                   [this] { return database.init(folder.data(), kBootstrap); }};
    return setup_detail::run_storage_stage(ctx);
  }

  // Opens the database before the setup step does (the step then finds it open), so that a test can put rows
  // into it first.
  void open_database_early() { ASSERT_TRUE(database.init(folder.data(), kBootstrap).has_value()); }

  fs::path endpoint_file() const { return folder.data() / automation_ipc::kEndpointFileName; }

  fs::path runtime_dir() {
    fs::create_directories(folder.data());
    const std::string profile = core::sha256_hex(fs::canonical(folder.data()).string());
    return folder.run() / automation_runtime_dir_name(::geteuid(), profile);
  }

  // The failure text shown by a recovery start, checked against the recovery window's script.
  std::string recovery_text() {
    auto state = app->try_state<startup_recovery::StartupErrorState>();
    if (state == nullptr) return "(no recovery start)";
    const auto window = app->window_record("main");
    EXPECT_TRUE(window.has_value());
    if (window) {
      EXPECT_EQ(window->options.title, "Velmora \u2014 Recovery");
      EXPECT_EQ(window->options.initialization_scripts,
                std::vector<std::string>{startup_recovery::startup_error_script(state->failure_text)});
    }
    return state->failure_text;
  }

  // Nothing after the storage stage ran.
  void expect_nothing_else_started() {
    EXPECT_EQ(app->open_windows(), std::vector<std::string>{"main"});
    EXPECT_EQ(app->try_state<state::AppState>(), nullptr);
    EXPECT_FALSE(app->tray_record("main").has_value());
    EXPECT_FALSE(app->app_menu().has_value());
    EXPECT_FALSE(fs::exists(endpoint_file()));
  }

  app_testing::TestFolder folder;
  db::AppDatabase database;
  std::shared_ptr<HeadlessApp> app;
};

class Setup : public ::testing::Test, public Start {
 protected:
  Setup() : Start("setup") {}
};

TEST_F(Setup, FullStartOnTheHeadlessShell) {
  auto done = run();
  ASSERT_TRUE(done.has_value()) << done.error().full_text();

  // Windows in the order of the stages: main, overlay, renderer.
  EXPECT_EQ(app->open_windows(), (std::vector<std::string>{"main", "notch-overlay", "automation-renderer"}));
  const auto main = app->window_record("main");
  ASSERT_TRUE(main.has_value());
  EXPECT_EQ(main->options.page, "index.html");
  EXPECT_EQ(main->options.title, "Velmora");
  EXPECT_EQ(main->options.inner_size, (platform::LogicalSize{908, 688}));
  const auto overlay = app->window_record("notch-overlay");
  ASSERT_TRUE(overlay.has_value());
  EXPECT_EQ(overlay->rounded_corner_radius, 16.0);
  EXPECT_EQ(main->options.min_inner_size, (platform::LogicalSize{320, 400}));
  EXPECT_EQ(main->options.traffic_light_position, (platform::LogicalPosition{16.5, 20.5}));
  EXPECT_TRUE(static_cast<bool>(main->options.on_page_load));
  EXPECT_TRUE(main->options.initialization_scripts.empty());
  EXPECT_EQ(app->focused_window(), "main");
  const auto renderer = app->window_record("automation-renderer");
  ASSERT_TRUE(renderer.has_value());
  EXPECT_EQ(renderer->options.page, "index.html?automation-renderer=1");
  EXPECT_EQ(renderer->options.title, "Document validation");
  EXPECT_EQ(renderer->options.inner_size, (platform::LogicalSize{1024, 768}));
  EXPECT_FALSE(renderer->visible);
  EXPECT_FALSE(renderer->options.focused.value_or(true));

  EXPECT_EQ(app->activation_policy(), platform::ActivationPolicy::Regular);
  EXPECT_TRUE(app->tray_record("main").has_value());
  EXPECT_TRUE(app->app_menu().has_value());
  EXPECT_EQ(app->headless_notifications().applications(), std::vector<std::string>{"com.quillet"});
  EXPECT_TRUE(app->headless_notifications().has_click_handler());

  // The application state, with the queue workers' context; the process-wide handles point at this app.
  auto state = app->try_state<state::AppState>();
  ASSERT_NE(state, nullptr);
  ASSERT_NE(state->app_context->get(), nullptr);
  EXPECT_EQ(state->app_context->get()->app.lock(), app);
  EXPECT_EQ(state->app_context->get()->sessions, state->sessions);
  EXPECT_EQ(state->core->processor.get(), nullptr);  // no model installed: setup mode
  EXPECT_EQ(*state::read_app_state(), state);
  // The four launch threads run for the state, in the order they were started.
  EXPECT_EQ(state->launch_threads->thread_names(),
            (std::vector<std::string>{"slot-reaper", "queue-pump", "embedding-warmup", "llm-idle-prefix"}));
  EXPECT_EQ(view_bridge::global_app_handle(), app);
  // The headless front end answers as the main window's view, and reports itself again after a page load.
  const auto main_view = view_bridge::attached_view_id("main");
  ASSERT_TRUE(main_view.has_value());
  ASSERT_TRUE(app->load_page("main"));
  EXPECT_EQ(view_bridge::attached_view_id("main"), main_view);
  // The screen operations reach it: the application screen shows no document.
  automation_access::ApiRequestContext native_ui;
  native_ui.client_id = "internal:native-ui";
  auto context = application_api::call_api_operation(native_ui, "app.context", nlohmann::json::object());
  ASSERT_TRUE(context.has_value()) << context.error().full_text();
  EXPECT_EQ((*context)["state"], "no_document");
  EXPECT_EQ((*context)["scope"]["view_id"], *main_view);
  auto document = application_api::call_api_operation(native_ui, "screen.read_document", nlohmann::json::object());
  ASSERT_FALSE(document.has_value());
  ASSERT_NE(core::find_api_error(document.error()), nullptr);
  EXPECT_EQ(core::find_api_error(document.error())->code, core::ErrorCode::CapabilityUnavailable);
  EXPECT_EQ(automation_ipc::renderer_bridge_handle(), app);
  // The headless renderer stand-in answers for the renderer window and reports it ready.
  EXPECT_TRUE(automation_ipc::renderer_ready());
  EXPECT_EQ(app->try_state<startup_recovery::StartupErrorState>(), nullptr);
  EXPECT_TRUE(application_api::document_store_ready());
  // The inbox reaches the memo model, the document store and the web views.
  const auto inbox = panel_notifications::inbox_services();
  EXPECT_TRUE(inbox.delete_memo_with_attachments && inbox.plan_recurrence_dates && inbox.note_document_checksum &&
              inbox.publish_documents && inbox.document_store_root && inbox.mark_document_commit_pending &&
              inbox.cleanup_device_commits && inbox.emit_event);
  // The assistant serves its reply exports in the API dispatcher.
  const application_api::ApiHandler reply_exports =
      application_api::set_api_handler(application_api::ApiRoute::AssistantExports, {});
  EXPECT_TRUE(reply_exports);
  application_api::set_api_handler(application_api::ApiRoute::AssistantExports, reply_exports);

  // The endpoint file names the socket in the private runtime directory.
  auto text = core::read_regular_file(endpoint_file());
  ASSERT_TRUE(text.has_value());
  auto endpoint = core::json::decode_text<automation_ipc::Endpoint>(*text);
  ASSERT_TRUE(endpoint.has_value());
  EXPECT_EQ(endpoint->address, (runtime_dir() / "api.sock").string());
  struct stat st{};
  ASSERT_EQ(::stat(endpoint_file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Destroying the main window releases its view.
  ASSERT_TRUE(app->close_window("main"));
  EXPECT_EQ(view_bridge::attached_view_id("main"), std::nullopt);
}

TEST_F(Setup, InvalidAttachmentGenerationOpensTheRecoveryWindow) {
  open_database_early();
  ASSERT_TRUE(exec(database,
                   "CREATE TABLE IF NOT EXISTS sync_local(key TEXT PRIMARY KEY,value TEXT NOT NULL);"
                   "INSERT INTO sync_local VALUES ('fileGeneration', 'not-a-uuid')")
                  .has_value());
  ASSERT_TRUE(run().has_value());
  EXPECT_EQ(recovery_text(), "Invalid attachment generation");
  expect_nothing_else_started();
}

TEST_F(Setup, DocumentStoreFailureOpensTheRecoveryWindowWithItsCause) {
  fs::create_directories(folder.data());
  std::ofstream(folder.data() / "document-store") << "not a folder";
  ASSERT_TRUE(run().has_value());
  EXPECT_EQ(recovery_text(),
            "Document storage could not be initialized; the original data is retained for recovery.: "
            "The document store is not a folder");
  expect_nothing_else_started();
}

TEST_F(Setup, AttachmentGenerationDecidesWhereOldMemoFilesMove) {
  open_database_early();
  const std::string generation = "{6F1C0B1E-2A55-4A8E-9F0D-3D1F6F2B9A10}";  // braced and upper case: accepted
  ASSERT_TRUE(exec(database,
                   "CREATE TABLE IF NOT EXISTS sync_local(key TEXT PRIMARY KEY,value TEXT NOT NULL);"
                   "INSERT INTO sync_local VALUES ('fileGeneration', '" + generation + "')")
                  .has_value());
  fs::create_directories(folder.data() / "memo_files");
  std::ofstream(folder.data() / "memo_files" / "photo.png") << "png";

  ASSERT_TRUE(run().has_value());
  EXPECT_EQ(app->try_state<startup_recovery::StartupErrorState>(), nullptr);
  EXPECT_EQ(memo_files::installed_file_generation(), (memo_files::FileGeneration{folder.data(), generation}));
  const fs::path moved = folder.data() / "file-generations" / generation / "photo.png";
  EXPECT_TRUE(fs::is_regular_file(moved));
  EXPECT_FALSE(fs::exists(folder.data() / "memo_files"));  // emptied, then removed
}

TEST_F(Setup, SecondInstanceIsRefusedWithoutARecoveryWindow) {
  db::AppDatabase owner;
  ASSERT_TRUE(owner.init(folder.data(), kBootstrap).has_value());

  auto done = run();
  ASSERT_FALSE(done.has_value());
  const DataFolderInUse* in_use = done.error().find<DataFolderInUse>();
  ASSERT_NE(in_use, nullptr) << done.error().full_text();
  EXPECT_EQ(in_use->data_dir, folder.data());
  EXPECT_NE(done.error().message().find("Another instance of Velmora is already using the data folder"),
            std::string::npos);
  EXPECT_TRUE(app->open_windows().empty());
  EXPECT_EQ(app->try_state<startup_recovery::StartupErrorState>(), nullptr);
}

TEST(SetupFailures, LaterFailuresAreFatal) {
  struct Case {
    const char* name;
    std::function<void(Start&)> arrange;
    std::string error;
    std::vector<std::string> windows;  // open after the failure
    bool tray;
  };
  const std::vector<Case> cases = {
      {"main window", [](Start& t) { t.app->faults().set(HeadlessOp::BuildWindow, "no main window", "main"); },
       "no main window", {}, false},
      {"tray", [](Start& t) { t.app->faults().set(HeadlessOp::BuildTray, "no tray area"); }, "no tray area",
       {"main"}, false},
      {"a file where the socket goes",
       [](Start& t) {
         ASSERT_EQ(::mkdir(t.runtime_dir().c_str(), 0700), 0);
         std::ofstream(t.runtime_dir() / "api.sock") << "x";
       },
       "Invalid stale socket", {"main", "notch-overlay"}, true},
      {"renderer window",
       [](Start& t) { t.app->faults().set(HeadlessOp::BuildWindow, "no renderer", "automation-renderer"); },
       "no renderer", {"main", "notch-overlay"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start start("setup-failure");
    c.arrange(start);
    auto done = start.run();
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().message(), c.error);
    EXPECT_EQ(start.app->open_windows(), c.windows);
    EXPECT_EQ(start.app->tray_record("main").has_value(), c.tray);
  }
  // A runtime directory open to others is refused after the windows and tray came up, and it is not repaired.
  Start start("setup-failure");
  ASSERT_EQ(::mkdir(start.runtime_dir().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(start.runtime_dir().c_str(), 0755), 0);
  auto done = start.run();
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().message(), "Runtime directory is not private");
  EXPECT_EQ(start.app->open_windows(), (std::vector<std::string>{"main", "notch-overlay"}));
  struct stat st{};
  ASSERT_EQ(::stat(start.runtime_dir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(Setup, ApplicationMenuFailureIsOnlyAWarning) {
  app->faults().set(HeadlessOp::SetMenu, "no menu bar");
  auto done = run();
  ASSERT_TRUE(done.has_value()) << done.error().full_text();
  EXPECT_FALSE(app->app_menu().has_value());
  EXPECT_TRUE(app->tray_record("main").has_value());
  EXPECT_EQ(app->open_windows(), (std::vector<std::string>{"main", "notch-overlay", "automation-renderer"}));
}

// The process-wide mark of a document commit still to be replayed, reset when the test ends.
class PendingCommitMark {
 public:
  PendingCommitMark() { application_api::mark_document_commit_pending(); }
  ~PendingCommitMark() { application_api::document_store_hooks().set_commit_pending(false); }
};

TEST_F(Setup, RegisteringTheDocumentStoreClearsThePendingCommitMark) {
  const PendingCommitMark mark;
  auto stage = run_storage_only();
  ASSERT_TRUE(stage.has_value()) << stage.error().full_text();
  ASSERT_TRUE(*stage);
  EXPECT_TRUE(application_api::document_store_ready());
  EXPECT_FALSE(application_api::document_commit_pending());
}

TEST_F(Setup, AFailedDocumentStoreStartLeavesThePendingCommitMark) {
  fs::create_directories(folder.data());
  std::ofstream(folder.data() / "document-store") << "not a folder";
  const PendingCommitMark mark;
  auto stage = run_storage_only();
  ASSERT_TRUE(stage.has_value()) << stage.error().full_text();
  EXPECT_FALSE(*stage);  // the recovery start
  EXPECT_TRUE(application_api::document_commit_pending());
}

TEST_F(Setup, TheStartPrunesTheAgentRunLogs) {
  const fs::path logs = folder.data() / "cache" / "agent_run_logs";
  fs::create_directories(logs);
  std::ofstream(logs / "old-report.jsonl") << "{}\n";
  std::ofstream(logs / "recent-report.jsonl") << "{}\n";
  fs::last_write_time(logs / "old-report.jsonl", fs::file_time_type::clock::now() - std::chrono::days(15));

  auto stage = run_storage_only();
  ASSERT_TRUE(stage.has_value()) << stage.error().full_text();
  ASSERT_TRUE(*stage);
  agent_task::diagnostic_writer_queue().drain();
  EXPECT_FALSE(fs::exists(logs / "old-report.jsonl"));
  EXPECT_TRUE(fs::exists(logs / "recent-report.jsonl"));
}

TEST_F(Setup, StaleSessionsAndInterruptedAgentRunsAreCleanedUp) {
  open_database_early();
  ASSERT_TRUE(exec(database,
                   "INSERT INTO memos (id, content, created_at, pipeline_session_id, is_fast_record, source_type, "
                   "memo_completed_at) VALUES "
                   "('m1', '', '2024-05-01T10:00:00Z', 's1', 0, 'audio', NULL),"
                   "('m2', '', '2024-05-01T10:01:00Z', 's2', 1, 'text', NULL),"
                   "('m3', '', '2024-05-01T10:02:00Z', 's3', 0, 'audio', '2024-05-01T10:03:00Z');"
                   "INSERT INTO agent_reports (id, session_id, status, created_at, updated_at) VALUES "
                   "('r1', 'a1', 'active', '2024-05-01T10:00:00Z', '2024-05-01T10:00:00Z'),"
                   "('r2', 'a2', 'completed', '2024-05-01T10:00:00Z', '2024-05-01T10:00:00Z')")
                  .has_value());

  ASSERT_TRUE(run().has_value());

  // Deleting the empty memo and failing the run each publish their documents.
  EXPECT_EQ(app_testing::emitted_event_lines(*app),
            (std::vector<std::string>{"documents-saved null",
                                      R"(state-changed {"sessionId":"s1","sessionType":"memo","state":"error"})",
                                      "documents-saved null", "agent-reports-changed null"}));

  auto rows = database.with_connection([](core::Connection& c) -> core::Result<std::vector<std::string>> {
    std::vector<std::string> out;
    auto memos = QUILLET_TRY(c.prepare("SELECT id FROM memos ORDER BY id"));
    QUILLET_TRY(memos.for_each_row([&](const core::Statement& row) { out.push_back(row.column_text(0)); }));
    auto reports = QUILLET_TRY(c.prepare("SELECT id || ' ' || status || ' ' || COALESCE(error_message, '') "
                                         "FROM agent_reports ORDER BY id"));
    QUILLET_TRY(reports.for_each_row([&](const core::Statement& row) { out.push_back(row.column_text(0)); }));
    return out;
  });
  ASSERT_TRUE(rows.has_value()) << rows.error().full_text();
  EXPECT_EQ(*rows, (std::vector<std::string>{
                       "m2", "m3",
                       "r1 failed The agent run was interrupted when the application stopped. Continue the report "
                       "to retry.",
                       "r2 completed "}));
}

}  // namespace
}  // namespace quillet::app

namespace quillet::app {
namespace {

// The services start-up hands to the schema migrations are present and do their work: a stored context of the
// current format is written back by its writer (an unknown member goes), an older one is slimmed.
TEST(SchemaMigrationServices, SlimStoredAgentContextsAndSyncTextLayers) {
  const memos::MigrationServices services = schema_migration_services();
  ASSERT_TRUE(services.content_for_text_layer);
  ASSERT_TRUE(services.rewrite_agent_task_context);
  EXPECT_EQ(services.content_for_text_layer(false, "old", "spoken", "", "source"), "spoken");

  auto c = core::Connection::open(":memory:").value();
  ASSERT_TRUE(c.execute(R"sql(
CREATE TABLE agent_reports (id TEXT PRIMARY KEY, context_json TEXT);
INSERT INTO agent_reports VALUES
  ('r1', '{"report_id":"r1","session_id":"s1","user_request":"u","state":"completed","scope":{},"history":[],"old":1}'),
  ('r2', '{"state":"done"}');
)sql").has_value());
  ASSERT_TRUE(memos::slim_agent_report_contexts(c, services.rewrite_agent_task_context).has_value());
  auto st = c.prepare("SELECT context_json FROM agent_reports ORDER BY id").value();
  std::vector<std::string> texts;
  ASSERT_TRUE(st.for_each_row([&](const core::Statement& row) { texts.push_back(row.column_text(0)); }).has_value());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].find("\"old\""), std::string::npos) << texts[0];
  EXPECT_EQ(texts[0].rfind(R"({"completion_disputes":0,"report_id":"r1",)", 0), 0u) << texts[0];
  EXPECT_EQ(texts[1].rfind(R"({"completed":[],"error":null,)", 0), 0u) << texts[1];
}

}  // namespace
}  // namespace quillet::app
