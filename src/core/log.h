// The program's logging: RUST_LOG-style filtering by level and target, one console line per event on standard
// output, and a small record of the program's own recent warnings and errors for the diagnostics report.
//
//   QUILLET_LOG_INFO("quillet::db", "Application database initialized");
//   QUILLET_LOG_WARN("quillet::memos", "Skipping unreadable row {}", row).field("memo_id", id);
//
// A target is the module path of the code that logs ("quillet::db"). The filter is checked before the message is
// formatted, so a disabled event costs only that check. Until init_logging() has run nothing is logged.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/core.h>

namespace quillet::core::log {

// Levels from the most to the least severe.
enum class Level { Error = 1, Warn, Info, Debug, Trace };

// "ERROR", "WARN", "INFO", "DEBUG" or "TRACE".
std::string_view level_name(Level level);

struct Field {
  std::string name;
  std::string value;
};

// One log event: written as "<message> <name>=<value> ..." after its target.
struct Event {
  Level level = Level::Info;
  std::string_view target;
  std::optional<std::uint32_t> line;  // call-site line; none for records bridged from libraries
  std::string message;
  std::vector<Field> fields;
};

// Where one of the program's own warnings or errors happened; the message is never kept.
struct RecordedWarning {
  Level level = Level::Warn;  // Warn or Error
  std::string module;         // the event's target
  std::optional<std::uint32_t> line;

  bool operator==(const RecordedWarning&) const = default;
};

// Keeps the last 8 WARN and ERROR events whose target begins with "quillet", oldest first; an event equal to the
// last entry is not appended again. Safe to use from any thread.
class WarningRecorder {
 public:
  static constexpr std::size_t kCapacity = 8;

  void on_event(Level level, std::string_view target, std::optional<std::uint32_t> line);
  std::vector<RecordedWarning> entries() const;

 private:
  mutable std::mutex mutex_;
  std::deque<RecordedWarning> entries_;
};

// A filter, a console formatter writing to `sink`, and a warning recorder. init_logging() installs one for the
// process; tests build their own.
class Logger {
 public:
  // Receives each finished line, line feed included.
  using Sink = std::function<void(std::string_view line)>;

  // `rust_log` and `no_color` are the raw values of RUST_LOG and NO_COLOR, none when unset.
  //
  // RUST_LOG is a comma-separated list of directives, each a level ("warn") or "<target>=<level>"; levels are
  // trace, debug, info, warn, error and off (any letter case); empty items are skipped. A target directive
  // applies to that module path and the paths below it ("quillet" covers "quillet::db", not "quilletx"); the
  // longest matching target decides, a bare level covers the rest, and a target nothing covers is off. When
  // RUST_LOG is unset, not valid UTF-8 or holds any directive that does not parse, the directives are
  // "quillet=info,warn". An empty RUST_LOG gives no directives, so nothing is logged.
  //
  // Colour is off only when NO_COLOR holds a non-empty, valid UTF-8 value.
  Logger(std::optional<std::string_view> rust_log, std::optional<std::string_view> no_color, Sink sink);

  bool enabled(Level level, std::string_view target) const;
  bool colour() const { return colour_; }

  // Records and writes an event that passed enabled().
  void dispatch(const Event& event);
  // Entry for log records of libraries: passes the same filter; such records carry no line.
  void log_record(Level level, std::string_view target, std::string_view message);

  std::vector<RecordedWarning> recorded_warnings() const { return recorder_.entries(); }

 private:
  struct Directive {
    std::string target;  // empty for a bare level
    int max_level;       // 0 = off, otherwise the least severe Level enabled
  };

  std::vector<Directive> directives_;  // longest target first
  bool colour_;
  Sink sink_;
  WarningRecorder recorder_;
};

// Installs the process-wide logger from RUST_LOG and NO_COLOR, writing to standard output, then logs INFO
// "Tracing initialized" with target "quillet::logging". Runs once per process: a second call writes "failed to
// set global default subscriber" to standard error and aborts.
void init_logging();

// The installed logger, or null before init_logging().
Logger* installed_logger();

// Log records of libraries, through the installed logger (nothing before init_logging()).
void log_record(Level level, std::string_view target, std::string_view message);

// A copy of the installed logger's recorded warnings, oldest first (empty before init_logging()).
std::vector<RecordedWarning> recorded_warnings();

// Collects one event for the logging macros and hands it to the logger at the end of the statement.
class EventBuilder {
 public:
  template <class... Args>
  EventBuilder(Logger& logger, Level level, std::string_view target, std::uint32_t line,
               fmt::format_string<Args...> format, Args&&... args)
      : logger_(logger),
        event_{level, target, line, fmt::format(format, std::forward<Args>(args)...), {}} {}
  EventBuilder(const EventBuilder&) = delete;
  EventBuilder& operator=(const EventBuilder&) = delete;
  ~EventBuilder() { logger_.dispatch(event_); }

  // Adds a structured field, written as name=value after the message.
  template <class T>
  EventBuilder& field(std::string_view name, const T& value) {
    event_.fields.push_back(Field{std::string(name), fmt::format("{}", value)});
    return *this;
  }

 private:
  Logger& logger_;
  Event event_;
};

}  // namespace quillet::core::log

// Logs through `logger` (a Logger*, may be null) when it enables `level` for `target`; the arguments after the
// target are a fmt format string and its arguments, evaluated only when the event is enabled.
#define QUILLET_LOG_WITH(logger, level, target, ...)                                    \
  if (::quillet::core::log::Logger* quillet_logger_ = (logger);                        \
      quillet_logger_ == nullptr || !quillet_logger_->enabled((level), (target))) {    \
  } else                                                                                \
    ::quillet::core::log::EventBuilder(*quillet_logger_, (level), (target),             \
                                       static_cast<std::uint32_t>(__LINE__), __VA_ARGS__)

#define QUILLET_LOG_AT(level, target, ...) \
  QUILLET_LOG_WITH(::quillet::core::log::installed_logger(), level, target, __VA_ARGS__)
#define QUILLET_LOG_ERROR(target, ...) QUILLET_LOG_AT(::quillet::core::log::Level::Error, target, __VA_ARGS__)
#define QUILLET_LOG_WARN(target, ...) QUILLET_LOG_AT(::quillet::core::log::Level::Warn, target, __VA_ARGS__)
#define QUILLET_LOG_INFO(target, ...) QUILLET_LOG_AT(::quillet::core::log::Level::Info, target, __VA_ARGS__)
#define QUILLET_LOG_DEBUG(target, ...) QUILLET_LOG_AT(::quillet::core::log::Level::Debug, target, __VA_ARGS__)
#define QUILLET_LOG_TRACE(target, ...) QUILLET_LOG_AT(::quillet::core::log::Level::Trace, target, __VA_ARGS__)
