#include "documents/codec/processing_options.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "core/json/parse.h"
#include "core/json/write.h"

namespace quillet::documents {

namespace {

constexpr std::array<std::string_view, 19> kOptionKeys = {
    "useStyle",       "use_style",       "useTranslate",     "use_translate",     "useSubtitles",
    "use_subtitles",  "allDisabled",     "all_disabled",     "style",             "targetLanguage",
    "target_language", "sourceLanguage", "source_language",  "customPrompt",      "custom_prompt",
    "directGeneration", "direct_generation", "voiceDictation", "voice_dictation",
};

}  // namespace

bool keep_processing_config_member(std::string_view name, const nlohmann::json& value) {
  if (name == "sourceType") {
    return value.is_string() && (value == "recording" || value == "file" || value == "text");
  }
  if (std::find(kOptionKeys.begin(), kOptionKeys.end(), name) == kOptionKeys.end()) return false;
  return value.is_null() || value.is_boolean() || value.is_string();
}

core::Result<std::string> normalize_processing_config(std::string_view text) {
  auto parsed = core::json::parse(text);
  if (!parsed) return core::fail(parsed.error().text());
  if (!parsed->is_object()) return core::fail("Invalid processing configuration");
  nlohmann::json kept = nlohmann::json::object();
  for (auto& [name, value] : parsed->items()) {
    if (keep_processing_config_member(name, value)) kept[name] = std::move(value);
  }
  return core::json::write_compact(kept);
}

}  // namespace quillet::documents
