#include "app/entry.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_config.h"
#include "app/setup.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/thread.h"
#include "db/db.h"
#include "document_export/pdf_renderer.h"
#include "memos/migrations/driver.h"
#include "platform/shell.h"
#include "settings/voice_variant.h"
#include "slots/model_paths.h"

namespace quillet::app {

namespace {

constexpr std::string_view kExportPdfFlag = "--export-pdf";
constexpr std::size_t kContextThreadStack = std::size_t{8} << 20;  // 8 MiB

// Writes `line` and a line feed to standard error; false when that fails.
bool write_stderr_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  return core::write_all(STDERR_FILENO, text).has_value();
}

// The application being run, for the signal handlers: they only ask it to exit.
std::atomic<platform::App*> g_running_app{nullptr};

void request_quit(int) {
  if (platform::App* app = g_running_app.load()) app->request_exit(0);
}

void install_quit_signals(platform::App& app) {
  g_running_app.store(&app);
  struct sigaction action{};
  action.sa_handler = request_quit;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

int run_desktop() {
  // The data folder is resolved once, here: every per-user location of the process derives from this one.
  core::hold_data_folder(core::DataFolder::from_environment());
  core::log::init_logging();
  QUILLET_LOG_INFO("quillet::app", "Starting {} GUI...", kProductName);

  // The application context is made on a thread of its own with a large stack, as the shell requires.
  std::optional<platform::AppConfig> config;
  auto context_thread = core::spawn_named_thread("app-context", [&config] { config = application_config(); },
                                                 kContextThreadStack);
  if (!context_thread) {
    write_stderr_line("Could not create the application context: " + context_thread.error().full_text());
    return kExitFatal;
  }
  context_thread->join();

  auto created = platform::create_app(std::move(*config));
  if (!created) {
    write_stderr_line("fatal error: could not build the application: " + created.error().full_text());
    return kExitFatal;
  }
  std::shared_ptr<platform::App> app = std::move(*created);
  register_shell_plugins(*app);
  memos::install_schema(schema_migration_services());
  settings::install_voice_variant_check(slots::voice_variant_installed);
  install_quit_signals(*app);

  auto code = app->run([](platform::App& running) { return setup_application(running); });
  // The event loop has ended (quit, SIGINT or SIGTERM): the database's write-ahead log goes into app.db and the
  // database is closed, so that app.db alone holds every change.
  if (auto closed = db::app_database().close(); !closed) {
    QUILLET_LOG_WARN("quillet::db", "Could not checkpoint the application database: {}", closed.error().full_text());
  }
  if (!code) {
    if (code.error().find<DataFolderInUse>() != nullptr) {
      QUILLET_LOG_ERROR("quillet::app", "{}", code.error().message());
      write_stderr_line(code.error().message());
      return kExitDataFolderInUse;
    }
    write_stderr_line("fatal error: " + code.error().full_text());
    return kExitFatal;
  }
  return *code;
}

}  // namespace

void register_shell_plugins(platform::App& app) {
  for (platform::Plugin plugin : {platform::Plugin::GlobalShortcut, platform::Plugin::Updater, platform::Plugin::Shell,
                                  platform::Plugin::Dialog, platform::Plugin::FileSystem,
                                  platform::Plugin::Notification}) {
    app.register_plugin(plugin);
  }
}

Mode choose_mode(std::span<const std::string_view> args) {
  return !args.empty() && args.front() == kExportPdfFlag ? Mode::ExportPdf : Mode::Desktop;
}

int run_export_pdf(std::span<const std::string_view> args, const ExportPdfIo& io) {
  auto failed = [&io](std::string_view message, int code) { return io.write_error(message) ? code : kExitFatal; };
  if (args.size() != 2) return failed("--export-pdf needs one destination path", 2);
  const std::string_view destination = args[1];
  if (!core::is_valid_utf8(destination)) return failed("The PDF destination must be a valid Unicode path", 2);
  auto html = io.read_input();
  if (!html) return failed("Could not read the document: " + html.error().full_text(), 2);
  if (!core::is_valid_utf8(*html)) return failed("Could not read the document: stream did not contain valid UTF-8", 2);
  if (auto rendered = io.render(destination, *html); !rendered) return failed(rendered.error().full_text(), 1);
  return 0;
}

ExportPdfIo standard_export_pdf_io() {
  return ExportPdfIo{
      .read_input = [] { return core::read_to_end(STDIN_FILENO); },
      .write_error = write_stderr_line,
      .render = document_export::render_pdf_from_html,
  };
}

void run_main(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const int code = choose_mode(args) == Mode::ExportPdf ? run_export_pdf(args, standard_export_pdf_io()) : run_desktop();
  // Detached service threads (reminders, the automation server) run until the end: the process ends here
  // without running static destructors under them. Every line was written straight to its descriptor.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace quillet::app
