#include "core/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/files.h"
#include "core/test_support/temp_dir.h"

namespace quillet::core {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using namespace std::chrono_literals;

ChildOptions shell(const std::string& script) {
  ChildOptions options;
  options.argv = {"/bin/sh", "-c", script};
  options.stdout_mode = Stdio::pipe;
  return options;
}

ChildProcess start(const ChildOptions& options) {
  auto child = ChildProcess::spawn(options);
  EXPECT_TRUE(child.has_value()) << child.error().full_text();
  return std::move(*child);
}

std::vector<std::string> read_all_stdout(ChildProcess& child) {
  std::vector<std::string> lines;
  for (;;) {
    auto line = child.read_stdout_line();
    EXPECT_TRUE(line.has_value()) << line.error().full_text();
    if (!line.has_value() || !line->has_value()) return lines;
    lines.push_back(**line);
  }
}

// True while `pid` is a child of this process that nobody has reaped (running or a zombie).
bool is_unreaped_child(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

TEST(ChildProcess, EchoesThroughThePipes) {
  ChildOptions options;
  options.argv = {"/bin/cat"};
  options.stdin_mode = Stdio::pipe;
  options.stdout_mode = Stdio::pipe;
  ChildProcess cat = start(options);
  ASSERT_TRUE(cat.write_stdin("first line\nsecond").has_value());
  ASSERT_EQ(cat.read_stdout_line().value(), "first line");
  ASSERT_TRUE(cat.write_stdin(" half\n\nunfinished").has_value());
  cat.close_stdin();
  EXPECT_THAT(read_all_stdout(cat), ElementsAre("second half", "", "unfinished"));
  EXPECT_EQ(cat.read_stdout_line().value(), std::nullopt);
  EXPECT_EQ(cat.wait().value(), (ExitStatus{0, 0}));

  auto closed = cat.write_stdin("late");
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ(closed.error().message(), "The child's standard input is not open");
}

TEST(ChildProcess, ReportsHowTheChildEnded) {
  struct Case {
    const char* script;
    ExitStatus status;
  };
  const Case cases[] = {
      {"exit 0", {0, 0}},
      {"exit 3", {3, 0}},
      {"exit 255", {255, 0}},
      {"kill -TERM $$", {-1, SIGTERM}},  // the shell ends itself with a signal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ChildProcess child = start(shell(c.script));
    auto status = child.wait_for(10s);
    ASSERT_TRUE(status.has_value()) << status.error().full_text();
    EXPECT_EQ(*status, c.status);
    EXPECT_EQ(child.exit_status(), c.status);
    EXPECT_EQ(child.try_wait().value(), c.status) << "asking again gives the recorded status";
  }
}

TEST(ChildProcess, StandardErrorHasItsOwnPipe) {
  ChildOptions options = shell("echo out; echo err >&2");
  options.stderr_mode = Stdio::pipe;
  ChildProcess child = start(options);
  EXPECT_THAT(read_all_stdout(child), ElementsAre("out"));
  EXPECT_EQ(child.read_stderr_line().value(), "err");
  EXPECT_EQ(child.read_stderr_line().value(), std::nullopt);

  ChildProcess no_pipe = start(shell("true"));
  auto r = no_pipe.read_stderr_line();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "The child's standard error is not a pipe");
}

TEST(ChildProcess, TimeoutThenKill) {
  ChildOptions options;
  options.argv = {"/bin/sleep", "30"};
  options.stdin_mode = Stdio::pipe;
  ChildProcess sleeper = start(options);
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(sleeper.wait_for(100ms).value(), std::nullopt);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 100ms);
  EXPECT_EQ(sleeper.try_wait().value(), std::nullopt);

  sleeper.kill_and_reap();
  EXPECT_EQ(sleeper.exit_status(), (ExitStatus{-1, SIGKILL}));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
  EXPECT_FALSE(is_unreaped_child(sleeper.pid()));
  EXPECT_FALSE(sleeper.write_stdin("x").has_value()) << "standard input is closed";
}

TEST(ChildProcess, KillAndReapLeavesAReapedChildAlone) {
  ChildProcess child = start(shell("exit 7"));
  ASSERT_EQ(child.wait().value(), (ExitStatus{7, 0}));
  // No signal and no second wait: the status stays the one recorded.
  child.kill_and_reap();
  child.kill_and_reap();
  EXPECT_EQ(child.exit_status(), (ExitStatus{7, 0}));
}

TEST(HelperStop, StopsAndReapsWhateverTheHelperDoesWithItsInput) {
  struct Row {
    const char* name;
    const char* script;
    bool close_stdin_first;
    std::vector<ExitStatus> allowed;  // how the helper may have ended
  };
  const ExitStatus killed{-1, SIGKILL};
  const std::vector<Row> rows = {
      // Ends on "EXIT" unless the kill comes first.
      {"reads the exit line", "echo ready; while read l; do [ \"$l\" = EXIT ] && exit 0; done; exit 3", false,
       {killed, ExitStatus{0, 0}}},
      // Writing the line to a pipe nobody reads fails quietly: no signal ends this test program.
      {"closed its input", "exec 0<&-; echo ready; exec sleep 100", false, {killed}},
      // The owner closed the input: no line is written, the kill and the wait still follow.
      {"input closed by the owner", "echo ready; read l; exec sleep 100", true, {killed}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChildOptions options = shell(row.script);
    options.stdin_mode = Stdio::pipe;
    ChildProcess helper = start(options);
    ASSERT_EQ(helper.read_stdout_line().value(), std::optional<std::string>("ready"));
    if (row.close_stdin_first) helper.close_stdin();
    stop_helper_process(helper);
    EXPECT_FALSE(is_unreaped_child(helper.pid()));
    ASSERT_TRUE(helper.exit_status().has_value());
    EXPECT_THAT(row.allowed, ::testing::Contains(*helper.exit_status()));
    // A second stop changes nothing.
    const ExitStatus first = *helper.exit_status();
    stop_helper_process(helper);
    EXPECT_EQ(helper.exit_status(), first);
  }
}

TEST(ChildProcess, KillHandleKillsOnlyTheUnreapedChild) {
  ChildOptions options;
  options.argv = {"/bin/sleep", "30"};
  ChildProcess sleeper = start(options);
  ChildKillHandle handle = sleeper.kill_handle();
  EXPECT_EQ(handle.pid(), sleeper.pid());
  EXPECT_TRUE(handle.kill());
  EXPECT_EQ(sleeper.wait().value(), (ExitStatus{-1, SIGKILL}));
  // Reaped: the handle reaches nobody now, whoever holds the id by then.
  EXPECT_FALSE(handle.kill());

  ChildKillHandle moved = std::move(handle);
  EXPECT_EQ(moved.pid(), sleeper.pid());
  EXPECT_EQ(handle.pid(), 0);
  EXPECT_FALSE(handle.kill()) << "an empty handle kills nothing";
  EXPECT_FALSE(ChildKillHandle().kill());
}

// Waits until the standard input pipe of the child `pid`, which never reads it, is full: a writer with more to
// write is then blocked in the system's write. The pipe is looked at through the child's descriptor 0 in /proc;
// that extra reader is closed before returning, so the pipe breaks when the child ends. False when the pipe
// cannot be looked at or is not full within 60 seconds.
bool wait_until_input_pipe_is_full(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/fd/0";
  const UniqueFd pipe(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!pipe.valid()) return false;
  const int capacity = ::fcntl(pipe.get(), F_GETPIPE_SZ);
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  int queued = 0;
  while (capacity > 0 && ::ioctl(pipe.get(), FIONREAD, &queued) == 0 && queued < capacity &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  return capacity > 0 && queued >= capacity;
}

TEST(ChildProcess, KillEndsABlockedWrite) {
  ChildOptions options;
  options.argv = {"/bin/sleep", "30"};
  options.stdin_mode = Stdio::pipe;
  ChildProcess sleeper = start(options);
  Result<void> written;
  std::thread writer([&] { written = sleeper.write_stdin(std::string(1 << 20, 'x')); });  // more than a pipe holds
  const bool blocked = wait_until_input_pipe_is_full(sleeper.pid());
  sleeper.kill_and_reap();
  writer.join();
  ASSERT_TRUE(blocked) << "the writer never filled the pipe";
  ASSERT_FALSE(written.has_value());
  const OsError* os = written.error().find<OsError>();
  ASSERT_NE(os, nullptr) << written.error().full_text();
  EXPECT_EQ(os->code, EPIPE);
  EXPECT_EQ(sleeper.exit_status(), (ExitStatus{-1, SIGKILL}));
}

TEST(ChildProcess, WritingToAChildThatEndedIsAnError) {
  ChildOptions options = shell("exit 0");
  options.stdin_mode = Stdio::pipe;
  ChildProcess child = start(options);
  ASSERT_TRUE(child.wait().has_value());
  auto r = child.write_stdin("nobody reads this\n");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "Broken pipe (os error 32)");
}

TEST(ChildProcess, DroppingKillsAndReaps) {
  pid_t pid = 0;
  {
    ChildOptions options;
    options.argv = {"/bin/sleep", "30"};
    ChildProcess sleeper = start(options);
    pid = sleeper.pid();
    ASSERT_TRUE(is_unreaped_child(pid));
  }
  EXPECT_FALSE(is_unreaped_child(pid));
  errno = 0;
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD) << "no zombie is left to wait for";
}

TEST(ChildProcess, InheritsOnlyTheStandardStreams) {
  // Opened without close-on-exec, as a library might; the child must not get it.
  const int leaky = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaky, 0);
  ChildOptions options = shell("ls /proc/$$/fd");
  options.stdin_mode = Stdio::pipe;
  options.stderr_mode = Stdio::pipe;
  ChildProcess child = start(options);
  EXPECT_THAT(read_all_stdout(child), UnorderedElementsAre("0", "1", "2"));
  EXPECT_TRUE(child.wait().value().success());
  close(leaky);
}

TEST(ChildProcess, EnvironmentAndWorkingFolder) {
  const quillet::test_support::TempDir temp("process");
  const std::filesystem::path& dir = temp.path();
  ChildOptions options = shell("echo \"$QUILLET_TEST_VALUE\"; pwd; echo \"$PATH\"");
  options.env = {{"QUILLET_TEST_VALUE", "a b=c"}, {"PATH", "/only/here"}};
  options.working_dir = dir.string();
  ChildProcess child = start(options);
  EXPECT_THAT(read_all_stdout(child), ElementsAre("a b=c", dir.string(), "/only/here"));
  EXPECT_TRUE(child.wait().value().success());
}

TEST(ChildProcess, StartFailuresAreErrors) {
  ChildOptions missing;
  missing.argv = {"/nonexistent/program"};
  auto r = ChildProcess::spawn(missing);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "Cannot start /nonexistent/program: No such file or directory (os error 2)");
  EXPECT_EQ(r.error().find<OsError>()->code, ENOENT);

  ChildOptions bad_folder = shell("true");
  bad_folder.working_dir = "/nonexistent/folder";
  EXPECT_FALSE(ChildProcess::spawn(bad_folder).has_value());

  auto empty = ChildProcess::spawn(ChildOptions{});
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().message(), "No program to start");
}

}  // namespace
}  // namespace quillet::core
