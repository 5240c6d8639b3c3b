#include "settings/processing_config.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillet::settings {
namespace {

// The reader's message without the text position, so that one expectation serves text and value input.
std::string without_position(const std::string& message) {
  auto at = message.rfind(" at line ");
  return at == std::string::npos ? message : message.substr(0, at);
}

constexpr const char* kMinimalWritten =
    R"({"useStyle":true,"useTranslate":false,"useSubtitles":null,"allDisabled":null,"style":"fix_transcript",)"
    R"("targetLanguage":"en","sourceLanguage":null,"customPrompt":null,"voiceDictation":null})";

TEST(ProcessingConfig, ReadingAndWritingBack) {
  struct Case {
    const char* text;
    const char* written;  // the record read and written again; empty when reading fails
    const char* error;
  };
  const Case cases[] = {
      {R"({"useStyle":true,"useTranslate":false,"style":"fix_transcript","targetLanguage":"en"})", kMinimalWritten, ""},
      {R"({"targetLanguage":"en","style":"fix_transcript","useTranslate":false,"useStyle":true,"sessionId":"s-1"})",
       kMinimalWritten, ""},
      {R"({"useStyle":true,"useTranslate":false,"style":"fix_transcript","targetLanguage":"en",)"
       R"("sourceLanguage":null})",
       kMinimalWritten, ""},
      {R"({"useStyle":true,"useTranslate":false,"style":"fix_transcript","targetLanguage":"en",)"
       R"("directGeneration":false})",
       R"({"useStyle":true,"useTranslate":false,"useSubtitles":null,"allDisabled":null,"style":"fix_transcript",)"
       R"("targetLanguage":"en","sourceLanguage":null,"customPrompt":null,"directGeneration":false,)"
       R"("voiceDictation":null})",
       ""},
      {R"({"useStyle":true,"useTranslate":false,"style":"fix_transcript","targetLanguage":"en",)"
       R"("directGeneration":null})",
       kMinimalWritten, ""},
      {R"({"useTranslate":true,"targetLanguage":"de"})", "", "missing field `useStyle`"},
      {R"({"useStyle":true,"useTranslate":true})", "", "missing field `style`"},
      {R"({"useStyle":true,"useTranslate":true,"style":"s"})", "", "missing field `targetLanguage`"},
      {R"({"useStyle":true,"useTranslate":false,"style":null,"targetLanguage":"en"})", "",
       "invalid type: null, expected a string"},
      {R"({"useStyle":true,"useTranslate":false,"style":"s","targetLanguage":"en","useSubtitles":"yes"})", "",
       "invalid type: string \"yes\", expected a boolean"},
      {R"(7)", "", "invalid type: integer `7`, expected struct ProcessingConfig"},
      // The count is the number of values read: the optional values before the last required one must be
      // given, those after it may be left out.
      {R"([true,false])", "", "invalid length 2, expected struct ProcessingConfig with 10 elements"},
      {R"([true,false,null,null,"s"])", "", "invalid length 5, expected struct ProcessingConfig with 10 elements"},
      {R"([true,false,true,null,"s","en"])",
       R"({"useStyle":true,"useTranslate":false,"useSubtitles":true,"allDisabled":null,"style":"s",)"
       R"("targetLanguage":"en","sourceLanguage":null,"customPrompt":null,"voiceDictation":null})",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto from_text = read_processing_config_json(std::string_view(c.text));
    auto from_value = read_processing_config_json(nlohmann::json::parse(c.text));
    if (std::string(c.error).empty()) {
      ASSERT_TRUE(from_text.has_value()) << from_text.error().message();
      ASSERT_TRUE(from_value.has_value()) << from_value.error().message();
      EXPECT_EQ(write_processing_config_json(*from_text), c.written);
      EXPECT_EQ(*from_value, *from_text);
    } else {
      ASSERT_FALSE(from_text.has_value());
      ASSERT_FALSE(from_value.has_value());
      EXPECT_EQ(without_position(from_text.error().message()), c.error);
      EXPECT_NE(from_text.error().message().find(" at line 1 column "), std::string::npos);
      EXPECT_EQ(from_value.error().message(), c.error);
    }
  }
}

TEST(ProcessingConfig, TextOnlyRules) {
  const char* repeated = R"({"useStyle":true,"useTranslate":false,"style":"a","style":"a","targetLanguage":"en"})";
  EXPECT_EQ(without_position(read_processing_config_json(std::string_view(repeated)).error().message()),
            "duplicate field `style`");
  const char* trailing = R"({"useStyle":true,"useTranslate":false,"style":"a","targetLanguage":"en"} {})";
  EXPECT_EQ(without_position(read_processing_config_json(std::string_view(trailing)).error().message()),
            "trailing characters");
  const char* spaced = " \n{\"useStyle\":true,\"useTranslate\":false,\"style\":\"a\",\"targetLanguage\":\"en\"}\t\r\n";
  EXPECT_TRUE(read_processing_config_json(std::string_view(spaced)).has_value());
}

TEST(ProcessingConfig, OptionalChoicesKeepTheirThreeStates) {
  ProcessingConfig all_set{true, true, false, true, "summary", "fr", "de", "Be \"brief\"\n", true, false};
  ProcessingConfig all_false{false, false, false, false, "", "", "", "", false, false};
  ProcessingConfig all_absent{false, true, {}, {}, "s", "en", {}, {}, {}, {}};
  for (const ProcessingConfig& config : {all_set, all_false, all_absent}) {
    const std::string text = write_processing_config_json(config);
    SCOPED_TRACE(text);
    auto back = read_processing_config_json(std::string_view(text));
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, config);
  }
}

}  // namespace
}  // namespace quillet::settings
