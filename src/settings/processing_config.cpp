#include "settings/processing_config.h"

#include "core/json/codec_io.h"

namespace quillet::settings {

namespace json = core::json;

const json::RecordSpec& describe(const ProcessingConfig*) {
  using P = ProcessingConfig;
  // In the positional form the values of the four required fields and of the two optional ones between them
  // must be there (the error counts the values read); the optional values after them may be left out.
  static const auto spec = json::record<P>("ProcessingConfig", json::open)
                               .field<&P::use_style>("useStyle")
                               .field<&P::use_translate>("useTranslate")
                               .field<&P::use_subtitles>("useSubtitles")
                               .field<&P::all_disabled>("allDisabled")
                               .field<&P::style>("style")
                               .field<&P::target_language>("targetLanguage")
                               .field<&P::source_language>("sourceLanguage", json::defaulted)
                               .field<&P::custom_prompt>("customPrompt", json::defaulted)
                               .field<&P::direct_generation>("directGeneration", json::defaulted, json::omit_none)
                               .field<&P::voice_dictation>("voiceDictation", json::defaulted)
                               .build();
  return spec;
}

std::string write_processing_config_json(const ProcessingConfig& config) { return json::to_text(config); }

core::Result<ProcessingConfig> read_processing_config_json(std::string_view text) {
  auto decoded = json::decode_text<ProcessingConfig>(text);
  if (!decoded) return core::fail(std::move(decoded.error().message));
  return std::move(*decoded);
}

core::Result<ProcessingConfig> read_processing_config_json(const json::Json& value) {
  auto decoded = json::decode_value<ProcessingConfig>(value);
  if (!decoded) return core::fail(std::move(decoded.error().message));
  return std::move(*decoded);
}

}  // namespace quillet::settings
