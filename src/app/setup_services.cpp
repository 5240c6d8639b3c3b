#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "agent_task/agent_runs.h"
#include "agent_task/cloud_model_store.h"
#include "app/app_config.h"
#include "automation_ipc/endpoint.h"
#include "app/change_hooks.h"
#include "app/launch_threads.h"
#include "app/log_target.h"
#include "app/setup_stages.h"
#include "assistant/reply_exports.h"
#include "application_api/document_commit.h"
#include "core/log.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "documents/store/database_operations.h"
#include "documents/memo_loading.h"
#include "documents/projection/projection.h"
#include "documents/store/device_commits.h"
#include "documents/store/store.h"
#include "features/processing/session_memos.h"
#include "mcp/tool_registry.h"
#include "memos/memo_deletion.h"
#include "memos/recurrence.h"
#include "panel_notifications/services.h"
#include "platform/notifications.h"
#include "platform/shell.h"
#include "platform/system_facts.h"
#include "queue_manager/manager.h"
#include "review_history/sessions.h"
#include "semantic_index/model_status.h"
#include "settings/cloud_models.h"
#include "settings/settings_store.h"
#include "shared/events.h"
#include "shared/notifications.h"
#include "slots/model_paths.h"
#include "state/app_state.h"
#include "transcription/audio_processor.h"

namespace quillet::app::setup_detail {

namespace fs = std::filesystem;

namespace {


// True when the variable is set to valid UTF-8.
bool env_is_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && core::is_valid_utf8(value);
}

// "Path contains non-UTF8 characters: {}", the path shown with replacement characters.
std::string non_utf8_path_error(const fs::path& path) {
  return "Path contains non-UTF8 characters: " + automation_ipc::lossy_path_text(path);
}

void locate_model_files() {
  if (!env_is_set("ORT_DYLIB_PATH")) {
    if (auto library = slots::locate_onnx_runtime()) ::setenv("ORT_DYLIB_PATH", library->c_str(), 1);
  }
  if (!env_is_set("QUILLET_MODELS_DIR")) {
    if (auto dir = slots::models_dir()) ::setenv("QUILLET_MODELS_DIR", dir->c_str(), 1);
  }
}

// The speech processor, or none in setup mode.
std::shared_ptr<transcription::AudioProcessor> create_processor() {
  const semantic_index::ModelStatus status = semantic_index::collect_model_status();
  if (!status.voice_available && !status.llm_available && !status.can_use_semantic_search) {
    QUILLET_LOG_INFO(kLogTarget, "Voice model not found. App will start in setup mode.");
    return nullptr;
  }
  const settings::VoiceVariant variant = status.active_voice_variant.value_or(settings::VoiceVariant::Int8);
  const fs::path voice_dir = slots::voice_model_dir(slots::voice_variant_dir_name(variant)).value_or(fs::path());
  std::optional<fs::path> llm_path;
  if (status.llm_available) {
    if (auto path = slots::model_file_path("llm.gguf")) llm_path = *path;
  }
  if (!core::is_valid_utf8(voice_dir.native())) {
    QUILLET_LOG_ERROR(kLogTarget, "Failed to convert Parakeet path to UTF-8: {}", non_utf8_path_error(voice_dir));
    QUILLET_LOG_INFO(kLogTarget, "Voice model path contains non-UTF8 characters. App will start in setup mode.");
    return nullptr;
  }
  std::optional<std::string> llm_text;
  if (llm_path) {
    if (core::is_valid_utf8(llm_path->native())) {
      llm_text = llm_path->string();
    } else {
      QUILLET_LOG_WARN(kLogTarget, "Warning: LLM path contains non-UTF8 characters: {}", non_utf8_path_error(*llm_path));
    }
  }
  return transcription::new_audio_processor(voice_dir.string(), std::move(llm_text));
}

void connect_notifications(platform::App& app) {
  if (auto registered = app.notifications().set_application(kBundleIdentifier); !registered) {
    write_line(STDERR_FILENO, fmt::format("[notification] set_application({}): {} (clicks may not focus the app in dev)",
                                          kBundleIdentifier, registered.error().full_text()));
  }
  if (auto delivery = shared::init_notification_click_delivery(app); !delivery) {
    write_line(STDERR_FILENO, "[notification] Could not initialize macOS click delivery: " + delivery.error());
  }
}

// The inbox reaches the memo model, the document store and the web views through its service table.
// The editor check and the appearance setting stay empty: this shell holds no editor drafts and has no
// application-wide appearance to set.
void connect_inbox(platform::App& app) {
  panel_notifications::InboxServices services;
  services.delete_memo_with_attachments = [](core::Connection& c, std::string_view memo_id) -> core::Result<void> {
    QUILLET_TRY(memos::delete_memo_cascade(c, memo_id, &documents::delete_memo_vector_chunks));
    return {};
  };
  services.plan_recurrence_dates = [](std::string_view base, std::string_view from, std::string_view to,
                                      const panel_notifications::PlanRecurrence& r) {
    const memos::Recurrence recurrence{r.recurrence_type, r.interval_value, r.custom_unit, r.end_date,
                                       r.max_occurrences};
    return memos::plan_occurrences(base, from, to, std::nullopt, recurrence,
                                   std::numeric_limits<std::uint64_t>::max());
  };
  services.note_document_checksum = [](core::Connection& c,
                                        std::string_view memo_id) -> core::Result<std::optional<std::string>> {
    if (!application_api::document_store_ready()) return std::optional<std::string>();
    auto document = QUILLET_TRY(documents::project_document(c, "note", memo_id, false));
    if (!document) return std::optional<std::string>();
    return std::optional<std::string>(QUILLET_TRY(documents::document_stable_checksum(*document)));
  };
  services.publish_documents = [](core::Connection& c,
                                  const std::vector<panel_notifications::DocumentFile>& files) -> core::Result<void> {
    std::vector<documents::DocumentFileChange> changes;
    changes.reserve(files.size());
    for (const auto& file : files) changes.push_back({file.path, file.content});
    return documents::publish_dirty_documents(c, changes);
  };
  services.document_store_root = [] { return documents::opened_document_store_root(); };
  services.mark_document_commit_pending = [] { application_api::mark_document_commit_pending(); };
  services.cleanup_device_commits = [](core::Connection& c) { documents::remove_settled_device_commits(c); };
  services.emit_event = [weak = app.weak_from_this()](std::string_view name, const nlohmann::json* payload) {
    auto app = weak.lock();
    if (!app) return;
    if (payload != nullptr)
      (void)shared::emit_event_to_webviews(*app, name, *payload);
    else
      (void)shared::emit_event_to_webviews(*app, name);
  };
  panel_notifications::install_inbox_services(std::move(services));
}

// (free pages minus speculative pages, not below zero, plus purgeable and file-backed pages) × page size; empty
// when the statistics cannot be read.
std::string available_bytes() {
  const auto stats = platform::system_facts()->vm_statistics();
  if (!stats || stats->page_size == 0) return {};
  const std::uint64_t free = stats->free_pages > stats->speculative_pages ? stats->free_pages - stats->speculative_pages : 0;
  return std::to_string((free + stats->purgeable_pages + stats->file_backed_pages) * stats->page_size);
}

void clean_up_stale_sessions(SetupContext& ctx, state::AppState& state) {
  QUILLET_LOG_INFO(kLogTarget, "Cleaning up stale tasks...");
  std::vector<review_history::MemoSession> sessions;
  {
    std::lock_guard guard(*state.session_state_lock);
    auto listed = review_history::list_memo_sessions(ctx.database, false, false, std::nullopt);
    if (listed) sessions = std::move(*listed);
  }
  std::size_t cleaned = 0;
  for (const review_history::MemoSession& session : sessions) {
    const std::string source = session.source_type.value_or("");
    if (session.is_fast_record && (source == "text" || source == "agent")) continue;
    if (session.completed_at) continue;
    core::Result<void> deleted;
    {
      std::lock_guard guard(*state.session_state_lock);
      deleted = features::processing::delete_empty_session_memos(ctx.database, session.session_id);
    }
    if (!deleted) {
      QUILLET_LOG_ERROR(kLogTarget, "[Startup] Failed to mark transcription task {} as failed: {}", session.session_id,
                        deleted.error().full_text());
      continue;
    }
    ++cleaned;
    nlohmann::json payload = nlohmann::json::object();
    payload["sessionId"] = session.session_id;
    payload["sessionType"] = "memo";
    payload["state"] = "error";
    (void)shared::emit_event_to_webviews(ctx.app, "state-changed", payload);
  }
  if (cleaned == 0) {
    QUILLET_LOG_INFO(kLogTarget, "No stale tasks found");
  } else {
    QUILLET_LOG_INFO(kLogTarget, "Cleaned up {} stale tasks", cleaned);
  }
}

void recover_interrupted_agent_runs(SetupContext& ctx, state::AppState& state) {
  agent_task::AgentRuns& runs = *state.agent_runs;
  core::Result<std::uint64_t> marked = [&]() -> core::Result<std::uint64_t> {
    std::lock_guard guard(runs.report_store_lock);
    return ctx.database.with_storage(
        [&](core::Connection& c) { return agent_task::fail_interrupted_agent_runs(runs.report_store, c); });
  }();
  if (!marked) {
    QUILLET_LOG_ERROR(kLogTarget, "[Startup] Failed to recover interrupted agent reports: {}", marked.error().full_text());
  } else if (*marked > 0) {
    QUILLET_LOG_INFO(kLogTarget, "Recovered {} interrupted AgentTask agent run(s)", *marked);
    if (platform::is_valid_event_name("agent-reports-changed")) {
      (void)shared::emit_event_to_webviews(ctx.app, "agent-reports-changed");
    }
  }
}

}  // namespace

core::Result<std::shared_ptr<state::AppState>> run_services_stage(SetupContext& ctx) {
  // The cloud model table; a configuration that cannot be read is fatal.
  QUILLET_TRY(agent_task::load_cloud_models(ctx.database, settings::cloud_model_list()));

  // ONNX Runtime and the model directory, for this process and the helpers it starts.
  locate_model_files();

  // The speech processor, or setup mode.
  std::shared_ptr<transcription::AudioProcessor> processor = create_processor();

  // The settings.
  auto loaded = settings::load_app_settings(ctx.database);
  const settings::AppSettings app_settings = loaded ? *loaded : settings::default_app_settings();

  // The application state.
  std::shared_ptr<state::AppState> state =
      state::build_app_state(app_settings, std::move(processor), mcp::build_mcp_tool_registry({}));
  state::register_app_state(ctx.app, state);

  // Notifications.
  connect_notifications(ctx.app);
  connect_inbox(ctx.app);

  // The application operations served by the assistant's modules.
  assistant::install_assistant_exports_handler();

  // Change hooks and the queue workers' application context.
  install_change_hooks(ctx.app, state->agent_runs.get());
  state->app_context->set(state::AppContext{ctx.app.weak_from_this(), state->sessions});
  QUILLET_LOG_INFO(kLogTarget, "EventEmitter initialized");

  // Scheduler limits.
  queue_manager::init_scheduler_limits(*state->core, ctx.database);
  QUILLET_LOG_INFO(kLogTarget, "Scheduler limits initialized").field("available_bytes", available_bytes());

  // The slot reaper and the queue pump.
  start_slot_reaper_and_queue_pump(ctx.app.shared_from_this());

  // What the last stop cut off.
  clean_up_stale_sessions(ctx, *state);
  recover_interrupted_agent_runs(ctx, *state);

  // The embedding warm-up and the LLM idle prefix preparation.
  start_embedding_warmup_and_llm_idle_prefix(ctx.app.shared_from_this());
  return state;
}

}  // namespace quillet::app::setup_detail
