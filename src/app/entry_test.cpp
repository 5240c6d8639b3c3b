#include "app/entry.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_config.h"
#include "app_testing/test_folder.h"
#include "automation_ipc/endpoint.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/process.h"
#include "memos/migrations/driver.h"
#include "memos_testing/memo_database.h"
#include "platform/shell_headless.h"

namespace quillet::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::Connection;

// The arguments as "[first][second]...", to name a case.
std::string bracketed(const std::vector<std::string_view>& args) {
  std::string shown;
  for (std::string_view a : args) shown.append("[").append(a).append("]");
  return shown;
}

TEST(CommandLine, ModeComesFromTheFirstArgumentOnly) {
  struct Case {
    std::vector<std::string_view> args;
    Mode mode;
  };
  const Case cases[] = {
      {{}, Mode::Desktop},
      {{"--help"}, Mode::Desktop},
      {{"/home/me/note.html"}, Mode::Desktop},
      {{"--export-pdf=out.pdf"}, Mode::Desktop},
      {{"--EXPORT-PDF", "out.pdf"}, Mode::Desktop},
      {{"--export-pdf "}, Mode::Desktop},
      {{"other", "--export-pdf", "out.pdf"}, Mode::Desktop},
      {{"--export-pdf"}, Mode::ExportPdf},
      {{"--export-pdf", "out.pdf"}, Mode::ExportPdf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(bracketed(c.args));
    EXPECT_EQ(choose_mode(c.args), c.mode);
  }
}

TEST(CommandLine, ExportPdfExitCodesAndMessages) {
  struct Case {
    std::vector<std::string_view> args;
    core::Result<std::string> input;
    core::Result<void> rendered;
    int code;
    std::vector<std::string> errors;  // written to standard error
    std::vector<std::string> renders;  // destination and document handed to the renderer
  };
  const std::string_view invalid_utf8 = "\xC3\x28";
  const Case cases[] = {
      {{"--export-pdf"}, "x", {}, 2, {"--export-pdf needs one destination path"}, {}},
      {{"--export-pdf", "a.pdf", ""}, "x", {}, 2, {"--export-pdf needs one destination path"}, {}},
      {{"--export-pdf", "a.pdf", "b.pdf"}, "x", {}, 2, {"--export-pdf needs one destination path"}, {}},
      {{"--export-pdf", invalid_utf8}, "x", {}, 2, {"The PDF destination must be a valid Unicode path"}, {}},
      {{"--export-pdf", "a.pdf"}, core::fail(core::Error::os(5)), {}, 2,
       {"Could not read the document: Input/output error (os error 5)"}, {}},
      {{"--export-pdf", "a.pdf"}, std::string("<p>\xFF</p>"), {}, 2,
       {"Could not read the document: stream did not contain valid UTF-8"}, {}},
      {{"--export-pdf", "a.pdf"}, "<p>hi</p>", core::fail("Could not create the PDF at a.pdf"), 1,
       {"Could not create the PDF at a.pdf"}, {"a.pdf|<p>hi</p>"}},
      {{"--export-pdf", "a.pdf"}, "<p>hi</p>", {}, 0, {}, {"a.pdf|<p>hi</p>"}},
      // Empty input and an empty or relative destination reach the renderer unchanged.
      {{"--export-pdf", ""}, "", {}, 0, {}, {"|"}},
      {{"--export-pdf", "../out/x.pdf"}, "", {}, 0, {}, {"../out/x.pdf|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(bracketed(c.args));
    std::vector<std::string> errors;
    std::vector<std::string> renders;
    const ExportPdfIo io{
        .read_input = [&] { return c.input; },
        .write_error =
            [&](std::string_view message) {
              errors.emplace_back(message);
              return true;
            },
        .render =
            [&](std::string_view destination, std::string_view html) {
              renders.push_back(std::string(destination) + "|" + std::string(html));
              return c.rendered;
            },
    };
    EXPECT_EQ(run_export_pdf(c.args, io), c.code);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(renders, c.renders);
  }
}

TEST(CommandLine, UnwritableMessageIsFatal) {
  const ExportPdfIo io{
      .read_input = [] { return core::Result<std::string>(""); },
      .write_error = [](std::string_view) { return false; },
      .render = [](std::string_view, std::string_view) -> core::Result<void> { return core::fail("broken"); },
  };
  const std::vector<std::string_view> args{"--export-pdf", "a.pdf"};
  EXPECT_EQ(run_export_pdf(args, io), kExitFatal);
}

TEST(ShellPlugins, RegisteredInTheirFixedOrder) {
  auto app = platform::HeadlessApp::create(application_config());
  ASSERT_TRUE(app.has_value());
  register_shell_plugins(**app);
  using platform::Plugin;
  EXPECT_EQ((*app)->plugins(), (std::vector<Plugin>{Plugin::GlobalShortcut, Plugin::Updater, Plugin::Shell,
                                                    Plugin::Dialog, Plugin::FileSystem, Plugin::Notification}));
}

// ---------------------------------------------------------------------------------------------------------------
// The built program.

// The program with the test folder's locations (from the environment a TestFolder set) and the default log
// filter, without colour.
core::ChildOptions program(std::vector<std::string> args = {}) {
  core::ChildOptions options;
  options.argv.push_back(QUILLET_PROGRAM_PATH);
  for (auto& arg : args) options.argv.push_back(std::move(arg));
  options.env = app_testing::test_folder_environment();
  options.env.emplace_back("RUST_LOG", "quillet=info,warn");
  options.env.emplace_back("NO_COLOR", "1");
  options.stdin_mode = core::Stdio::pipe;
  options.stdout_mode = core::Stdio::pipe;
  options.stderr_mode = core::Stdio::pipe;
  return options;
}

std::vector<std::string> read_all(core::ChildProcess& child, bool from_stderr) {
  std::vector<std::string> lines;
  for (;;) {
    auto line = from_stderr ? child.read_stderr_line() : child.read_stdout_line();
    if (!line || !*line) return lines;
    lines.push_back(**line);
  }
}

// The deepest folder above `path` that exists.
fs::path deepest_existing_folder(const fs::path& path) {
  fs::path dir = path.parent_path();
  while (!fs::exists(dir) && dir.has_relative_path()) dir = dir.parent_path();
  return dir;
}

// Waits until `path` exists, woken by inotify whenever an entry appears in the deepest folder above it that
// exists; false when `timeout` passes first.
bool await_path(const fs::path& path, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  core::UniqueFd events(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!events.valid()) return false;
  for (;;) {
    if (fs::exists(path)) return true;
    const fs::path dir = deepest_existing_folder(path);
    if (::inotify_add_watch(events.get(), dir.c_str(), IN_CREATE | IN_MOVED_TO) < 0) return false;
    // What appeared between the look and the watch is seen by looking again.
    if (fs::exists(path) || deepest_existing_folder(path) != dir) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    pollfd ready{events.get(), POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    char buffer[4096];
    while (::read(events.get(), buffer, sizeof buffer) > 0) {
    }
  }
}

// The message part of a log line: "<timestamp> <level> <target>: <message>".
std::string log_tail(const std::string& line) {
  const auto space = line.find(' ');
  return space == std::string::npos ? line : line.substr(space + 1);
}

TEST(Program, ExportPdfReportsTheMissingRendererOnStandardErrorOnly) {
  app_testing::TestFolder folder("pdf");
  auto child = core::ChildProcess::spawn(program({"--export-pdf", (folder.root() / "out.pdf").string()}));
  ASSERT_TRUE(child.has_value());
  ASSERT_TRUE(child->write_stdin("<html><body><p>Note</p></body></html>").has_value());
  child->close_stdin();
  EXPECT_TRUE(read_all(*child, false).empty());
  EXPECT_EQ(read_all(*child, true), std::vector<std::string>{"PDF export is not available in this version of Velmora"});
  auto status = child->wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (core::ExitStatus{1, 0}));
  EXPECT_FALSE(fs::exists(folder.root() / "out.pdf"));
  EXPECT_FALSE(fs::exists(folder.data()));  // the headless mode never touches the data folder
}

TEST(Program, ExportPdfWithoutDestinationIsAUsageError) {
  app_testing::TestFolder folder("pdf-usage");
  auto child = core::ChildProcess::spawn(program({"--export-pdf"}));
  ASSERT_TRUE(child.has_value());
  child->close_stdin();
  EXPECT_TRUE(read_all(*child, false).empty());
  EXPECT_EQ(read_all(*child, true), std::vector<std::string>{"--export-pdf needs one destination path"});
  EXPECT_EQ(child->wait().value_or(core::ExitStatus{}), (core::ExitStatus{2, 0}));
}

TEST(Program, ServesUntilTerminatedAndKeepsASecondInstanceOut) {
  app_testing::TestFolder folder("program");
  auto first = core::ChildProcess::spawn(program());
  ASSERT_TRUE(first.has_value());

  // The first two log lines.
  auto line1 = first->read_stdout_line();
  auto line2 = first->read_stdout_line();
  ASSERT_TRUE(line1 && *line1 && line2 && *line2);
  EXPECT_EQ(log_tail(**line1), " INFO quillet::logging: Tracing initialized");
  EXPECT_EQ(log_tail(**line2), " INFO quillet::app: Starting Velmora GUI...");

  // The endpoint file appears once the setup step has run, renamed into place whole after the socket listens.
  const fs::path endpoint_file = folder.data() / automation_ipc::kEndpointFileName;
  ASSERT_TRUE(await_path(endpoint_file, 60s));
  auto text = core::read_regular_file(endpoint_file);
  ASSERT_TRUE(text.has_value());
  auto endpoint = core::json::decode_text<automation_ipc::Endpoint>(*text);
  ASSERT_TRUE(endpoint.has_value()) << *text;
  EXPECT_EQ(endpoint->api_version, 2u);
  struct stat st{};
  ASSERT_EQ(::lstat(endpoint->address.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(fs::path(endpoint->address).parent_path().parent_path(), folder.run());

  // A second instance on the same data folder is refused: a clear message, no recovery start.
  auto second = core::ChildProcess::spawn(program());
  ASSERT_TRUE(second.has_value());
  second->close_stdin();
  const std::vector<std::string> second_log = read_all(*second, false);
  const std::vector<std::string> second_errors = read_all(*second, true);
  auto second_status = second->wait_for(60s);
  ASSERT_TRUE(second_status.has_value() && second_status->has_value());
  EXPECT_EQ(**second_status, (core::ExitStatus{kExitDataFolderInUse, 0}));
  const std::string message = "Another instance of Velmora is already using the data folder " + folder.data().string();
  EXPECT_EQ(second_errors, std::vector<std::string>{message});
  ASSERT_FALSE(second_log.empty());
  EXPECT_EQ(log_tail(second_log.back()), "ERROR quillet::app: " + message);
  for (const std::string& line : second_log) EXPECT_EQ(line.find("Storage initialization failed"), std::string::npos);

  // The first instance is unaffected, and quits cleanly on SIGTERM.
  EXPECT_EQ(first->try_wait().value_or(std::nullopt), std::nullopt);
  ASSERT_EQ(::kill(first->pid(), SIGTERM), 0);
  auto status = first->wait_for(60s);
  ASSERT_TRUE(status.has_value() && status->has_value());
  EXPECT_EQ(**status, (core::ExitStatus{0, 0}));
}

// Reads the program's log until the setup step is past the storage stage: true when the services stage ran,
// false when the program went into its storage recovery or ended. `log` collects the lines read.
bool read_until_storage_is_open(core::ChildProcess& child, std::vector<std::string>& log) {
  for (;;) {
    auto line = child.read_stdout_line();
    if (!line || !*line) return false;
    log.push_back(**line);
    if (log.back().find("Storage initialization failed") != std::string::npos) return false;
    if (log.back().ends_with("INFO quillet::app: No stale tasks found")) return true;
  }
}

// Ends the program with `signal` and expects the clean exit.
void stop_with(core::ChildProcess& child, int signal) {
  ASSERT_EQ(::kill(child.pid(), signal), 0);
  auto status = child.wait_for(60s);
  ASSERT_TRUE(status.has_value() && status->has_value());
  EXPECT_EQ(**status, (core::ExitStatus{0, 0}));
}

// The names of the tables in a copy of app.db taken without its write-ahead log.
std::vector<std::string> tables_in_database_file_alone(const fs::path& data, const fs::path& scratch) {
  fs::copy_file(data / "app.db", scratch / "copy.db");
  Connection copy = memos_testing::open_app_connection(scratch / "copy.db");
  return memos_testing::rows(copy, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
}

// A clean stop closes the database: app.db alone holds what the start created, and no log is left beside it.
TEST(Program, ACleanStopLeavesEverythingInTheDatabaseFile) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(::strsignal(signal));
    app_testing::TestFolder folder("clean-stop");
    auto child = core::ChildProcess::spawn(program());
    ASSERT_TRUE(child.has_value());
    std::vector<std::string> log;
    ASSERT_TRUE(read_until_storage_is_open(*child, log));
    stop_with(*child, signal);
    EXPECT_FALSE(fs::exists(folder.data() / "app.db-wal"));
    const std::vector<std::string> tables = tables_in_database_file_alone(folder.data(), folder.root());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "memo_local_state"), tables.end());
  }
}

// A new user's first start on a database of version 14 that holds a fast record: the migration reaches the
// last legacy layout, and the document store's start exports every memo and converts the database.
TEST(Program, StartsOnAVersion14DatabaseWithAFastRecord) {
  app_testing::TestFolder folder("version-14");
  ASSERT_EQ(::mkdir(folder.data().c_str(), 0700), 0);
  memos_testing::build_database(
      folder.data() / "app.db",
      memos_testing::old_layout_sql(14) +
          "INSERT INTO memos (id, content, title, created_at, processed_text, config_json) VALUES "
          "('fast', 'quick draft', 'Quick', '2024-01-02T00:00:00Z', 'processed', '{\"isFastRecord\":true}'), "
          "('saved', 'slow note', 'Slow', '2024-01-01T00:00:00Z', '', '{}');");

  auto child = core::ChildProcess::spawn(program());
  ASSERT_TRUE(child.has_value());
  std::vector<std::string> log;
  const bool opened = read_until_storage_is_open(*child, log);
  stop_with(*child, SIGTERM);
  ASSERT_TRUE(opened) << (log.empty() ? std::string() : log.back());

  Connection c = memos_testing::open_app_connection(folder.data() / "app.db");
  // The document store's start exported both memos and converted the database to the device-state layout.
  EXPECT_EQ(memos_testing::rows(c, "SELECT id FROM memo_local_state ORDER BY id"),
            (std::vector<std::string>{"fast", "saved"}));
  EXPECT_EQ(memos_testing::rows(c, "SELECT name FROM sqlite_master WHERE name IN ('memos','schema_version')"),
            std::vector<std::string>{});
  for (const char* note : {"fast.md", "saved.md"}) {
    SCOPED_TRACE(note);
    EXPECT_TRUE(fs::is_regular_file(folder.data() / "document-store" / "library" / "notes" / note));
  }
}

}  // namespace
}  // namespace quillet::app
