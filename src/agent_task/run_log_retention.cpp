#include "agent_task/run_log_retention.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <system_error>
#include <vector>

namespace quillet::agent_task {

namespace fs = std::filesystem;

namespace {

// A file time in whole seconds and nanoseconds since the Unix epoch.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  auto operator<=>(const FileTime&) const = default;
};

struct ListedLog {
  fs::path path;
  FileTime modified;
  std::uint64_t size = 0;
};

FileTime file_time_of(const struct timespec& t) {
  // A time the system reports out of range counts as the epoch.
  if (t.tv_nsec < 0 || t.tv_nsec >= 1'000'000'000) return {};
  return {static_cast<std::int64_t>(t.tv_sec), static_cast<std::int64_t>(t.tv_nsec)};
}

FileTime file_time_of(core::UtcInstant t) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(t);
  return {seconds.time_since_epoch().count(), (t - seconds).count()};
}

// Whether `modified` lies more than kRunLogMaxAgeSeconds whole seconds before `now`.
bool older_than_max_age(FileTime modified, FileTime now) {
  std::int64_t whole = 0;
  if (__builtin_sub_overflow(now.seconds, modified.seconds, &whole)) return modified.seconds < 0;
  if (now.nanoseconds < modified.nanoseconds) --whole;
  return whole > kRunLogMaxAgeSeconds;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

core::Result<void> delete_log(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) return core::fail(core::Error::os(ec.value()));
  return {};
}

}  // namespace

core::Result<void> enforce_run_log_retention(const fs::path& dir, const fs::path& current, std::uint64_t pending,
                                             core::UtcInstant now) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return core::fail(core::Error::os(ec.value()));

  const FileTime now_time = file_time_of(now);
  std::vector<ListedLog> logs;
  bool current_listed = false;
  fs::directory_iterator it(dir, ec);
  if (ec) return core::fail(core::Error::os(ec.value()));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path path = it->path();
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
    if (!S_ISREG(st.st_mode) || path.extension() != ".jsonl") continue;
    const FileTime modified = file_time_of(st.st_mtim);
    const bool is_current = path == current;
    if (!is_current && older_than_max_age(modified, now_time)) {
      QUILLET_TRY(delete_log(path));
      continue;
    }
    current_listed = current_listed || is_current;
    logs.push_back({path, modified, static_cast<std::uint64_t>(st.st_size)});
  }
  if (ec) return core::fail(core::Error::os(ec.value()));

  std::ranges::stable_sort(logs, {}, &ListedLog::modified);
  std::uint64_t total = 0;
  for (const ListedLog& log : logs) total = saturating_add(total, log.size);
  std::size_t count = logs.size();
  const std::size_t file_limit = pending != 0 && !current_listed ? kRunLogMaxFiles : kRunLogMaxFiles + 1;

  for (const ListedLog& log : logs) {
    if (saturating_add(total, pending) <= kRunLogBudgetBytes && count < file_limit) break;
    if (log.path == current) continue;
    QUILLET_TRY(delete_log(log.path));
    --count;
    total -= std::min(total, log.size);
  }
  if (saturating_add(total, pending) > kRunLogBudgetBytes) return core::fail("Diagnostic storage budget exhausted");
  return {};
}

}  // namespace quillet::agent_task
