#include "platform/shell.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::platform {
namespace {

TEST(EventName, LettersDigitsAndFourMarksOnly) {
  struct Case {
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {"agent-reports-changed", true},
      {"panel-bottom-tab", true},
      {"plugin:notification/clicked_1", true},
      {"MEMOS_changed", true},
      {"", true},                          // nothing refused
      {"caf\xC3\xA9", true},               // é, a Latin letter
      {"\xE6\x97\xA5\xE6\x9C\xAC", true},  // 日本, CJK ideographs
      {"\xD9\xA3", true},                  // ARABIC-INDIC DIGIT THREE (Nd)
      {"\xE2\x85\xA7", true},              // ROMAN NUMERAL EIGHT (Nl)
      {"\xC2\xBD", true},                  // VULGAR FRACTION ONE HALF (No)
      {"state changed", false},            // space
      {"state.changed", false},            // dot
      {"tray-toggle-record\n", false},
      {"a*b", false},
      {"emoji\xF0\x9F\x8E\x99", false},  // 🎙 is a symbol
      {"nbsp\xC2\xA0", false},           // NO-BREAK SPACE
      {"bad\xC3", false},                // cut UTF-8 sequence
      {"bad\xFF", false},                // not UTF-8
      {std::string("nul\0x", 5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_event_name(c.name), c.valid);
  }
}

struct Counter {
  int value = 0;
};

struct Other {};

TEST(ManagedState, KeepsTheFirstObjectOfEachType) {
  ManagedState state;
  EXPECT_EQ(state.try_get<Counter>(), nullptr);

  auto first = std::make_shared<Counter>(Counter{1});
  EXPECT_TRUE(state.manage(first));
  EXPECT_FALSE(state.manage(std::make_shared<Counter>(Counter{2})));
  EXPECT_EQ(state.get<Counter>(), first);
  EXPECT_EQ(state.try_get<Counter>()->value, 1);
  EXPECT_EQ(state.try_get<Other>(), nullptr);
}

TEST(ManagedStateDeathTest, AskingForAnUnregisteredTypeEndsTheProcessNamingIt) {
  ManagedState state;
  EXPECT_DEATH(state.get<Counter>(), "Managed state of type quillet::platform::\\(anonymous namespace\\)::Counter");
}

}  // namespace
}  // namespace quillet::platform
