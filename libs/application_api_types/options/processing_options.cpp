#include "application_api_types/options/processing_options.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::UnitEnumSpec& describe(const ProcessingStyle*) {
  static const auto spec = json::unit_enum<ProcessingStyle>("ProcessingStyle", {"fix_transcript", "professional",
                                                                                "conversational", "concise"})
                               .api_module("options");
  return spec;
}

const json::RecordSpec& describe(const ProcessingOptions*) {
  static const auto spec =
      json::record<ProcessingOptions>("ProcessingOptions", json::closed)
          .api_module("options")
          .describe_as("Per-document processing choices. Runtime/provider credentials, model paths,\ncapture routing "
                       "and internal generation flags are outside this contract.")
          .field<&ProcessingOptions::use_style>("use_style")
          .field<&ProcessingOptions::use_translate>("use_translate")
          .field<&ProcessingOptions::use_subtitles>("use_subtitles")
          .field<&ProcessingOptions::all_disabled>("all_disabled")
          .field<&ProcessingOptions::style>(
              "style", json::doc("Stored style preference; must remain valid even when use_style is false."))
          .field<&ProcessingOptions::target_language>(
              "target_language", json::doc("Supported language code; empty means no target when translation is off."))
          .field<&ProcessingOptions::source_language>(
              "source_language", json::doc("Supported language code, or null for automatic source detection."))
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
