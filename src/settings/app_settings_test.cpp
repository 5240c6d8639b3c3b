#include "settings/app_settings.h"

#include <gtest/gtest.h>

namespace quillet::settings {
namespace {

constexpr const char* kDefaultJson =
    R"({"useStyle":false,"useTranslate":false,"targetLanguage":"en","correctionStyle":"fix_transcript",)"
    R"("hotkey":"Alt+Command+R","hotkeyEnabled":true,"loadFileHotkey":"Alt+Command+F","loadFileHotkeyEnabled":false,)"
    R"("fromTextHotkey":"Alt+Command+T","fromTextHotkeyEnabled":false,"presetTranscriptionHotkey":"Alt+Command+P",)"
    R"("presetTranscriptionHotkeyEnabled":false,"presetTranscriptionUseStyle":false,)"
    R"("presetTranscriptionUseTranslate":false,"presetTranscriptionTargetLanguage":"en",)"
    R"("presetTranscriptionCorrectionStyle":"fix_transcript","presetTranscriptionAllDisabled":false,)"
    R"("presetTranscriptionUseSubtitles":false,"focusOnRecording":false,"focusOnComplete":false,)"
    R"("activeVoiceVariant":null,"fastRecordAllDisabled":false,"fastRecordUseSubtitles":false,)"
    R"("fastRecordAutoCopyToClipboard":true,"fastRecordOpenModalOnComplete":true,"autoUpdateEmbeddings":false,)"
    R"("maxAsrSlots":2,"maxLlmSlots":2,"maxEmbeddingSlots":1,"keepStandbySlots":true})";

TEST(AppSettings, EmptyObjectIsTheDefaultRecordAndWritesEveryKeyInOrder) {
  auto read = read_app_settings_json("{}");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, default_app_settings());
  EXPECT_EQ(write_app_settings_json(*read), kDefaultJson);
}

TEST(AppSettings, ReadingRules) {
  struct Case {
    const char* text;
    const char* error;  // empty: reads
  };
  const Case cases[] = {
      {R"({"theme":{"dark":true},"useStyle":true})", ""},
      {R"({"hotkey":"A","hotkey":"A"})", "duplicate field `hotkey` at line 1 column 23"},
      {R"({"maxAsrSlots":4294967295})", ""},
      {R"({"maxAsrSlots":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 17"},
      {R"({"maxAsrSlots":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 18"},
      {R"({"maxAsrSlots":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 25"},
      {R"({"activeVoiceVariant":"fp16"})", "unknown variant `fp16`, expected `int8` or `fp32` at line 1 column 28"},
      {R"({"activeVoiceVariant":null})", ""},
      {R"({"targetLanguage":null})", "invalid type: null, expected a string at line 1 column 22"},
      {R"({} x)", "trailing characters at line 1 column 4"},
      {R"("x")", "invalid type: string \"x\", expected struct AppSettings at line 1 column 3"},
      {R"([true,false,"de"])", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = read_app_settings_json(c.text);
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(read.has_value()) << read.error().message();
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error().message(), c.error);
    }
  }
  auto extra = read_app_settings_json(R"({"theme":{"dark":true},"useStyle":true})");
  AppSettings expected;
  expected.use_style = true;
  EXPECT_EQ(*extra, expected);
  EXPECT_EQ(write_app_settings_json(*extra).find("theme"), std::string::npos);
  auto positional = read_app_settings_json(R"([true,false,"de"])");
  EXPECT_TRUE(positional->use_style);
  EXPECT_EQ(positional->target_language, "de");
  EXPECT_EQ(positional->correction_style, "fix_transcript");
}

TEST(AppSettings, RoundTrip) {
  AppSettings s;
  s.active_voice_variant = VoiceVariant::Fp32;
  s.hotkey = "Ctrl+\"Q\"";
  s.max_llm_slots = 4294967295u;
  s.keep_standby_slots = false;
  auto back = read_app_settings_json(write_app_settings_json(s));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, s);
}

}  // namespace
}  // namespace quillet::settings
