#include "application_api/processing/pipeline_status.h"

namespace quillet::application_api {

namespace json = core::json;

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

}  // namespace quillet::application_api
