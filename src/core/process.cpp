#include "core/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// glibc 2.36 declares these functions without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>

#include <fmt/format.h>

#include "core/files.h"

namespace quillet::core {

namespace {

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// Both ends are close-on-exec: the child gets its end through dup2, which clears the flag on the copy.
Result<Pipe> make_pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return fail(Error::os(errno, "Cannot create a pipe"));
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

Result<std::optional<Pipe>> pipe_if(Stdio mode) {
  if (mode != Stdio::pipe) return std::optional<Pipe>();
  return QUILLET_TRY(make_pipe());
}

// The parent's environment with `additions` set over it, as "NAME=value" entries.
std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>>& additions) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& addition : additions) replaced = replaced || addition.first == name;
    if (!replaced) env.emplace_back(text);
  }
  for (const auto& [name, value] : additions) env.push_back(name + "=" + value);
  return env;
}

// The null-terminated pointer array that exec functions take; the strings must outlive it.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Connects the child's standard streams, closes every other descriptor in the child (also those opened
  // without close-on-exec), enters the working folder, and gives the child a clean signal state: nothing
  // blocked, SIGPIPE at its default even if this program ignores it.
  int prepare(const std::optional<Pipe>& in, const std::optional<Pipe>& out, const std::optional<Pipe>& err,
              const std::string& working_dir) {
    int rc = 0;
    auto step = [&rc](int result) {
      if (rc == 0) rc = result;
    };
    if (in) step(posix_spawn_file_actions_adddup2(&actions_, in->read.get(), STDIN_FILENO));
    if (out) step(posix_spawn_file_actions_adddup2(&actions_, out->write.get(), STDOUT_FILENO));
    if (err) step(posix_spawn_file_actions_adddup2(&actions_, err->write.get(), STDERR_FILENO));
    step(posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1));
    if (!working_dir.empty()) step(posix_spawn_file_actions_addchdir_np(&actions_, working_dir.c_str()));

    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    step(posix_spawnattr_setsigmask(&attr_, &none));
    step(posix_spawnattr_setsigdefault(&attr_, &defaults));
    step(posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    return rc;
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

ExitStatus status_from_wait(int wait_status) {
  if (WIFSIGNALED(wait_status)) return ExitStatus{-1, WTERMSIG(wait_status)};
  return ExitStatus{WEXITSTATUS(wait_status), 0};
}

// Blocking wait for `pid`, again after an interrupting signal; the status, or nothing on another failure.
std::optional<ExitStatus> reap_blocking(pid_t pid) {
  int wait_status = 0;
  for (;;) {
    if (waitpid(pid, &wait_status, 0) == pid) return status_from_wait(wait_status);
    if (errno != EINTR) return std::nullopt;
  }
}

// Writes all of `bytes`, with SIGPIPE blocked in this thread while it does: a reader that went away gives
// EPIPE instead of the signal that would end the program. A SIGPIPE raised by the write is taken off again.
int write_to_child(int fd, std::string_view bytes) {
  sigset_t sigpipe;
  sigemptyset(&sigpipe);
  sigaddset(&sigpipe, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &sigpipe, &previous);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

  int error = 0;
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (error == EPIPE && !was_pending) {
    const timespec no_wait{};
    while (sigtimedwait(&sigpipe, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

}  // namespace

struct ChildProcess::State {
  // Reads one of the child's output pipes line by line.
  struct LineReader {
    UniqueFd fd;
    std::string buffered;
    bool ended = false;

    Result<std::optional<std::string>> next_line(std::string_view stream) {
      if (!fd.valid()) return fail(fmt::format("The child's standard {} is not a pipe", stream));
      std::size_t searched = 0;
      for (;;) {
        const std::size_t newline = buffered.find('\n', searched);
        if (newline != std::string::npos) {
          std::string line = buffered.substr(0, newline);
          buffered.erase(0, newline + 1);
          return line;
        }
        searched = buffered.size();
        if (ended) {
          if (buffered.empty()) return std::nullopt;
          return std::exchange(buffered, {});
        }
        QUILLET_TRY(fill());
      }
    }

    Result<void> fill() {
      char chunk[4096];
      for (;;) {
        const ssize_t n = read(fd.get(), chunk, sizeof chunk);
        if (n > 0) buffered.append(chunk, static_cast<std::size_t>(n));
        if (n == 0) ended = true;
        if (n >= 0) return {};
        if (errno != EINTR) return fail(Error::os(errno));
      }
    }
  };

  pid_t pid = -1;
  UniqueFd pidfd;  // refers to this very process even after its id is reused, so a signal can never go astray

  mutable std::mutex reap_mutex;  // guards `status`; the child is reaped and signalled only under it
  std::optional<ExitStatus> status;

  std::mutex stdin_mutex;  // guards `stdin_fd`; held while writing
  UniqueFd stdin_fd;

  LineReader out;
  LineReader err;
};

ChildProcess::ChildProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (state_) kill_and_reap();
    state_ = std::move(other.state_);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (state_) kill_and_reap();
}

Result<ChildProcess> ChildProcess::spawn(const ChildOptions& options) {
  if (options.argv.empty()) return fail("No program to start");
  std::optional<Pipe> in = QUILLET_TRY(pipe_if(options.stdin_mode));
  std::optional<Pipe> out = QUILLET_TRY(pipe_if(options.stdout_mode));
  std::optional<Pipe> err = QUILLET_TRY(pipe_if(options.stderr_mode));

  SpawnSetup setup;
  int rc = setup.prepare(in, out, err, options.working_dir);
  std::vector<std::string> argv = options.argv;
  std::vector<std::string> env = child_environment(options.env);
  const std::vector<char*> argv_pointers = c_strings(argv);
  const std::vector<char*> env_pointers = c_strings(env);
  pid_t pid = -1;
  if (rc == 0) {
    rc = posix_spawnp(&pid, argv[0].c_str(), setup.actions(), setup.attr(), argv_pointers.data(),
                      env_pointers.data());
  }
  if (rc != 0) return fail(Error::os(rc, fmt::format("Cannot start {}", options.argv[0])));

  auto state = std::make_unique<State>();
  state->pid = pid;
  state->pidfd = UniqueFd(pidfd_open(pid, 0));
  if (!state->pidfd.valid()) {
    // Not expected on the kernels we run on; the child is still ours to stop, by its id.
    const int error = errno;
    kill(pid, SIGKILL);
    reap_blocking(pid);
    return fail(Error::os(error, fmt::format("Cannot watch {}", options.argv[0])));
  }
  if (in) state->stdin_fd = std::move(in->write);
  if (out) state->out.fd = std::move(out->read);
  if (err) state->err.fd = std::move(err->read);
  return ChildProcess(std::move(state));
}

pid_t ChildProcess::pid() const { return state_->pid; }

Result<void> ChildProcess::write_stdin(std::string_view bytes) {
  std::lock_guard guard(state_->stdin_mutex);
  if (!state_->stdin_fd.valid()) return fail("The child's standard input is not open");
  const int error = write_to_child(state_->stdin_fd.get(), bytes);
  if (error != 0) return fail(Error::os(error));
  return {};
}

void ChildProcess::close_stdin() {
  std::lock_guard guard(state_->stdin_mutex);
  state_->stdin_fd = UniqueFd();
}

Result<std::optional<std::string>> ChildProcess::read_stdout_line() { return state_->out.next_line("output"); }

Result<std::optional<std::string>> ChildProcess::read_stderr_line() { return state_->err.next_line("error"); }

Result<std::optional<ExitStatus>> ChildProcess::try_wait() {
  std::lock_guard guard(state_->reap_mutex);
  if (state_->status) return state_->status;
  int wait_status = 0;
  pid_t reaped = 0;
  do {
    reaped = waitpid(state_->pid, &wait_status, WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  if (reaped < 0) return fail(Error::os(errno));
  if (reaped == 0) return std::nullopt;
  state_->status = status_from_wait(wait_status);
  return state_->status;
}

Result<ExitStatus> ChildProcess::wait() {
  std::optional<ExitStatus> status = QUILLET_TRY(wait_until(std::nullopt));
  return *status;
}

Result<std::optional<ExitStatus>> ChildProcess::wait_for(std::chrono::milliseconds timeout) {
  return wait_until(std::chrono::steady_clock::now() + timeout);
}

// The process descriptor becomes readable when the child ends; polling it waits without reaping, so the
// reaping itself stays under the mutex (in try_wait).
Result<std::optional<ExitStatus>> ChildProcess::wait_until(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  for (;;) {
    std::optional<ExitStatus> status = QUILLET_TRY(try_wait());
    if (status) return status;
    int timeout_ms = -1;
    if (deadline) {
      const auto left = *deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      timeout_ms = static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX));
    }
    pollfd watch{state_->pidfd.get(), POLLIN, 0};
    if (poll(&watch, 1, timeout_ms) < 0 && errno != EINTR) return fail(Error::os(errno));
  }
}

void ChildProcess::kill_and_reap() noexcept {
  {
    std::lock_guard guard(state_->reap_mutex);
    if (!state_->status) pidfd_send_signal(state_->pidfd.get(), SIGKILL, nullptr, 0);
  }
  // A write blocked in another thread ends with EPIPE now that the child is gone, and frees this lock.
  close_stdin();
  std::lock_guard guard(state_->reap_mutex);
  if (state_->status) return;
  state_->status = reap_blocking(state_->pid);
}

ChildKillHandle ChildProcess::kill_handle() const {
  const int pidfd = fcntl(state_->pidfd.get(), F_DUPFD_CLOEXEC, 0);
  if (pidfd < 0) return ChildKillHandle();
  return ChildKillHandle(pidfd, state_->pid);
}

ChildKillHandle::ChildKillHandle(ChildKillHandle&& other) noexcept
    : pidfd_(std::exchange(other.pidfd_, -1)), pid_(std::exchange(other.pid_, 0)) {}

ChildKillHandle& ChildKillHandle::operator=(ChildKillHandle&& other) noexcept {
  if (this != &other) {
    if (pidfd_ >= 0) close(pidfd_);
    pidfd_ = std::exchange(other.pidfd_, -1);
    pid_ = std::exchange(other.pid_, 0);
  }
  return *this;
}

ChildKillHandle::~ChildKillHandle() {
  if (pidfd_ >= 0) close(pidfd_);
}

// A process descriptor names one process for good: after the process has been reaped the kernel refuses the
// signal (ESRCH) even when its id has been given to another process.
bool ChildKillHandle::kill() const noexcept {
  if (pidfd_ < 0) return false;
  return pidfd_send_signal(pidfd_, SIGKILL, nullptr, 0) == 0;
}

std::optional<ExitStatus> ChildProcess::exit_status() const {
  std::lock_guard guard(state_->reap_mutex);
  return state_->status;
}

void stop_helper_process(ChildProcess& helper) noexcept {
  if (!helper.exit_status()) (void)helper.write_stdin("EXIT\n");
  helper.kill_and_reap();
}

}  // namespace quillet::core
