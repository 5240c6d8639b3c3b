// The in-memory diagnostics store: short, bounded lists of what the program and its LLM helpers did recently,
// copied into the diagnostic report when the user asks for one. Nothing here is written to disk.
//
//   runtimes          the last 16 runtime events: free-form JSON values, as a rule objects with a "kind"
//                     ("llm", "microphone", ...) that say how a component is set up or behaves
//   modelMemory       the latest memory sample of each LLM helper process instance (at most 32), with the peak
//                     of its allocation
//   recentOperations  the last 12 finished operations, each with "elapsedMs" and an "outcome" word
//   activeOperations  the traced operations still running (at most 32 registered), read as a snapshot
//   syncErrors        the last 8 sync failures, redacted, with repeats of the last one counted
//   warnings          where the program's last 8 warnings and errors were logged (kept by the logger)
//
// Every list has its own lock; no call holds two of them, and none calls out of the store while holding one.
// The program uses the process-wide store through the free functions at the end; tests make their own.
//
// The LLM helper program builds this module too. There a runtime event is not stored but written to standard
// output as a runtime line, "---RUNTIME---" followed by the value's compact JSON and a line feed; the main
// program takes such lines out of the helper's output (consume_runtime_line) and records them in its own store.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.h"
#include "core/log.h"
#include "runtime_diagnostics/memory_sample.h"

namespace quillet::runtime_diagnostics {

using Json = core::json::Json;

// The beginning of a runtime line; the compact JSON of one value follows it directly.
inline constexpr std::string_view kRuntimeLinePrefix = "---RUNTIME---";
// The most bytes of JSON after the prefix that the main program reads; a longer line is dropped.
inline constexpr std::size_t kMaxRuntimePayloadBytes = 8192;

// The outcome word of an operation that failed with `error_message`. ASCII letters are compared lower-cased and
// the first rule that matches decides: "abort" or "cancel": "cancelled"; "busy": "model_busy"; both "free" and
// "slot": "model_busy"; "memory" or "alloc": "memory_limit"; "timeout", "timed out" or "deadline exceeded":
// "timeout"; "load": "model_load_failed"; "not installed": "model_load_failed"; anything else: "failed".
// (A success is "ok".)
std::string_view classify_operation_outcome(std::string_view error_message);

// A sync failure as the store keeps it.
struct SyncErrorEntry {
  std::string operation = "diagnosticCleanup";     // the only operation recorded
  std::optional<std::string> provider;             // always none (null)
  std::string message;                             // redacted, at most 3000 characters
  std::optional<std::uint64_t> last_seen_unix_seconds;  // none when the clock reads before 1970
  std::uint64_t occurrences = 1;                   // times in a row the message was recorded

  friend bool operator==(const SyncErrorEntry&, const SyncErrorEntry&) = default;
};
const core::json::RecordSpec& describe(const SyncErrorEntry*);

// A warning or error of the program as the report shows it: {"level", "module", "line"}.
struct WarningEntry {
  std::string level;   // "ERROR" or "WARN"
  std::string module;  // the event's target
  std::optional<std::uint32_t> line;
};
const core::json::RecordSpec& describe(const WarningEntry*);

// The clocks the store reads; the defaults are the system's.
struct DiagnosticsClocks {
  // The monotonic clock that times operations.
  std::function<std::chrono::steady_clock::time_point()> monotonic_now;
  // Whole seconds since the Unix epoch, none when the wall clock reads before it.
  std::function<std::optional<std::uint64_t>()> unix_seconds_now;

  static DiagnosticsClocks system();
};

class DiagnosticsStore;

// One traced operation, owned by the code that runs it. While it lives it may be registered among the active
// operations; destroying it on any path (finished, failed, returned early, cancelled) removes that
// registration. Only finish_operation_trace adds it to the recent operations.
class OperationTrace {
 public:
  OperationTrace(OperationTrace&& other) noexcept;
  OperationTrace& operator=(OperationTrace&&) = delete;
  OperationTrace(const OperationTrace&) = delete;
  OperationTrace& operator=(const OperationTrace&) = delete;
  ~OperationTrace();

  // Taken from a counter that starts at 0 for the store's first trace.
  std::uint64_t id() const { return id_; }
  std::chrono::steady_clock::time_point started() const { return started_; }
  // The operation's object: "kind" and the caller's members. Members added now reach the recent operations
  // when the trace finishes; the active operations keep the object as it was when the trace began.
  Json::object_t& object() { return object_; }
  const Json::object_t& object() const { return object_; }
  // Whether the trace holds a place among the active operations.
  bool registered() const { return store_ != nullptr && registered_; }

 private:
  friend class DiagnosticsStore;
  OperationTrace(DiagnosticsStore* store, std::uint64_t id, std::chrono::steady_clock::time_point started,
                 Json::object_t object, bool registered)
      : store_(store), id_(id), started_(started), object_(std::move(object)), registered_(registered) {}

  DiagnosticsStore* store_;  // null once moved from
  std::uint64_t id_;
  std::chrono::steady_clock::time_point started_;
  Json::object_t object_;
  bool registered_;
};

class DiagnosticsStore {
 public:
  static constexpr std::size_t kMaxRuntimeEvents = 16;
  static constexpr std::size_t kMaxModelMemoryEntries = 32;
  static constexpr std::size_t kMaxRecentOperations = 12;
  static constexpr std::size_t kMaxActiveOperations = 32;
  static constexpr std::size_t kMaxSyncErrors = 8;

  DiagnosticsStore();
  explicit DiagnosticsStore(DiagnosticsClocks clocks);
  DiagnosticsStore(const DiagnosticsStore&) = delete;
  DiagnosticsStore& operator=(const DiagnosticsStore&) = delete;

  // Keeps one runtime event. An object whose "kind" is "llmMemory" is a memory sample: read strictly as a
  // ModelMemorySample, it replaces the entry of its process instance (same "processId" and "processStartedMs")
  // at the end of the memory list and carries that entry's peak forward; a sample that fails the read, has
  // process id 0 or more than 16 devices is dropped (it goes to neither list). Every other value is appended
  // to the runtime events.
  void record_runtime_event(Json value);

  // Takes one line of an LLM helper's standard output. True when the line is a runtime line — after trimming
  // white space it begins with "---RUNTIME---" — and the caller must then ignore it; its JSON (at most 8192
  // bytes) is recorded as a runtime event, a longer or unreadable payload is dropped. False for any other line,
  // which the caller handles as usual.
  bool consume_runtime_line(std::string_view line);

  // Starts tracing an operation; registers it among the active operations unless 32 are registered already
  // (the trace still runs and finishes normally).
  OperationTrace begin_operation_trace(Json::object_t object);
  // Ends a trace: sets "elapsedMs" (whole milliseconds since it began, 0 if the clock went back) and then
  // "outcome" ("ok" when `error_message` is none, else classify_operation_outcome of it) in its object, appends
  // the object to the recent operations and drops the trace.
  void finish_operation_trace(OperationTrace trace, std::optional<std::string_view> error_message = std::nullopt);
  // Appends a finished operation object that its writer built whole.
  void record_runtime_diagnostic(Json value);
  // The registered operations in the order they began, each as registered plus "elapsedMs" up to now.
  std::vector<Json> snapshot_active_operations() const;
  // Removes the active operation `id` (OperationTrace::id) from the registry under its lock; an id that is not
  // registered changes nothing. A trace does it itself when it finishes or is dropped.
  void end_active_work(std::uint64_t id) noexcept;

  // Records a failure of a sync run: redacted (no sync folder), appended with occurrences 1, or counted into the
  // last entry when that one holds the same redacted message. A message that contains "Sync stopped" is not
  // recorded.
  void record_sync_error(std::string_view message);

  // Copies of the lists, oldest first.
  std::vector<Json> runtime_events() const;
  std::vector<Json> model_memory() const;
  std::vector<Json> recent_operations() const;
  std::vector<Json> sync_errors() const;

  // The store's lists under their report keys ("runtimes", "modelMemory", "recentOperations",
  // "activeOperations", "syncErrors") and `warnings` under "warnings".
  Json report(const std::vector<core::log::RecordedWarning>& warnings) const;

 private:
  friend class OperationTrace;
  void record_memory_sample(const ModelMemorySample& sample);

  struct ActiveOperation {
    std::chrono::steady_clock::time_point started;
    Json::object_t object;
  };

  DiagnosticsClocks clocks_;
  std::atomic<std::uint64_t> next_trace_id_{0};

  mutable std::mutex runtimes_mutex_;
  std::deque<Json> runtimes_;
  mutable std::mutex memory_mutex_;
  std::deque<ModelMemoryEntry> memory_;
  mutable std::mutex recent_mutex_;
  std::deque<Json> recent_;
  mutable std::mutex active_mutex_;
  std::map<std::uint64_t, ActiveOperation> active_;
  mutable std::mutex sync_errors_mutex_;
  std::deque<SyncErrorEntry> sync_errors_;
};

// The report's "warnings": one {"level", "module", "line"} object per recorded warning, in order.
std::vector<Json> warnings_for_report(const std::vector<core::log::RecordedWarning>& warnings);

// The runtime line of a value: "---RUNTIME---", its compact JSON and a line feed.
std::string runtime_line(const Json& value);

// ---------------------------------------------------------------------------------------------------------------
// The process.

// Where record_runtime_event sends events in this process: the store (the main program) or standard output as
// runtime lines (the LLM helper program, which sets it once at start).
enum class RuntimeEventDestination { Store, StandardOutput };
void set_runtime_event_destination(RuntimeEventDestination destination);

// The process's store, created on first use and never destroyed.
DiagnosticsStore& diagnostics_store();

// Records a runtime event in the process's store, or, in the LLM helper, writes its runtime line whole on
// standard output under the standard-output lock, so that it never splits another line. Any thread.
void record_runtime_event(Json value);

// The process store's operations of the same names.
bool consume_runtime_line(std::string_view line);
OperationTrace begin_operation_trace(Json::object_t object);
void finish_operation_trace(OperationTrace trace, std::optional<std::string_view> error_message = std::nullopt);
void record_runtime_diagnostic(Json value);
std::vector<Json> snapshot_active_operations();
void record_sync_error(std::string_view message);

// The six lists of the diagnostic report, the warnings taken from the logger.
Json diagnostics_report();

}  // namespace quillet::runtime_diagnostics
