#include "platform/system_facts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/test_support/temp_dir.h"

namespace quillet::platform {
namespace {

constexpr const char* kMeminfo =
    "MemTotal:       24682076 kB\n"
    "MemFree:        22852328 kB\n"
    "MemAvailable:   24146792 kB\n"
    "Active:           934256 kB\n"
    "Active(anon):         40 kB\n"
    "Active(file):     934216 kB\n"
    "Inactive(file):   497720 kB\n"
    "HugePages_Total:       0\n"
    "Hugepagesize:       2048 kB\n";

TEST(ParseMeminfo, CountsFreeAndFileBackedPages) {
  auto stats = parse_meminfo(kMeminfo, 4096);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->page_size, 4096u);
  EXPECT_EQ(stats->free_pages, 22852328u / 4);
  EXPECT_EQ(stats->file_backed_pages, 934216u / 4 + 497720u / 4);
  EXPECT_EQ(stats->speculative_pages, 0u);
  EXPECT_EQ(stats->purgeable_pages, 0u);

  // Larger pages give fewer of them.
  EXPECT_EQ(parse_meminfo(kMeminfo, 16384)->free_pages, 22852328ull * 1024 / 16384);
}

TEST(ParseMeminfo, RefusesTextWithoutTheThreeValues) {
  const std::string cases[] = {
      "",
      "MemFree: 100 kB\nActive(file): 8 kB\n",                                         // Inactive(file) missing
      "MemFree: 100 kB\nActive(file): 8 kB\nInactive(file): x kB\n",                   // not a number
      "MemFree: 100 MB\nActive(file): 8 kB\nInactive(file): 4 kB\n",                   // unknown unit
      "MemFree: 100\nActive(file): 8 kB\nInactive(file): 4 kB\n",                      // no unit
      "MemFree: -100 kB\nActive(file): 8 kB\nInactive(file): 4 kB\n",                  // negative
      "MemFree: 18446744073709551615 kB\nActive(file): 8 kB\nInactive(file): 4 kB\n",  // overflows in bytes
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_meminfo(text, 4096), std::nullopt);
  }
  EXPECT_EQ(parse_meminfo(kMeminfo, 0), std::nullopt);
}

TEST(ParseMemoryPressure, LevelsFromTheLastTenSeconds) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> level;
  };
  const Case cases[] = {
      {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n",
       kMemoryPressureNormal},
      {"some avg10=9.99 avg60=50.00 avg300=0.00 total=5\nfull avg10=9.99 avg60=0.00 avg300=0.00 total=1\n",
       kMemoryPressureNormal},
      {"some avg10=10.00 avg60=0.00 avg300=0.00 total=5\nfull avg10=2.50 avg60=0.00 avg300=0.00 total=1\n",
       kMemoryPressureWarning},
      {"some avg10=35.20 avg60=1.00 avg300=0.00 total=5\nfull avg10=10.00 avg60=0.00 avg300=0.00 total=1\n",
       kMemoryPressureCritical},
      // Older kernels write no "full" line.
      {"some avg10=12.00 avg60=0.00 avg300=0.00 total=5\n", kMemoryPressureWarning},
      {"some avg10=1.00 avg60=0.00 avg300=0.00 total=5", kMemoryPressureNormal},  // no final line feed
      {"", std::nullopt},
      {"full avg10=50.00 avg60=0.00 avg300=0.00 total=1\n", std::nullopt},  // "some" missing
      {"some avg60=0.00 avg300=0.00 total=5\n", std::nullopt},              // avg10 missing
      {"some avg10=abc avg60=0.00 avg300=0.00 total=5\n", std::nullopt},
      {"some avg10=-1.00 avg60=0.00 avg300=0.00 total=5\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_memory_pressure(c.text), c.level);
  }
}

TEST(LinuxSystemFacts, ReadsTheMachinesOwnFiles) {
  const LinuxSystemFacts facts;
  const auto memory = facts.physical_memory_bytes();
  ASSERT_TRUE(memory);
  EXPECT_EQ(*memory,
            static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)));

  if (std::filesystem::exists("/proc/meminfo")) {
    const auto stats = facts.vm_statistics();
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->page_size, static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)));
    EXPECT_LE(stats->free_pages * stats->page_size, *memory);
  }
  const auto level = facts.memory_pressure_level();
  if (std::filesystem::exists("/proc/pressure/memory")) {
    ASSERT_TRUE(level);
    EXPECT_TRUE(*level == kMemoryPressureNormal || *level == kMemoryPressureWarning ||
                *level == kMemoryPressureCritical);
  } else {
    EXPECT_EQ(level, std::nullopt);
  }
}

class FixtureFiles : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return dir / name;
  }

  quillet::test_support::TempDir temp{"system-facts"};
  const std::filesystem::path dir = temp.path();
};

TEST_F(FixtureFiles, LinuxSourceReadsTheFilesItIsGiven) {
  const LinuxSystemFacts facts(write("meminfo", kMeminfo),
                               write("pressure", "some avg10=20.00 avg60=0.00 avg300=0.00 total=1\n"));
  const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(facts.vm_statistics(), parse_meminfo(kMeminfo, page));
  EXPECT_EQ(facts.memory_pressure_level(), kMemoryPressureWarning);

  const LinuxSystemFacts missing(dir / "no-meminfo", dir / "no-pressure");
  EXPECT_EQ(missing.vm_statistics(), std::nullopt);
  EXPECT_EQ(missing.memory_pressure_level(), std::nullopt);
}

TEST(SystemFactsSource, FixedFactsReplaceTheLinuxSourceUntilPutBack) {
  auto fixed = std::make_shared<FixedSystemFacts>();
  fixed->physical_memory = 24ull << 30;
  fixed->pressure_level = kMemoryPressureCritical;

  EXPECT_EQ(set_system_facts(fixed), nullptr);
  EXPECT_EQ(system_facts()->physical_memory_bytes(), 24ull << 30);
  EXPECT_EQ(system_facts()->memory_pressure_level(), kMemoryPressureCritical);
  EXPECT_EQ(system_facts()->vm_statistics(), std::nullopt);

  EXPECT_EQ(set_system_facts(nullptr), fixed);
  EXPECT_NE(dynamic_cast<const LinuxSystemFacts*>(system_facts().get()), nullptr);
}

}  // namespace
}  // namespace quillet::platform
