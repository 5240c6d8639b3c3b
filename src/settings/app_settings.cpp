#include "settings/app_settings.h"

#include "core/json/codec_io.h"

namespace quillet::settings {

namespace json = core::json;

const json::UnitEnumSpec& describe(const VoiceVariant*) {
  static const auto spec = json::unit_enum<VoiceVariant>("VoiceVariant", {"int8", "fp32"});
  return spec;
}

const json::RecordSpec& describe(const AppSettings*) {
  using S = AppSettings;
  static const auto spec =
      json::record<S>("AppSettings", json::open)
          .field<&S::use_style>("useStyle", json::defaulted)
          .field<&S::use_translate>("useTranslate", json::defaulted)
          .field<&S::target_language>("targetLanguage", json::defaulted)
          .field<&S::correction_style>("correctionStyle", json::defaulted)
          .field<&S::hotkey>("hotkey", json::defaulted)
          .field<&S::hotkey_enabled>("hotkeyEnabled", json::defaulted)
          .field<&S::load_file_hotkey>("loadFileHotkey", json::defaulted)
          .field<&S::load_file_hotkey_enabled>("loadFileHotkeyEnabled", json::defaulted)
          .field<&S::from_text_hotkey>("fromTextHotkey", json::defaulted)
          .field<&S::from_text_hotkey_enabled>("fromTextHotkeyEnabled", json::defaulted)
          .field<&S::preset_transcription_hotkey>("presetTranscriptionHotkey", json::defaulted)
          .field<&S::preset_transcription_hotkey_enabled>("presetTranscriptionHotkeyEnabled", json::defaulted)
          .field<&S::preset_transcription_use_style>("presetTranscriptionUseStyle", json::defaulted)
          .field<&S::preset_transcription_use_translate>("presetTranscriptionUseTranslate", json::defaulted)
          .field<&S::preset_transcription_target_language>("presetTranscriptionTargetLanguage", json::defaulted)
          .field<&S::preset_transcription_correction_style>("presetTranscriptionCorrectionStyle", json::defaulted)
          .field<&S::preset_transcription_all_disabled>("presetTranscriptionAllDisabled", json::defaulted)
          .field<&S::preset_transcription_use_subtitles>("presetTranscriptionUseSubtitles", json::defaulted)
          .field<&S::focus_on_recording>("focusOnRecording", json::defaulted)
          .field<&S::focus_on_complete>("focusOnComplete", json::defaulted)
          .field<&S::active_voice_variant>("activeVoiceVariant", json::defaulted)
          .field<&S::fast_record_all_disabled>("fastRecordAllDisabled", json::defaulted)
          .field<&S::fast_record_use_subtitles>("fastRecordUseSubtitles", json::defaulted)
          .field<&S::fast_record_auto_copy_to_clipboard>("fastRecordAutoCopyToClipboard", json::defaulted)
          .field<&S::fast_record_open_modal_on_complete>("fastRecordOpenModalOnComplete", json::defaulted)
          .field<&S::auto_update_embeddings>("autoUpdateEmbeddings", json::defaulted)
          .field<&S::max_asr_slots>("maxAsrSlots", json::defaulted)
          .field<&S::max_llm_slots>("maxLlmSlots", json::defaulted)
          .field<&S::max_embedding_slots>("maxEmbeddingSlots", json::defaulted)
          .field<&S::keep_standby_slots>("keepStandbySlots", json::defaulted)
          .build();
  return spec;
}

AppSettings default_app_settings() { return AppSettings{}; }

std::string write_app_settings_json(const AppSettings& settings) { return json::to_text(settings); }

core::Result<AppSettings> read_app_settings_json(std::string_view text) {
  auto decoded = json::decode_text<AppSettings>(text);
  if (!decoded) return core::fail(std::move(decoded.error().message));
  return std::move(*decoded);
}

}  // namespace quillet::settings
