#include "runtime_diagnostics/diagnostics_store.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/text.h"
#include "redaction/diagnostic_redaction.h"

namespace quillet::runtime_diagnostics {

namespace json = core::json;

namespace {

// The key of the memory sample kind, written by the LLM helper.
constexpr std::string_view kMemorySampleKind = "llmMemory";
constexpr std::uint16_t kMaxMetalDevices = 16;
// Sync failures that only say that the user stopped the run.
constexpr std::string_view kSyncStopped = "Sync stopped";

std::uint64_t whole_ms_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  if (to <= from) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

template <class T>
void push_bounded(std::deque<T>& list, T value, std::size_t bound) {
  while (list.size() >= bound) list.pop_front();
  list.push_back(std::move(value));
}

template <class T>
std::vector<Json> copy_under(std::mutex& mutex, const std::deque<T>& list) {
  std::vector<T> copy;
  {
    std::lock_guard guard(mutex);
    copy.assign(list.begin(), list.end());
  }
  std::vector<Json> out;
  out.reserve(copy.size());
  for (const T& entry : copy) {
    if constexpr (std::is_same_v<T, Json>) out.push_back(entry);
    else out.push_back(json::to_value(entry));
  }
  return out;
}

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

}  // namespace

std::string_view classify_operation_outcome(std::string_view error_message) {
  const std::string lower = core::ascii_lowercase(error_message);
  if (contains(lower, "abort") || contains(lower, "cancel")) return "cancelled";
  if (contains(lower, "busy")) return "model_busy";
  if (contains(lower, "free") && contains(lower, "slot")) return "model_busy";
  if (contains(lower, "memory") || contains(lower, "alloc")) return "memory_limit";
  if (contains(lower, "timeout") || contains(lower, "timed out") || contains(lower, "deadline exceeded")) {
    return "timeout";
  }
  if (contains(lower, "load")) return "model_load_failed";
  if (contains(lower, "not installed")) return "model_load_failed";
  return "failed";
}

const json::RecordSpec& describe(const SyncErrorEntry*) {
  using E = SyncErrorEntry;
  static const auto spec = json::record<E>("SyncErrorEntry", json::closed)
                               .field<&E::operation>("operation")
                               .field<&E::provider>("provider")
                               .field<&E::message>("message")
                               .field<&E::last_seen_unix_seconds>("lastSeenUnixSeconds")
                               .field<&E::occurrences>("occurrences")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const WarningEntry*) {
  using W = WarningEntry;
  static const auto spec = json::record<W>("WarningEntry", json::closed)
                               .field<&W::level>("level")
                               .field<&W::module>("module")
                               .field<&W::line>("line")
                               .build();
  return spec;
}

DiagnosticsClocks DiagnosticsClocks::system() {
  return DiagnosticsClocks{
      [] { return std::chrono::steady_clock::now(); },
      []() -> std::optional<std::uint64_t> {
        const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        if (since_epoch.count() < 0) return std::nullopt;
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
      },
  };
}

// ---------------------------------------------------------------------------------------------------------------
// Operation traces.

OperationTrace::OperationTrace(OperationTrace&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)),
      id_(other.id_),
      started_(other.started_),
      object_(std::move(other.object_)),
      registered_(std::exchange(other.registered_, false)) {}

OperationTrace::~OperationTrace() {
  if (store_ != nullptr && registered_) store_->end_active_work(id_);
}

// ---------------------------------------------------------------------------------------------------------------
// The store.

DiagnosticsStore::DiagnosticsStore() : DiagnosticsStore(DiagnosticsClocks::system()) {}

DiagnosticsStore::DiagnosticsStore(DiagnosticsClocks clocks) : clocks_(std::move(clocks)) {}

void DiagnosticsStore::record_runtime_event(Json value) {
  const bool is_memory_sample = value.is_object() && [&] {
    const auto kind = value.find("kind");
    return kind != value.end() && kind->is_string() && kind->get_ref<const std::string&>() == kMemorySampleKind;
  }();
  if (!is_memory_sample) {
    std::lock_guard guard(runtimes_mutex_);
    push_bounded(runtimes_, std::move(value), kMaxRuntimeEvents);
    return;
  }
  const auto sample = json::decode_value<ModelMemorySample>(value);
  if (!sample || sample->process_id == 0 || sample->metal_device_count > kMaxMetalDevices) return;
  record_memory_sample(*sample);
}

void DiagnosticsStore::record_memory_sample(const ModelMemorySample& sample) {
  std::lock_guard guard(memory_mutex_);
  auto same_instance = memory_.end();
  for (auto it = memory_.begin(); it != memory_.end(); ++it) {
    if (it->sample.process_id == sample.process_id && it->sample.process_started_ms == sample.process_started_ms) {
      same_instance = it;
      break;
    }
  }
  std::optional<std::uint64_t> peak = sample.metal_current_allocated_bytes;
  if (same_instance != memory_.end() && same_instance->peak_metal_allocated_bytes) {
    peak = same_instance->peak_metal_allocated_bytes;
    if (sample.metal_current_allocated_bytes) peak = std::max(*peak, *sample.metal_current_allocated_bytes);
  }
  if (same_instance != memory_.end()) memory_.erase(same_instance);
  push_bounded(memory_, ModelMemoryEntry{sample, peak}, kMaxModelMemoryEntries);
}

bool DiagnosticsStore::consume_runtime_line(std::string_view line) {
  const std::string_view trimmed = core::trim(line);
  if (!trimmed.starts_with(kRuntimeLinePrefix)) return false;
  const std::string_view payload = trimmed.substr(kRuntimeLinePrefix.size());
  if (payload.size() > kMaxRuntimePayloadBytes) return true;
  auto value = json::parse(payload);
  if (value) record_runtime_event(std::move(*value));
  return true;
}

OperationTrace DiagnosticsStore::begin_operation_trace(Json::object_t object) {
  const std::uint64_t id = next_trace_id_.fetch_add(1);
  const auto started = clocks_.monotonic_now();
  bool registered = false;
  {
    std::lock_guard guard(active_mutex_);
    if (active_.size() < kMaxActiveOperations) {
      active_.emplace(id, ActiveOperation{started, object});
      registered = true;
    }
  }
  return OperationTrace(this, id, started, std::move(object), registered);
}

void DiagnosticsStore::finish_operation_trace(OperationTrace trace, std::optional<std::string_view> error_message) {
  Json::object_t object = std::move(trace.object_);
  object["elapsedMs"] = whole_ms_between(trace.started_, clocks_.monotonic_now());
  object["outcome"] = std::string(error_message ? classify_operation_outcome(*error_message) : "ok");
  record_runtime_diagnostic(Json(std::move(object)));
}

void DiagnosticsStore::record_runtime_diagnostic(Json value) {
  std::lock_guard guard(recent_mutex_);
  push_bounded(recent_, std::move(value), kMaxRecentOperations);
}

void DiagnosticsStore::end_active_work(std::uint64_t id) noexcept {
  std::lock_guard guard(active_mutex_);
  active_.erase(id);
}

std::vector<Json> DiagnosticsStore::snapshot_active_operations() const {
  std::vector<Json> out;
  std::lock_guard guard(active_mutex_);
  const auto now = clocks_.monotonic_now();
  out.reserve(active_.size());
  for (const auto& [id, operation] : active_) {
    Json entry(operation.object);
    entry["elapsedMs"] = whole_ms_between(operation.started, now);
    out.push_back(std::move(entry));
  }
  return out;
}

void DiagnosticsStore::record_sync_error(std::string_view message) {
  if (contains(message, kSyncStopped)) return;
  std::string redacted = redaction::redact_diagnostic_text(message);
  const std::optional<std::uint64_t> now = clocks_.unix_seconds_now();
  std::lock_guard guard(sync_errors_mutex_);
  if (!sync_errors_.empty()) {
    SyncErrorEntry& last = sync_errors_.back();
    if (last.operation == "diagnosticCleanup" && !last.provider && last.message == redacted) {
      last.last_seen_unix_seconds = now;
      last.occurrences += 1;
      return;
    }
  }
  push_bounded(sync_errors_, SyncErrorEntry{"diagnosticCleanup", std::nullopt, std::move(redacted), now, 1},
               kMaxSyncErrors);
}

std::vector<Json> DiagnosticsStore::runtime_events() const { return copy_under(runtimes_mutex_, runtimes_); }
std::vector<Json> DiagnosticsStore::model_memory() const { return copy_under(memory_mutex_, memory_); }
std::vector<Json> DiagnosticsStore::recent_operations() const { return copy_under(recent_mutex_, recent_); }
std::vector<Json> DiagnosticsStore::sync_errors() const { return copy_under(sync_errors_mutex_, sync_errors_); }

Json DiagnosticsStore::report(const std::vector<core::log::RecordedWarning>& warnings) const {
  Json report = Json::object();
  report["runtimes"] = runtime_events();
  report["modelMemory"] = model_memory();
  report["recentOperations"] = recent_operations();
  report["activeOperations"] = snapshot_active_operations();
  report["syncErrors"] = sync_errors();
  report["warnings"] = warnings_for_report(warnings);
  return report;
}

std::vector<Json> warnings_for_report(const std::vector<core::log::RecordedWarning>& warnings) {
  std::vector<Json> out;
  out.reserve(warnings.size());
  for (const core::log::RecordedWarning& w : warnings) {
    out.push_back(json::to_value(WarningEntry{std::string(core::log::level_name(w.level)), w.module, w.line}));
  }
  return out;
}

std::string runtime_line(const Json& value) {
  std::string line(kRuntimeLinePrefix);
  json::append_compact(line, value);
  line.push_back('\n');
  return line;
}

// ---------------------------------------------------------------------------------------------------------------
// The process.

namespace {

std::atomic<RuntimeEventDestination> runtime_event_destination{RuntimeEventDestination::Store};

// The whole line in one locked, flushed write of the C standard output, which the helper's replies also use.
void write_runtime_line(const Json& value) {
  const std::string line = runtime_line(value);
  flockfile(stdout);
  fwrite_unlocked(line.data(), 1, line.size(), stdout);
  fflush_unlocked(stdout);
  funlockfile(stdout);
}

}  // namespace

void set_runtime_event_destination(RuntimeEventDestination destination) { runtime_event_destination = destination; }

DiagnosticsStore& diagnostics_store() {
  static DiagnosticsStore* const store = new DiagnosticsStore();
  return *store;
}

void record_runtime_event(Json value) {
  if (runtime_event_destination == RuntimeEventDestination::StandardOutput) {
    write_runtime_line(value);
    return;
  }
  diagnostics_store().record_runtime_event(std::move(value));
}

bool consume_runtime_line(std::string_view line) { return diagnostics_store().consume_runtime_line(line); }

OperationTrace begin_operation_trace(Json::object_t object) {
  return diagnostics_store().begin_operation_trace(std::move(object));
}

void finish_operation_trace(OperationTrace trace, std::optional<std::string_view> error_message) {
  diagnostics_store().finish_operation_trace(std::move(trace), error_message);
}

void record_runtime_diagnostic(Json value) { diagnostics_store().record_runtime_diagnostic(std::move(value)); }

std::vector<Json> snapshot_active_operations() { return diagnostics_store().snapshot_active_operations(); }

void record_sync_error(std::string_view message) { diagnostics_store().record_sync_error(message); }

Json diagnostics_report() { return diagnostics_store().report(core::log::recorded_warnings()); }

}  // namespace quillet::runtime_diagnostics
