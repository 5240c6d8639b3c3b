#include "core/log.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <fmt/format.h>

#include "core/text.h"
#include "core/time.h"

namespace quillet::core::log {
namespace {

constexpr std::string_view kDefaultDirectives = "quillet=info,warn";

// Terminal colour codes.
constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kReset = "\x1b[0m";

std::string_view level_colour(Level level) {
  switch (level) {
    case Level::Error: return "\x1b[31m";
    case Level::Warn: return "\x1b[33m";
    case Level::Info: return "\x1b[32m";
    case Level::Debug: return "\x1b[34m";
    case Level::Trace: return "\x1b[35m";
  }
  return "";
}

// The least severe level a directive's level name enables (0 for off), or none for an unknown name.
std::optional<int> parse_level(std::string_view text) {
  static constexpr std::string_view kNames[] = {"off", "error", "warn", "info", "debug", "trace"};
  for (int i = 0; i < 6; ++i) {
    if (equals_ignore_ascii_case(text, kNames[i])) return i;
  }
  return std::nullopt;
}

bool is_valid_target(std::string_view target) {
  return !target.empty() && std::none_of(target.begin(), target.end(), [](char c) {
    return c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  });
}

// True when `target` is the module path `prefix` or lies below it.
bool covers(std::string_view prefix, std::string_view target) {
  if (prefix.empty()) return true;
  if (!target.starts_with(prefix)) return false;
  return target.size() == prefix.size() || target.substr(prefix.size()).starts_with("::");
}

// Writes all of `line` to standard output; the line goes out in one write unless the system cuts it short.
// Failures are dropped: logging never reports them to its caller.
void write_stdout(std::string_view line) {
  while (!line.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    line.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::atomic<Logger*> g_logger{nullptr};

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "";
}

// ---- Warning recorder ----------------------------------------------------------------------------------------

void WarningRecorder::on_event(Level level, std::string_view target, std::optional<std::uint32_t> line) {
  if (level != Level::Warn && level != Level::Error) return;
  if (!target.starts_with("quillet")) return;
  RecordedWarning entry{level, std::string(target), line};
  std::lock_guard lock(mutex_);
  if (!entries_.empty() && entries_.back() == entry) return;
  if (entries_.size() == kCapacity) entries_.pop_front();
  entries_.push_back(std::move(entry));
}

std::vector<RecordedWarning> WarningRecorder::entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

// ---- Logger --------------------------------------------------------------------------------------------------

Logger::Logger(std::optional<std::string_view> rust_log, std::optional<std::string_view> no_color, Sink sink)
    : colour_(!(no_color && !no_color->empty() && is_valid_utf8(*no_color))), sink_(std::move(sink)) {
  // Reads a directive list; none when any directive does not parse. A later directive for the same target
  // replaces an earlier one.
  auto parse = [](std::string_view text) -> std::optional<std::vector<Directive>> {
    std::vector<Directive> directives;
    for (std::size_t start = 0; start <= text.size();) {
      std::size_t comma = std::min(text.find(',', start), text.size());
      std::string_view item = text.substr(start, comma - start);
      start = comma + 1;
      if (item.empty()) continue;
      std::size_t equals = item.find('=');
      std::string_view target = equals == std::string_view::npos ? std::string_view() : item.substr(0, equals);
      auto level = parse_level(equals == std::string_view::npos ? item : item.substr(equals + 1));
      if (!level || (equals != std::string_view::npos && !is_valid_target(target))) return std::nullopt;
      auto same = std::find_if(directives.begin(), directives.end(),
                               [&](const Directive& d) { return d.target == target; });
      if (same != directives.end()) {
        same->max_level = *level;
      } else {
        directives.push_back(Directive{std::string(target), *level});
      }
    }
    return directives;
  };

  std::optional<std::vector<Directive>> directives;
  if (rust_log && is_valid_utf8(*rust_log)) directives = parse(*rust_log);
  if (!directives) directives = parse(kDefaultDirectives);
  directives_ = std::move(*directives);
  std::stable_sort(directives_.begin(), directives_.end(),
                   [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
}

bool Logger::enabled(Level level, std::string_view target) const {
  for (const Directive& d : directives_) {
    if (covers(d.target, target)) return static_cast<int>(level) <= d.max_level;
  }
  return false;
}

void Logger::dispatch(const Event& event) {
  recorder_.on_event(event.level, event.target, event.line);

  // "<timestamp> <level> <target>: <message> <name>=<value> ...", built whole and written at once.
  std::string line;
  line.reserve(64 + event.target.size() + event.message.size());
  auto out = std::back_inserter(line);
  std::string timestamp = format_utc_micros(utc_now());
  if (colour_) {
    fmt::format_to(out, "{}{}{} {}{:>5}{} {}{}:{} ", kDim, timestamp, kReset, level_colour(event.level),
                   level_name(event.level), kReset, kDim, event.target, kReset);
  } else {
    fmt::format_to(out, "{} {:>5} {}: ", timestamp, level_name(event.level), event.target);
  }
  line += event.message;
  for (const Field& field : event.fields) fmt::format_to(out, " {}={}", field.name, field.value);
  line += '\n';
  sink_(line);
}

void Logger::log_record(Level level, std::string_view target, std::string_view message) {
  if (!enabled(level, target)) return;
  dispatch(Event{level, target, std::nullopt, std::string(message), {}});
}

// ---- Process-wide logger -------------------------------------------------------------------------------------

void init_logging() {
  auto env = [](const char* name) -> std::optional<std::string_view> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
  };
  // The logger lives for the rest of the process.
  auto* logger = new Logger(env("RUST_LOG"), env("NO_COLOR"), write_stdout);
  Logger* none = nullptr;
  if (!g_logger.compare_exchange_strong(none, logger)) {
    delete logger;
    constexpr std::string_view kMessage = "failed to set global default subscriber\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, kMessage.data(), kMessage.size());
    std::abort();
  }
  QUILLET_LOG_INFO("quillet::logging", "Tracing initialized");
}

Logger* installed_logger() { return g_logger.load(std::memory_order_acquire); }

void log_record(Level level, std::string_view target, std::string_view message) {
  if (Logger* logger = installed_logger()) logger->log_record(level, target, message);
}

std::vector<RecordedWarning> recorded_warnings() {
  Logger* logger = installed_logger();
  return logger == nullptr ? std::vector<RecordedWarning>() : logger->recorded_warnings();
}

}  // namespace quillet::core::log
