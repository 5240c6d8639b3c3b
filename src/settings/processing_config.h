// The processing choices of one recording, file or text, as the front end hands them over with a session or
// a processing request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::settings {

// An optional choice has three states: absent, false and true (or absent and a text). Absent is not false;
// each user of a choice decides what absent means for it.
struct ProcessingConfig {
  bool use_style = false;
  bool use_translate = false;
  std::optional<bool> use_subtitles;
  std::optional<bool> all_disabled;
  std::string style;
  std::string target_language;
  std::optional<std::string> source_language;
  std::optional<std::string> custom_prompt;
  std::optional<bool> direct_generation;
  std::optional<bool> voice_dictation;

  bool operator==(const ProcessingConfig&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingConfig*);

// Compact JSON with the ten keys in their fixed order; absent choices are written as null, except
// `directGeneration`, whose key is left out.
std::string write_processing_config_json(const ProcessingConfig& config);

// Reads a processing configuration from JSON text or from a parsed value. `useStyle`, `useTranslate`, `style`
// and `targetLanguage` are required (null is refused for them); for the other keys null means absent; unknown
// keys are skipped. The error is the JSON reader's message.
core::Result<ProcessingConfig> read_processing_config_json(std::string_view text);
core::Result<ProcessingConfig> read_processing_config_json(const core::json::Json& value);

}  // namespace quillet::settings
