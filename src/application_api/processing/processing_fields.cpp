#include "application_api/processing/processing_fields.h"

#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"

namespace quillet::application_api {

namespace json = core::json;

const json::RecordSpec& describe(const ProcessingOptions*) {
  static const auto spec = json::record<ProcessingOptions>("ProcessingOptions", json::closed)
                               .field<&ProcessingOptions::use_style>("use_style")
                               .field<&ProcessingOptions::use_translate>("use_translate")
                               .field<&ProcessingOptions::use_subtitles>("use_subtitles")
                               .field<&ProcessingOptions::all_disabled>("all_disabled")
                               .field<&ProcessingOptions::style>("style")
                               .field<&ProcessingOptions::target_language>("target_language")
                               .field<&ProcessingOptions::source_language>("source_language")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ProcessingMediaSnapshot*) {
  static const auto spec = json::record<ProcessingMediaSnapshot>("ProcessingMediaSnapshot", json::closed)
                               .field<&ProcessingMediaSnapshot::revision>("revision")
                               .field<&ProcessingMediaSnapshot::name>("name")
                               .field<&ProcessingMediaSnapshot::mime_type>("mime_type")
                               .field<&ProcessingMediaSnapshot::byte_count>("byte_count")
                               .field<&ProcessingMediaSnapshot::sha256>("sha256")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const PipelineApplication*) {
  static const auto spec =
      json::unit_enum<PipelineApplication>("PipelineApplication", {"pending", "applied", "retained_draft"});
  return spec;
}

const json::UnitEnumSpec& describe(const PipelineCompletionStatus*) {
  static const auto spec =
      json::unit_enum<PipelineCompletionStatus>("PipelineCompletionStatus", {"success", "warning", "error"});
  return spec;
}

nlohmann::json processing_options_to_json(const ProcessingOptions& options) { return json::to_value(options); }

void serialize_processing_field(nlohmann::json& result, const ProcessingOptions& options) {
  result["processing"] = processing_options_to_json(options);
}

void serialize_input_media_field(nlohmann::json& result, const std::optional<ProcessingMediaSnapshot>& media) {
  result["input_media"] = media ? json::to_value(*media) : nlohmann::json(nullptr);
}

}  // namespace quillet::application_api
