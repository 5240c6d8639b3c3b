// The owner of a child process.
//
// A `ChildProcess` starts a program, holds the pipes to its standard streams and is the only one that waits
// for it. A child never outlives its owner: dropping the owner kills the child if it still runs and waits for
// it, so it leaves no zombie. The child inherits only its three standard streams, whatever else the program
// has open.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace quillet::core {

// What a standard stream of the child is connected to.
enum class Stdio {
  inherit,  // the parent's own stream
  pipe,     // a pipe to the owner
};

struct ChildOptions {
  // argv[0] names the program; a name without "/" is looked up in PATH.
  std::vector<std::string> argv;
  // Variables set in the child's environment, over the parent's environment.
  std::vector<std::pair<std::string, std::string>> env;
  // The child's working folder; empty: the parent's.
  std::string working_dir;
  Stdio stdin_mode = Stdio::inherit;
  Stdio stdout_mode = Stdio::inherit;
  Stdio stderr_mode = Stdio::inherit;
};

// How a child ended.
struct ExitStatus {
  int code = 0;    // the exit code, or -1 when a signal ended the child
  int signal = 0;  // the signal that ended the child, or 0
  bool success() const { return signal == 0 && code == 0; }
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// Sends SIGKILL to one child without owning it, for a watchdog that must neither keep the child's owner alive
// nor outlive its process. The handle refers to the very process that was started (through its own process
// descriptor), never to its process id: once the owner has reaped the child a kill reaches nobody, whichever
// process holds that id by then. An empty handle refers to no process and its id is 0.
class ChildKillHandle {
 public:
  ChildKillHandle() = default;
  ChildKillHandle(ChildKillHandle&& other) noexcept;
  ChildKillHandle& operator=(ChildKillHandle&& other) noexcept;
  ChildKillHandle(const ChildKillHandle&) = delete;
  ChildKillHandle& operator=(const ChildKillHandle&) = delete;
  ~ChildKillHandle();

  // The child's process id, 0 for an empty handle.
  pid_t pid() const { return pid_; }
  // Sends SIGKILL to the child unless it has been reaped; true when the signal was sent (a child that has
  // ended but is not reaped yet takes it without effect). Does nothing for an empty handle.
  bool kill() const noexcept;

 private:
  friend class ChildProcess;
  ChildKillHandle(int pidfd, pid_t pid) : pidfd_(pidfd), pid_(pid) {}

  int pidfd_ = -1;
  pid_t pid_ = 0;
};

// Thread use: one thread at a time reads each output stream (a reader thread is the caller's choice, and it
// must be joined before the owner is dropped); the other calls may come from any thread. kill_and_reap() also
// ends a write_stdin() that another thread is blocked in.
class ChildProcess {
 public:
  static Result<ChildProcess> spawn(const ChildOptions& options);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  // Kills and reaps the child if it was not reaped yet; closes every pipe.
  ~ChildProcess();

  pid_t pid() const;

  // Writes all of `bytes` to the child's standard input. A child that no longer reads gives an error
  // ("Broken pipe"), never a signal that ends this program.
  Result<void> write_stdin(std::string_view bytes);
  // Closes the child's standard input, which it reads as the end of its input. Does nothing when closed.
  void close_stdin();

  // The next line of the child's standard output or error, without its "\n"; at the end of the stream the
  // unfinished last line if any, then nothing. Blocks until a whole line, or the end, arrives.
  Result<std::optional<std::string>> read_stdout_line();
  Result<std::optional<std::string>> read_stderr_line();

  // The exit status if the child has ended (and reaps it), nothing if it still runs.
  Result<std::optional<ExitStatus>> try_wait();
  // Waits for the child to end.
  Result<ExitStatus> wait();
  // Waits at most `timeout`, measured on the monotonic clock; nothing if the child still runs then.
  Result<std::optional<ExitStatus>> wait_for(std::chrono::milliseconds timeout);

  // Stops the child for good: sends SIGKILL unless the child was already reaped (a failure is ignored),
  // closes its standard input, then waits for it and records its status. Never fails; blocks until the
  // child is gone.
  void kill_and_reap() noexcept;

  // The recorded status once the child has been reaped.
  std::optional<ExitStatus> exit_status() const;

  // A handle that can kill this child while another thread owns or waits for it; an empty handle when the
  // process descriptor cannot be duplicated.
  ChildKillHandle kill_handle() const;

 private:
  struct State;
  explicit ChildProcess(std::unique_ptr<State> state);
  Result<std::optional<ExitStatus>> wait_until(std::optional<std::chrono::steady_clock::time_point> deadline);

  std::unique_ptr<State> state_;
};

// Stops a helper child that speaks the line protocol of the program's helpers: writes the line "EXIT" to its
// standard input when that is still open (a failed write, to a helper that has already gone, is ignored and never
// raises a signal), then kills and reaps it at once with kill_and_reap, without waiting for the helper to act on
// the line. Afterwards the exit status is recorded (killed, or a normal exit if the helper ended on "EXIT" first).
// Stopping a helper that was already reaped sends nothing and waits for nothing; stopping twice is harmless.
void stop_helper_process(ChildProcess& helper) noexcept;

}  // namespace quillet::core
