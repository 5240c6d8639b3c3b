#include "application_api_types/exports/export_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/exports/export_jobs.h"
#include "application_api_types/exports/pressel_request.h"

namespace quillet::application_api_types {

namespace {

constexpr std::string_view kDocumentsExportDescription =
    "Export explicitly ordered live memo/draft revisions or provided title/Markdown data as Markdown, editable "
    "Markdown with assets (.zip), Word (.docx) or PDF. markdown_bundle preserves editable drawing/Mermaid sources "
    "unless selected by diagrams_as_images (boolean or kind array), packages authorized file links and places "
    "images according to bundle_images (files by default, or inline). Provided text never creates a memo; local "
    "asset reads require its explicit live memo_context. Omit editor_snapshot for persisted layers; quote an "
    "observed editor session/draft revision to export its complete working text without saving. All paths leave "
    "the editor unchanged. Remote assets are never fetched. Returns a private artifact retained until "
    "exports.release or app restart. Prefer exports.start for long rendering.";
constexpr std::string_view kExportsStartDescription =
    "Capture exact document sources and start their private export asynchronously. Returns an export ID for "
    "exports.status/get/release. Waiting input is private on disk; later human edits do not alter it. No editor is "
    "saved.";
constexpr std::string_view kExportsStatusDescription =
    "Read the original pending, ready or failed outcome of your private export. Ready uses the same ID for verified "
    "exports.get. Grants and live owners are rechecked.";
constexpr std::string_view kExportsListDescription =
    "Page your own process-local exports, including pending work and failures, to recover a lost reply or release "
    "unused output. Other clients and unavailable owners are excluded.";
constexpr std::string_view kExportsReleaseDescription =
    "Release your private export, cancelling pending work or deleting ready temporary output. No memo/editor is "
    "changed. A late worker cannot recreate a released artifact. For a requested download, release only after all "
    "ranges through eof=true; do not group release with a read whose completion is not yet known. App restart also "
    "discards these read results.";
constexpr std::string_view kExportsGetDescription =
    "Download a private export in verified binary ranges up to 256 KiB. If eof=false, continue at offset+byte_count "
    "with the same export_id and revision before releasing it. Grants and live source owners are checked for every "
    "range. Retained until exports.release or app restart; no independent idle expiry.";

// Every export operation is a read that quotes a revision and needs no idempotency key.
OperationDescriptor export_operation(std::string_view id, std::string_view description, std::string_view target,
                                     ResultKind result_kind, Contract input, Contract output) {
  return describe_operation(OperationSpec{id, description, target, Effect::Read, result_kind, std::nullopt,
                                          MemoCitationEffect::None, true, false},
                            input, output);
}

}  // namespace

std::vector<OperationDescriptor> build_export_operations() {
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(6);
  descriptors.push_back(export_operation("documents.export", kDocumentsExportDescription, "live_memo",
                                         ResultKind::Export, request_contract<PresselRequest>(),
                                         result_contract<ExportSnapshot>()));
  descriptors.push_back(export_operation("exports.start", kExportsStartDescription, "export", ResultKind::ExportJob,
                                         request_contract<PresselRequest>(), result_contract<ExportJobSnapshot>()));
  descriptors.push_back(export_operation("exports.status", kExportsStatusDescription, "export", ResultKind::ExportJob,
                                         request_contract<ExportJobRequest>(), result_contract<ExportJobSnapshot>()));
  descriptors.push_back(export_operation("exports.list", kExportsListDescription, "export", ResultKind::ExportJobPage,
                                         request_contract<ExportListRequest>(), result_contract<ExportJobPage>()));
  descriptors.push_back(export_operation("exports.release", kExportsReleaseDescription, "export",
                                         ResultKind::ExportRelease, request_contract<ExportJobRequest>(),
                                         result_contract<ExportReleaseResult>()));
  descriptors.push_back(export_operation("exports.get", kExportsGetDescription, "export", ResultKind::ExportRead,
                                         request_contract<ExportReadRequest>(), result_contract<ExportReadResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
