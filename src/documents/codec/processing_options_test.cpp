#include "documents/codec/processing_options.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillet::documents {
namespace {

TEST(ProcessingOptions, KeepsOnlyKnownOptionsWithSimpleValues) {
  struct Case {
    const char* text;
    const char* normalised;
  };
  const Case cases[] = {
      {"{}", "{}"},
      {R"({ "useStyle" : true, "b": 1,
           "style": "formal" })", R"({"style":"formal","useStyle":true})"},
      {R"({"targetLanguage":null})", R"({"targetLanguage":null})"},
      {R"({"targetLanguage":5,"target_language":["en"],"customPrompt":{"a":"b"}})", "{}"},
      {R"({"use_style":false,"useStyle":true})", R"({"useStyle":true,"use_style":false})"},
      {R"({"sourceType":"file","source_type":"file"})", R"({"sourceType":"file"})"},
      {R"({"sourceType":"upload"})", "{}"},
      {R"({"sourceType":"Recording"})", "{}"},
      {R"({"sourceType":true})", "{}"},
      {R"({"sourceType":null})", "{}"},
      {R"({"allDisabled":"yes","all_disabled":false,"voiceDictation":"a\"b\n","direct_generation":true})",
       R"({"allDisabled":"yes","all_disabled":false,"direct_generation":true,"voiceDictation":"a\"b\n"})"},
      {R"({"Style":"x","useStyle ":true})", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string normalised = normalize_processing_config(c.text).value();
    EXPECT_EQ(normalised, c.normalised);
    EXPECT_EQ(normalize_processing_config(normalised).value(), normalised);
  }
}

TEST(ProcessingOptions, RefusesWhatIsNotAnObject) {
  for (const char* text : {"[]", "null", "\"x\"", "1", "true"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(normalize_processing_config(text).error().full_text(), "Invalid processing configuration");
  }
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  for (const std::string& text : {std::string("{"), std::string("{\"a\":1} x"), deep}) {
    SCOPED_TRACE(text.substr(0, 20));
    auto refused = normalize_processing_config(text);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().full_text(), "Invalid processing configuration");
  }
}

}  // namespace
}  // namespace quillet::documents
