// Facts about the machine's memory: the physical memory size, the memory pressure level and the virtual-memory
// statistics, read on Linux from sysconf, /proc/pressure/memory and /proc/meminfo.
//
// Callers ask the process-wide source, system_facts(); tests put fixed values in its place with
// set_system_facts().
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace quillet::platform {

// Memory pressure levels; the numbers are bits, so that a caller can test for "warning or critical" at once.
inline constexpr std::uint32_t kMemoryPressureNormal = 1;
inline constexpr std::uint32_t kMemoryPressureWarning = 2;
inline constexpr std::uint32_t kMemoryPressureCritical = 4;

// Page counts of the virtual-memory statistics, in pages of `page_size` bytes.
struct VmStatistics {
  std::uint64_t page_size = 0;
  std::uint64_t free_pages = 0;         // not in use at all
  std::uint64_t speculative_pages = 0;  // read ahead and counted in free_pages (none on Linux)
  std::uint64_t purgeable_pages = 0;    // that an owner marked as discardable (none on Linux)
  std::uint64_t file_backed_pages = 0;  // caching files, which the system can reclaim

  friend bool operator==(const VmStatistics&, const VmStatistics&) = default;
};

class SystemFacts {
 public:
  virtual ~SystemFacts() = default;

  // The physical memory size in bytes; none when it cannot be read.
  virtual std::optional<std::uint64_t> physical_memory_bytes() const = 0;
  // The current memory pressure level (one of the constants above); none when it cannot be read, which
  // callers take as no pressure.
  virtual std::optional<std::uint32_t> memory_pressure_level() const = 0;
  // None when the statistics cannot be read.
  virtual std::optional<VmStatistics> vm_statistics() const = 0;
};

// The Linux source.
//
// Memory pressure comes from the kernel's pressure stall information: the share of the last 10 seconds in
// which tasks waited for memory. Critical when all tasks were stalled ("full") for at least
// kCriticalFullPercent of the time, warning when some task was ("some") for at least kWarningSomePercent,
// normal otherwise. Kernels without that file (or a container that hides it) give none.
//
// The statistics come from /proc/meminfo: free pages from MemFree, file-backed pages from Active(file) plus
// Inactive(file); Linux has no speculative or purgeable pages.
class LinuxSystemFacts final : public SystemFacts {
 public:
  static constexpr double kWarningSomePercent = 10.0;
  static constexpr double kCriticalFullPercent = 10.0;

  // The files read; other paths serve tests.
  explicit LinuxSystemFacts(std::filesystem::path meminfo = "/proc/meminfo",
                            std::filesystem::path pressure = "/proc/pressure/memory");

  std::optional<std::uint64_t> physical_memory_bytes() const override;
  std::optional<std::uint32_t> memory_pressure_level() const override;
  std::optional<VmStatistics> vm_statistics() const override;

 private:
  std::filesystem::path meminfo_;
  std::filesystem::path pressure_;
};

// Reads the text of /proc/meminfo ("Name:   value kB" lines) into statistics in pages of `page_size` bytes.
// None when MemFree, Active(file) or Inactive(file) is missing or unreadable, or page_size is 0.
std::optional<VmStatistics> parse_meminfo(std::string_view text, std::uint64_t page_size);

// Reads the text of /proc/pressure/memory ("some avg10=… avg60=… avg300=… total=…" and the same for "full")
// into a pressure level as LinuxSystemFacts describes. None when the "some" line or its avg10 is missing or
// unreadable; a missing "full" line counts as no full stall.
std::optional<std::uint32_t> parse_memory_pressure(std::string_view text);

// Fixed values, for tests.
class FixedSystemFacts final : public SystemFacts {
 public:
  std::optional<std::uint64_t> physical_memory;
  std::optional<std::uint32_t> pressure_level;
  std::optional<VmStatistics> statistics;

  std::optional<std::uint64_t> physical_memory_bytes() const override { return physical_memory; }
  std::optional<std::uint32_t> memory_pressure_level() const override { return pressure_level; }
  std::optional<VmStatistics> vm_statistics() const override { return statistics; }
};

// The process-wide source: the one last set, or a LinuxSystemFacts reading the real files.
std::shared_ptr<const SystemFacts> system_facts();

// Puts `facts` in place of the process-wide source (null puts the Linux source back); returns the one it
// replaces, null when that was the Linux source.
std::shared_ptr<const SystemFacts> set_system_facts(std::shared_ptr<const SystemFacts> facts);

}  // namespace quillet::platform
