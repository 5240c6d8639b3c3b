// The application settings record: the user's preferences of the main program, one JSON document with
// camel-case keys in the settings row of the application database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::settings {

// The local speech model variant; Int8 comes before Fp32 (the fallback order relies on it).
enum class VoiceVariant { Int8, Fp32 };
const core::json::UnitEnumSpec& describe(const VoiceVariant*);

struct AppSettings {
  bool use_style = false;
  bool use_translate = false;
  std::string target_language = "en";
  std::string correction_style = "fix_transcript";
  std::string hotkey = "Alt+Command+R";
  bool hotkey_enabled = true;
  std::string load_file_hotkey = "Alt+Command+F";
  bool load_file_hotkey_enabled = false;
  std::string from_text_hotkey = "Alt+Command+T";
  bool from_text_hotkey_enabled = false;
  std::string preset_transcription_hotkey = "Alt+Command+P";
  bool preset_transcription_hotkey_enabled = false;
  bool preset_transcription_use_style = false;
  bool preset_transcription_use_translate = false;
  std::string preset_transcription_target_language = "en";
  std::string preset_transcription_correction_style = "fix_transcript";
  bool preset_transcription_all_disabled = false;
  bool preset_transcription_use_subtitles = false;
  bool focus_on_recording = false;
  bool focus_on_complete = false;
  std::optional<VoiceVariant> active_voice_variant;
  bool fast_record_all_disabled = false;
  bool fast_record_use_subtitles = false;
  bool fast_record_auto_copy_to_clipboard = true;
  bool fast_record_open_modal_on_complete = true;
  bool auto_update_embeddings = false;
  std::uint32_t max_asr_slots = 2;
  std::uint32_t max_llm_slots = 2;
  std::uint32_t max_embedding_slots = 1;
  bool keep_standby_slots = true;

  bool operator==(const AppSettings&) const = default;
};
const core::json::RecordSpec& describe(const AppSettings*);

AppSettings default_app_settings();
// Compact JSON with all 30 keys in their fixed order.
std::string write_app_settings_json(const AppSettings& settings);
// Reads a settings document: unknown keys are skipped, missing keys take their defaults, a repeated key or a
// wrong type fails with the JSON reader's message.
core::Result<AppSettings> read_app_settings_json(std::string_view text);

}  // namespace quillet::settings
