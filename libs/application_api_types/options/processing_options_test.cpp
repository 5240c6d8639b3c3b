#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/options/processing_options.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

using test_support::expect_canonical_texts;
using test_support::expect_refusals;

const std::string kFlags = R"("all_disabled":false,"use_style":true,"use_subtitles":false,"use_translate":false)";
const std::string kProfessional =
    R"({"use_style":true,"use_translate":false,"use_subtitles":false,"all_disabled":false,"style":"professional",)"
    R"("target_language":"","source_language":null})";

TEST(ProcessingOptions, ReadsAndWritesEveryKey) {
  expect_canonical_texts<ProcessingOptions>({
      {"{" + kFlags + R"(,"source_language":null,"style":"professional","target_language":""})", kProfessional},
      {"{" + kFlags + R"(,"style":"professional","target_language":""})", kProfessional},
      {R"([true,false,false,false,"professional","",null])", kProfessional},
      // The codec takes any style text; the handlers that store options judge it.
      {"{" + kFlags + R"(,"source_language":"de","style":"baroque","target_language":"en"})",
       R"({"use_style":true,"use_translate":false,"use_subtitles":false,"all_disabled":false,"style":"baroque",)"
       R"("target_language":"en","source_language":"de"})"},
  });
}

TEST(ProcessingOptions, RefusesUnknownKeysAndMistypedValues) {
  expect_refusals<ProcessingOptions>({
      {"{" + kFlags + R"(,"style":"concise"})", "missing field `target_language`", "."},
      {"{" + kFlags + R"(,"model":"m","style":"concise","target_language":""})",
       "unknown field `model`, expected one of `use_style`, `use_translate`, `use_subtitles`, `all_disabled`, "
       "`style`, `target_language`, `source_language`",
       "model"},
      {R"({"all_disabled":false,"style":"concise","target_language":"","use_style":"true","use_subtitles":false,)"
       R"("use_translate":false})",
       R"(invalid type: string "true", expected a boolean)", "use_style"},
      {"{" + kFlags + R"(,"style":null,"target_language":""})", "invalid type: null, expected a string", "style"},
      {R"([true,false,false,false,"concise",""])", "invalid length 6, expected struct ProcessingOptions with 7 elements",
       "."},
      {R"([true,false,false,false,"concise","",null,1])", "invalid length 8, expected fewer elements in array", "."},
      {"5", "invalid type: integer `5`, expected struct ProcessingOptions", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
