#include "application_api_types/drawings/drawing_contracts.h"

#include "application_api_types/contract.h"
#include "application_api_types/exports/export_jobs.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const DrawingScenePage*) {
  static const auto spec =
      json::record<DrawingScenePage>("DrawingScenePage", json::closed)
          .api_module("drawings")
          .field<&DrawingScenePage::attachment>("attachment")
          .field<&DrawingScenePage::text>(
              "text", json::doc("UTF-8 scene JSON; unchanged files use memo-image:<file-id> handles."))
          .field<&DrawingScenePage::offset>("offset")
          .field<&DrawingScenePage::byte_count>("byte_count")
          .field<&DrawingScenePage::content_digest>("content_digest")
          .field<&DrawingScenePage::next_offset>("next_offset")
          .build();
  return spec;
}

const json::RecordSpec& describe(const DrawingSaveRequest*) {
  static const auto spec =
      json::record<DrawingSaveRequest>("DrawingSaveRequest", json::closed)
          .api_module("drawings")
          .field<&DrawingSaveRequest::owner>("owner")
          .field<&DrawingSaveRequest::drawing>(
              "drawing", json::doc("Omit to create; otherwise observe an owned or exactly referenced scene."))
          .field<&DrawingSaveRequest::scene>(
              "scene", json::doc("Complete Excalidraw JSON string. Minimal scene: "
                                 R"({"type":"excalidraw","version":2,"elements":[],"appState":{},"files":{}}.)"
                                 "\nRetain owned memo-image handles from drawings.get\nor supply embedded image "
                                 "data. Handles require the observed source drawing."))
          .field<&DrawingSaveRequest::append_to>(
              "append_to", json::doc("Creation may append a drawing fence in the same atomic commit."))
          .field<&DrawingSaveRequest::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const DrawingSaveResult*) {
  static const auto spec = json::record<DrawingSaveResult>("DrawingSaveResult", json::open)
                               .api_module("drawings")
                               .field<&DrawingSaveResult::receipt>("receipt", json::flatten)
                               .field<&DrawingSaveResult::attachment>("attachment")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DrawingExportRequest*) {
  static const auto spec =
      json::record<DrawingExportRequest>("DrawingExportRequest", json::closed)
          .api_module("drawings")
          .field<&DrawingExportRequest::memo_id>("memo_id")
          .field<&DrawingExportRequest::attachment_id>("attachment_id")
          .field<&DrawingExportRequest::expected_revision>("expected_revision")
          .field<&DrawingExportRequest::image_file_id>(
              "image_file_id", json::doc("Omit for a self-contained scene. Otherwise export one image in this scene."))
          .build();
  return spec;
}

namespace {

constexpr std::string_view kGetDescription =
    "Read an available .excalidraw attachment as editable JSON, not a PNG/JPEG image. Create a new scene with "
    "drawings.save first; read its returned attachment.attachment_id and attachment.revision. Read UTF-8 pages up "
    "to 256 KiB through next_offset and verify content_digest. Retain memo-image:<file-id> handles unchanged when "
    "saving this drawing; drawings.export exports image bytes. Does not save dirty editor work or expose private "
    "asset URLs.";
constexpr std::string_view kSaveDescription =
    "Create or version an Excalidraw scene at observed memo/attachment revisions. Preserve element IDs, bindings "
    "and images. Accept embedded images or unchanged memo-image handles from this exact drawing. Creation may "
    "append a fence; updates atomically rewrite references, scene and receipt. Editing a shared scene creates an "
    "owned copy; other memos keep their version. Save dirty text first; no host paths or remote/private image URLs.";
constexpr std::string_view kExportDescription =
    "Export an observed owned or exactly referenced drawing as a portable self-contained Excalidraw scene, or one "
    "embedded image selected by image_file_id. Returns a private immutable artifact for exports.get. Grants, live "
    "source and explicit release/process lifetime use the common export service; no host paths.";

}  // namespace

std::vector<OperationDescriptor> build_drawing_operations() {
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(3);
  descriptors.push_back(describe_operation(
      OperationSpec{"drawings.get", kGetDescription, "attachment", Effect::Read, ResultKind::DrawingScene,
                    ResourceKind::Attachment, MemoCitationEffect::None, true, false},
      request_contract<AttachmentReadRequest>(), result_contract<DrawingScenePage>()));
  // The citation effect of the write is left to memo_citation_effect_for.
  descriptors.push_back(describe_operation(
      OperationSpec{"drawings.save", kSaveDescription, "attachment", Effect::Write, ResultKind::Mutation,
                    std::nullopt, std::nullopt, true, true},
      request_contract<DrawingSaveRequest>(), result_contract<DrawingSaveResult>()));
  descriptors.push_back(describe_operation(
      OperationSpec{"drawings.export", kExportDescription, "attachment", Effect::Read, ResultKind::Export,
                    std::nullopt, MemoCitationEffect::None, true, false},
      request_contract<DrawingExportRequest>(), result_contract<ExportSnapshot>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
