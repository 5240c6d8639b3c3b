#include "core/log.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/time.h"

namespace quillet::core::log {
namespace {

using namespace std::chrono_literals;

constexpr std::nullopt_t kUnset = std::nullopt;

// A logger whose lines are collected instead of written.
struct Capture {
  explicit Capture(std::optional<std::string_view> rust_log, std::optional<std::string_view> no_color = "1")
      : logger(rust_log, no_color, [this](std::string_view line) { lines.emplace_back(line); }) {}

  std::vector<std::string> lines;
  Logger logger;
};

// The line without its leading timestamp, after checking that the timestamp is the current UTC time written
// with six fraction digits and "Z".
std::string without_timestamp(const std::string& line) {
  constexpr std::size_t kStampSize = std::string_view("2024-05-01T10:00:00.123456Z").size();
  std::string stamp = line.substr(0, kStampSize);
  auto parsed = parse_rfc3339(stamp);
  EXPECT_TRUE(parsed.has_value() && stamp[19] == '.' && stamp.back() == 'Z') << stamp;
  if (parsed) {
    EXPECT_EQ(format_utc_micros(*parsed), stamp);
    EXPECT_LT(utc_now() - *parsed, 60s);
  }
  return line.substr(kStampSize);
}

TEST(LogFilter, Directives) {
  struct Case {
    std::optional<std::string_view> rust_log;
    Level level;
    std::string_view target;
    bool enabled;
  };
  const Case cases[] = {
      // Unset: the program's own INFO and every WARN; INFO of libraries is off.
      {kUnset, Level::Info, "quillet::db", true},
      {kUnset, Level::Info, "quillet", true},
      {kUnset, Level::Debug, "quillet::db", false},
      {kUnset, Level::Info, "hyper::client", false},
      {kUnset, Level::Warn, "hyper::client", true},
      // "quillet" is a module path: it does not cover "quilletx".
      {kUnset, Level::Info, "quilletx", false},
      {kUnset, Level::Warn, "quilletx", true},
      {"debug", Level::Debug, "hyper", true},
      {"debug", Level::Trace, "quillet::db", false},
      {"DEBUG", Level::Debug, "hyper", true},
      // Only the own target: everything else is off, errors included.
      {"quillet=debug", Level::Debug, "quillet::db", true},
      {"quillet=debug", Level::Error, "hyper", false},
      {"quillet=debug", Level::Trace, "quillet::db", false},
      // The longest matching target decides.
      {"quillet=info,quillet::db=trace,warn", Level::Trace, "quillet::db::pool", true},
      {"quillet=info,quillet::db=trace,warn", Level::Debug, "quillet::dbx", false},
      {"quillet=info,quillet::db=trace,warn", Level::Info, "quillet::dbx", true},
      {"quillet=off,warn", Level::Error, "quillet::db", false},
      {"quillet=off,warn", Level::Warn, "tokio", true},
      // A later directive for the same target replaces the earlier one; empty items are skipped.
      {"quillet::db=error,quillet::db=debug", Level::Debug, "quillet::db", true},
      {",info,", Level::Info, "hyper", true},
      // Any malformed directive (or non-UTF-8 value) means the defaults.
      {"quillet=debug,bogus", Level::Debug, "quillet::db", false},
      {"quillet=debug,bogus", Level::Info, "quillet::db", true},
      {"quillet=loud", Level::Info, "quillet::db", true},
      {"=debug", Level::Debug, "hyper", false},
      {"quillet=", Level::Info, "quillet::db", true},
      {"a=b=debug", Level::Debug, "a", false},
      {"quillet=debug, warn", Level::Debug, "quillet::db", false},
      {"debug\xFF", Level::Info, "hyper", false},
      // Empty: no directives, nothing at all. Off: likewise.
      {"", Level::Error, "quillet::db", false},
      {"off", Level::Error, "quillet::db", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.rust_log ? std::string(*c.rust_log) : "<unset>") << " "
                                    << level_name(c.level) << " " << c.target);
    Capture capture(c.rust_log);
    EXPECT_EQ(capture.logger.enabled(c.level, c.target), c.enabled);
  }
}

TEST(LogLine, PlainLayout) {
  Capture capture("trace");
  QUILLET_LOG_WITH(&capture.logger, Level::Info, "quillet::db", "Opened {} files", 3)
      .field("path", "/tmp/a b")
      .field("count", 2);
  QUILLET_LOG_WITH(&capture.logger, Level::Error, "quillet::app", "Application database initialized");
  capture.logger.log_record(Level::Debug, "hyper::proto", "library record");
  ASSERT_EQ(capture.lines.size(), 3u);
  EXPECT_EQ(without_timestamp(capture.lines[0]), "  INFO quillet::db: Opened 3 files path=/tmp/a b count=2\n");
  EXPECT_EQ(without_timestamp(capture.lines[1]), " ERROR quillet::app: Application database initialized\n");
  EXPECT_EQ(without_timestamp(capture.lines[2]), " DEBUG hyper::proto: library record\n");
}

TEST(LogLine, LevelsRightAligned) {
  Capture capture("trace");
  const std::pair<Level, std::string_view> levels[] = {
      {Level::Error, "ERROR"}, {Level::Warn, " WARN"}, {Level::Info, " INFO"},
      {Level::Debug, "DEBUG"}, {Level::Trace, "TRACE"}};
  for (auto [level, text] : levels) {
    capture.lines.clear();
    QUILLET_LOG_WITH(&capture.logger, level, "quillet::x", "m");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(without_timestamp(capture.lines[0]), " " + std::string(text) + " quillet::x: m\n");
  }
}

TEST(LogLine, ColourFollowsNoColor) {
  struct Case {
    std::optional<std::string_view> no_color;
    bool colour;
  };
  const Case cases[] = {{kUnset, true}, {"", true}, {"1", false}, {"yes", false}, {"\xFF", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.no_color ? std::string(*c.no_color) : "<unset>");
    Capture capture(kUnset, c.no_color);
    EXPECT_EQ(capture.logger.colour(), c.colour);
    QUILLET_LOG_WITH(&capture.logger, Level::Warn, "quillet::db", "Slow query").field("ms", 12);
    ASSERT_EQ(capture.lines.size(), 1u);
    const std::string& line = capture.lines[0];
    EXPECT_EQ(line.find('\x1b') != std::string::npos, c.colour);
    if (c.colour) {
      // Timestamp and target dimmed, level in yellow.
      ASSERT_TRUE(line.starts_with("\x1b[2m")) << line;
      std::string stamp = line.substr(4, 27);
      EXPECT_EQ(line, "\x1b[2m" + stamp + "\x1b[0m \x1b[33m WARN\x1b[0m \x1b[2mquillet::db:\x1b[0m Slow query ms=12\n");
      EXPECT_TRUE(parse_rfc3339(stamp).has_value()) << stamp;
    }
  }
}

TEST(LogLine, DisabledEventsAreNotFormatted) {
  Capture capture(kUnset);
  int evaluated = 0;
  auto count = [&] { return ++evaluated; };
  QUILLET_LOG_WITH(&capture.logger, Level::Debug, "quillet::db", "{}", count()).field("n", count());
  QUILLET_LOG_WITH(nullptr, Level::Error, "quillet::db", "{}", count());
  EXPECT_EQ(evaluated, 0);
  EXPECT_TRUE(capture.lines.empty());
}

TEST(WarningRecorder, KeepsOwnWarningsOnly) {
  Capture capture(kUnset);
  const std::uint32_t line = __LINE__ + 1;
  QUILLET_LOG_WITH(&capture.logger, Level::Warn, "quillet::notes", "Cannot read /home/me/notes/secret.md");
  QUILLET_LOG_WITH(&capture.logger, Level::Info, "quillet::notes", "info is not recorded");
  QUILLET_LOG_WITH(&capture.logger, Level::Warn, "hyper::client", "library warning");
  // The module test is a plain prefix test.
  QUILLET_LOG_WITH(&capture.logger, Level::Error, "quilletx", "prefix match");
  capture.logger.log_record(Level::Error, "quillet::bridge", "from a library facade");
  EXPECT_EQ(capture.lines.size(), 5u);  // every one is printed

  const std::vector<RecordedWarning> expected = {
      {Level::Warn, "quillet::notes", line},
      {Level::Error, "quilletx", line + 4},
      {Level::Error, "quillet::bridge", std::nullopt},
  };
  EXPECT_EQ(capture.logger.recorded_warnings(), expected);
}

TEST(WarningRecorder, NothingWhenFilteredOut) {
  for (std::string_view rust_log : {"", "off", "quillet::other=trace"}) {
    SCOPED_TRACE(rust_log);
    Capture capture(rust_log);
    QUILLET_LOG_WITH(&capture.logger, Level::Error, "quillet::db", "failed");
    capture.logger.log_record(Level::Error, "quillet::db", "failed");
    EXPECT_TRUE(capture.lines.empty());
    EXPECT_TRUE(capture.logger.recorded_warnings().empty());
  }
}

TEST(WarningRecorder, RepeatsAndBound) {
  WarningRecorder recorder;
  for (int i = 0; i < 10; ++i) recorder.on_event(Level::Warn, "quillet::a", 10);
  EXPECT_EQ(recorder.entries(), (std::vector<RecordedWarning>{{Level::Warn, "quillet::a", 10}}));

  // The same place at another level is a new entry.
  recorder.on_event(Level::Error, "quillet::a", 10);
  EXPECT_EQ(recorder.entries().size(), 2u);

  // Alternating between two places ten times keeps the last eight, still alternating.
  WarningRecorder alternating;
  for (int i = 0; i < 10; ++i) alternating.on_event(Level::Warn, "quillet::a", i % 2 == 0 ? 1 : 2);
  std::vector<RecordedWarning> expected;
  for (int i = 2; i < 10; ++i) expected.push_back({Level::Warn, "quillet::a", i % 2 == 0 ? 1u : 2u});
  EXPECT_EQ(alternating.entries(), expected);

  // A ninth distinct warning removes the oldest.
  WarningRecorder bounded;
  for (std::uint32_t i = 1; i <= 9; ++i) bounded.on_event(Level::Warn, "quillet::a", i);
  auto entries = bounded.entries();
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries.front().line, 2u);
  EXPECT_EQ(entries.back().line, 9u);
}

TEST(LogDeathTest, InitTwiceAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        setenv("NO_COLOR", "1", 1);
        unsetenv("RUST_LOG");
        dup2(STDERR_FILENO, STDOUT_FILENO);  // so the first line can be matched too
        init_logging();
        QUILLET_LOG_DEBUG("quillet::app", "not shown");
        QUILLET_LOG_INFO("quillet::app", "Starting");
        init_logging();
      },
      "Z  INFO quillet::logging: Tracing initialized\n.*Z  INFO quillet::app: Starting\n"
      "failed to set global default subscriber");
}

}  // namespace
}  // namespace quillet::core::log
