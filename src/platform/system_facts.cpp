#include "platform/system_facts.h"

#include <unistd.h>

#include <charconv>
#include <mutex>
#include <string>
#include <utility>

#include "core/files.h"

namespace quillet::platform {

namespace {

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Calls `fn(line)` for each line of `text`, without its line feed.
template <class F>
void for_each_line(std::string_view text, F&& fn) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    fn(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// A meminfo value in bytes: decimal digits and the unit "kB" (1024 bytes), as every size in the file has.
std::optional<std::uint64_t> meminfo_bytes(std::string_view value) {
  value = trim_blanks(value);
  std::uint64_t number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc() || end == value.data()) return std::nullopt;
  const std::string_view unit = trim_blanks(value.substr(static_cast<std::size_t>(end - value.data())));
  if (unit != "kB") return std::nullopt;
  if (number > UINT64_MAX / 1024) return std::nullopt;
  return number * 1024;
}

std::optional<double> pressure_avg10(std::string_view line) {
  // "some avg10=0.00 avg60=0.00 avg300=0.00 total=0"
  std::size_t pos = 0;
  while (pos < line.size()) {
    auto end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view field = line.substr(pos, end - pos);
    if (field.starts_with("avg10=")) {
      const std::string_view number = field.substr(6);
      double value = 0;
      const auto [stop, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
      if (ec != std::errc() || stop != number.data() + number.size() || value < 0) return std::nullopt;
      return value;
    }
    pos = end + 1;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> page_size() {
  const long size = ::sysconf(_SC_PAGESIZE);
  if (size <= 0) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

}  // namespace

std::optional<VmStatistics> parse_meminfo(std::string_view text, std::uint64_t page_size) {
  if (page_size == 0) return std::nullopt;
  std::optional<std::uint64_t> free, active_file, inactive_file;
  for_each_line(text, [&](std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = line.substr(0, colon);
    std::optional<std::uint64_t>* slot = name == "MemFree"          ? &free
                                         : name == "Active(file)"   ? &active_file
                                         : name == "Inactive(file)" ? &inactive_file
                                                                    : nullptr;
    if (slot != nullptr && !*slot) *slot = meminfo_bytes(line.substr(colon + 1));
  });
  if (!free || !active_file || !inactive_file) return std::nullopt;
  VmStatistics stats;
  stats.page_size = page_size;
  stats.free_pages = *free / page_size;
  stats.file_backed_pages = *active_file / page_size + *inactive_file / page_size;
  return stats;
}

std::optional<std::uint32_t> parse_memory_pressure(std::string_view text) {
  std::optional<double> some, full;
  bool some_seen = false;
  for_each_line(text, [&](std::string_view line) {
    line = trim_blanks(line);
    if (line.starts_with("some ") && !some_seen) {
      some_seen = true;
      some = pressure_avg10(line);
    } else if (line.starts_with("full ") && !full) {
      full = pressure_avg10(line);
    }
  });
  if (!some) return std::nullopt;
  if (full && *full >= LinuxSystemFacts::kCriticalFullPercent) return kMemoryPressureCritical;
  if (*some >= LinuxSystemFacts::kWarningSomePercent) return kMemoryPressureWarning;
  return kMemoryPressureNormal;
}

LinuxSystemFacts::LinuxSystemFacts(std::filesystem::path meminfo, std::filesystem::path pressure)
    : meminfo_(std::move(meminfo)), pressure_(std::move(pressure)) {}

std::optional<std::uint64_t> LinuxSystemFacts::physical_memory_bytes() const {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const auto size = page_size();
  if (pages <= 0 || !size) return std::nullopt;
  const auto count = static_cast<std::uint64_t>(pages);
  if (count > UINT64_MAX / *size) return std::nullopt;
  return count * *size;
}

std::optional<std::uint32_t> LinuxSystemFacts::memory_pressure_level() const {
  auto text = core::read_regular_file(pressure_);
  if (!text) return std::nullopt;
  return parse_memory_pressure(*text);
}

std::optional<VmStatistics> LinuxSystemFacts::vm_statistics() const {
  const auto size = page_size();
  if (!size) return std::nullopt;
  auto text = core::read_regular_file(meminfo_);
  if (!text) return std::nullopt;
  return parse_meminfo(*text, *size);
}

namespace {

std::mutex facts_mutex;
std::shared_ptr<const SystemFacts> installed_facts;

}  // namespace

std::shared_ptr<const SystemFacts> system_facts() {
  std::lock_guard guard(facts_mutex);
  if (installed_facts) return installed_facts;
  static const auto linux_facts = std::make_shared<const LinuxSystemFacts>();
  return linux_facts;
}

std::shared_ptr<const SystemFacts> set_system_facts(std::shared_ptr<const SystemFacts> facts) {
  std::lock_guard guard(facts_mutex);
  return std::exchange(installed_facts, std::move(facts));
}

}  // namespace quillet::platform
