#include "settings/voice_variant.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "settings/memory_policy.h"

namespace quillet::settings {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The installed files, the stored choice and the clock, all under the test's control.
struct World {
  std::set<VoiceVariant> installed;
  std::optional<VoiceVariant> chosen;
  bool settings_readable = true;
  Clock::time_point now = Clock::time_point(100s);
  int loads = 0;

  VoiceVariantSources sources() {
    return {
        [this](VoiceVariant v) { return installed.contains(v); },
        [this]() -> core::Result<AppSettings> {
          ++loads;
          if (!settings_readable) return core::fail("Failed to parse app_settings JSON: expected value");
          AppSettings s;
          s.active_voice_variant = chosen;
          return s;
        },
        [this] { return now; },
    };
  }
};

constexpr auto Int8 = VoiceVariant::Int8;
constexpr auto Fp32 = VoiceVariant::Fp32;

TEST(ActiveVoiceVariant, ChoiceWhenInstalledElseFirstInstalled) {
  struct Case {
    const char* name;
    std::optional<VoiceVariant> chosen;
    bool settings_readable;
    std::set<VoiceVariant> installed;
    std::optional<VoiceVariant> expected;
  };
  const Case cases[] = {
      {"nothing chosen, nothing installed", std::nullopt, true, {}, std::nullopt},
      {"nothing chosen, both installed", std::nullopt, true, {Int8, Fp32}, Int8},
      {"nothing chosen, fp32 installed", std::nullopt, true, {Fp32}, Fp32},
      {"fp32 chosen, both installed", Fp32, true, {Int8, Fp32}, Fp32},
      {"fp32 chosen, only int8 installed", Fp32, true, {Int8}, Int8},
      {"int8 chosen, only fp32 installed", Int8, true, {Fp32}, Fp32},
      {"int8 chosen, nothing installed", Int8, true, {}, std::nullopt},
      {"settings unreadable, both installed", Fp32, false, {Int8, Fp32}, Int8},
      {"settings unreadable, fp32 installed", Int8, false, {Fp32}, Fp32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world{c.installed, c.chosen, c.settings_readable};
    ActiveVoiceVariantCache cache;
    EXPECT_EQ(cache.active(world.sources()), c.expected);
  }
}

TEST(ActiveVoiceVariant, CachedAnswerIsReusedOnlyWhileFreshAndStillInstalled) {
  World world{{Int8, Fp32}, Fp32};
  ActiveVoiceVariantCache cache;
  EXPECT_EQ(cache.active(world.sources()), Fp32);

  // A changed choice is not seen until the answer is five seconds old.
  world.chosen = Int8;
  world.now += 4999ms;
  EXPECT_EQ(cache.active(world.sources()), Fp32);
  EXPECT_EQ(world.loads, 1);
  world.now += 1ms;
  EXPECT_EQ(cache.active(world.sources()), Int8);
  EXPECT_EQ(world.loads, 2);

  // A clock that reads earlier than the stamp keeps the answer fresh.
  world.chosen = Fp32;
  world.now -= 1h;
  EXPECT_EQ(cache.active(world.sources()), Int8);
  EXPECT_EQ(world.loads, 2);

  // Files that disappear invalidate the answer at once.
  world.installed = {Fp32};
  EXPECT_EQ(cache.active(world.sources()), Fp32);
  EXPECT_EQ(world.loads, 3);
}

TEST(ActiveVoiceVariant, CachedNoneHoldsOnlyWhileNothingIsInstalled) {
  World world;
  ActiveVoiceVariantCache cache;
  EXPECT_EQ(cache.active(world.sources()), std::nullopt);
  EXPECT_EQ(cache.active(world.sources()), std::nullopt);
  EXPECT_EQ(world.loads, 1);
  world.installed = {Int8};
  EXPECT_EQ(cache.active(world.sources()), Int8);
  EXPECT_EQ(world.loads, 2);
}

TEST(ActiveVoiceVariant, RememberedSwitchIsUsedWithoutLoading) {
  World world{{Int8, Fp32}, Int8};
  ActiveVoiceVariantCache cache;
  cache.remember(Fp32, world.now);
  EXPECT_EQ(cache.active(world.sources()), Fp32);
  EXPECT_EQ(world.loads, 0);
}

TEST(InstalledVoiceVariants, FollowTheInstalledCheckInVariantOrder) {
  EXPECT_TRUE(installed_voice_variants().empty());  // no check installed yet
  std::set<VoiceVariant> present;
  install_voice_variant_check([&present](VoiceVariant v) { return present.contains(v); });
  const std::set<VoiceVariant> states[] = {{}, {Int8}, {Fp32}, {Fp32, Int8}};
  const std::vector<VoiceVariant> expected[] = {{}, {Int8}, {Fp32}, {Int8, Fp32}};
  for (std::size_t k = 0; k < std::size(states); ++k) {
    SCOPED_TRACE(k);
    present = states[k];
    EXPECT_EQ(installed_voice_variants(), expected[k]);
  }
  install_voice_variant_check(nullptr);
  EXPECT_TRUE(installed_voice_variants().empty());
}

TEST(MemoryPolicy, SpeechAndLlmMustFitBesideTheReserve) {
  constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;
  struct Case {
    const char* name;
    std::optional<std::uint64_t> memory;
    bool cloud_speech;
    std::optional<VoiceVariant> variant;
    bool local_llm;
    bool allowed;
  };
  const Case cases[] = {
      {"16 GiB, local LLM, int8", 16 * GiB, false, Int8, true, false},
      {"16 GiB, local LLM, cloud speech", 16 * GiB, true, std::nullopt, true, false},
      {"24 GiB, local LLM, int8", 24 * GiB, false, Int8, true, true},
      {"24 GiB, local LLM, no variant counts as int8", 24 * GiB, false, std::nullopt, true, true},
      {"24 GiB, local LLM, fp32", 24 * GiB, false, Fp32, true, false},
      {"24 GiB, local LLM, cloud speech beats fp32", 24 * GiB, true, Fp32, true, true},
      {"32 GiB, local LLM, fp32", 32 * GiB, false, Fp32, true, true},
      {"8 GiB, cloud speech, cloud LLM", 8 * GiB, true, std::nullopt, false, true},
      {"3 GiB, cloud LLM, int8", 3 * GiB, false, Int8, false, true},
      {"3 GiB, cloud LLM, fp32", 3 * GiB, false, Fp32, false, false},
      // Reserve at its 2 GiB floor: exactly the 128 MiB of two cloud needs is left.
      {"need equals what is left", 2 * GiB + 128 * 1024 * 1024, true, std::nullopt, false, true},
      {"one byte short", 2 * GiB + 128 * 1024 * 1024 - 1, true, std::nullopt, false, false},
      {"less memory than the reserve", GiB, true, std::nullopt, false, false},
      // 14 GiB + 768 MiB needed; the third of the memory is rounded down.
      {"third rounded down leaves enough", 23756537855, false, Int8, true, true},
      {"one byte less", 23756537854, false, Int8, true, false},
      {"memory unknown", std::nullopt, true, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parallel_audio_llm_allowed(c.memory, c.cloud_speech, c.variant, c.local_llm), c.allowed);
  }
}

}  // namespace
}  // namespace quillet::settings
