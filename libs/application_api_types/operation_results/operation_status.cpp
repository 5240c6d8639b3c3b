#include "application_api_types/operation_results/operation_status.h"

#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {

// Open unless told closed: a closed wrapper refuses a member that neither the result nor the wrapper names.
template <class W, class Openness = json::Open>
json::RecordSpec delivered_spec(std::string_view name, std::string_view module) {
  return json::record<W>(name, Openness{})
      .api_module(module)
      .template field<&W::result>("result", json::flatten)
      .template field<&W::editor_delivery>("editor_delivery")
      .build();
}

template <class W>
json::RecordSpec delivered_file_spec(std::string_view name, std::string_view module) {
  return json::record<W>(name, json::open)
      .api_module(module)
      .template field<&W::result>("result", json::flatten)
      .template field<&W::editor_delivery>("editor_delivery")
      .template field<&W::original_request>("original_request", json::omit_none)
      .build();
}

template <class W>
json::RecordSpec delivered_exact_spec(std::string_view name, std::string_view module) {
  return delivered_spec<W, json::Closed>(name, module);
}

}  // namespace

#define QUILLET_DELIVERED_SPEC(Type, maker, module)   \
  const json::RecordSpec& describe(const Type*) {     \
    static const auto spec = maker<Type>(#Type, module); \
    return spec;                                      \
  }

QUILLET_DELIVERED_SPEC(ConflictOperationStatusResult, delivered_exact_spec, "conflicts")
QUILLET_DELIVERED_SPEC(RecoveryDiscardOperationStatusResult, delivered_exact_spec, "recovery")
QUILLET_DELIVERED_SPEC(AssistantOperationStatusResult, delivered_spec, "assistant")
QUILLET_DELIVERED_SPEC(AssistantVoiceOperationStatusResult, delivered_spec, "assistant")
QUILLET_DELIVERED_SPEC(ImportOperationStatusResult, delivered_file_spec, "imports")
QUILLET_DELIVERED_SPEC(AnalysisOperationStatusResult, delivered_spec, "analysis")
QUILLET_DELIVERED_SPEC(JobOperationStatusResult, delivered_spec, "jobs")
QUILLET_DELIVERED_SPEC(QueueControlStatusResult, delivered_spec, "queue")
QUILLET_DELIVERED_SPEC(ModelResourceAcceptanceStatus, delivered_spec, "resources")
QUILLET_DELIVERED_SPEC(CaptureAcceptanceStatus, delivered_spec, "capture")
QUILLET_DELIVERED_SPEC(ProcessingAcceptanceStatus, delivered_spec, "processing")
QUILLET_DELIVERED_SPEC(DrawingOperationStatusResult, delivered_spec, "drawings")
QUILLET_DELIVERED_SPEC(ReportDeletionOperationStatusResult, delivered_spec, "reports")
QUILLET_DELIVERED_SPEC(ReportOperationStatusResult, delivered_spec, "reports")
QUILLET_DELIVERED_SPEC(OperationStatusResult, delivered_file_spec, "editor")

#undef QUILLET_DELIVERED_SPEC

const json::RecordSpec& describe(const UploadOperationStatusResult*) {
  using U = UploadOperationStatusResult;
  static const auto spec = json::record<U>("UploadOperationStatusResult", json::open)
                               .api_module("uploads")
                               .field<&U::operation_id>("operation_id")
                               .field<&U::upload>("upload", json::flatten)
                               .field<&U::editor_delivery>("editor_delivery")
                               .field<&U::original_request>("original_request", json::omit_none)
                               .build();
  return spec;
}

bool ConflictOperationStatusResult::operator==(const ConflictOperationStatusResult& other) const {
  return editor_delivery == other.editor_delivery && json::to_value(result) == json::to_value(other.result);
}

const json::UntaggedSpec& describe(const OperationStatusResponse*) {
  static const auto spec =
      json::untagged<OperationStatusResponse>("OperationStatusResponse")
          .api_module("editor")
          .members_named({"SharedFolder", "Assistant", "AssistantVoice", "Conflict", "Recovery", "Import", "Upload",
                          "Drawing", "View", "ListSelection", "Analysis", "Job", "Queue", "ModelResources", "Capture",
                          "Processing", "ReportDeletion", "Report", "Persisted", "Editor"});
  return spec;
}

}  // namespace quillet::application_api_types
