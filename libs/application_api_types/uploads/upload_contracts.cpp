#include "application_api_types/uploads/upload_contracts.h"

#include "application_api_types/contract.h"
#include "application_api_types/core_types/write_results.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kUploadsModule = "uploads";
}

const json::UnitEnumSpec& describe(const UploadState*) {
  static const auto spec =
      json::unit_enum<UploadState>("UploadState", {"uploading", "committed", "cancelled"}).api_module(kUploadsModule);
  return spec;
}

const json::RecordSpec& describe(const UploadBeginRequest*) {
  using R = UploadBeginRequest;
  static const auto spec =
      json::record<R>("UploadBeginRequest", json::closed)
          .api_module(kUploadsModule)
          .field<&R::name>("name")
          .field<&R::mime_type>("mime_type")
          .field<&R::byte_count>(
              "byte_count", json::defaulted,
              json::doc("Full size for chunked uploads. Omit when providing complete text/data_base64."))
          .field<&R::sha256>(
              "sha256", json::defaulted,
              json::doc("Full SHA-256 for chunked uploads. Omit to compute it from complete text/data_base64."))
          .field<&R::text>("text", json::defaulted, json::omit_none, json::no_schema_default,
                           json::doc("Complete UTF-8 file, up to 256 KiB. Size/hash and staged bytes are prepared "
                                     "atomically."))
          .field<&R::data_base64>("data_base64", json::defaulted, json::omit_none, json::no_schema_default,
                                  json::doc("Complete binary file, up to 256 KiB decoded. Copy a verified reader's "
                                            "data_base64 unchanged."))
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const UploadRequest*) {
  static const auto spec = json::record<UploadRequest>("UploadRequest", json::closed)
                               .api_module(kUploadsModule)
                               .field<&UploadRequest::upload_id>("upload_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const UploadWriteRequest*) {
  using R = UploadWriteRequest;
  static const auto spec = json::record<R>("UploadWriteRequest", json::closed)
                               .api_module(kUploadsModule)
                               .field<&R::upload_id>("upload_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::offset>("offset")
                               .field<&R::data_base64>("data_base64")
                               .field<&R::chunk_sha256>("chunk_sha256")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const UploadCancelRequest*) {
  using R = UploadCancelRequest;
  static const auto spec = json::record<R>("UploadCancelRequest", json::closed)
                               .api_module(kUploadsModule)
                               .field<&R::upload_id>("upload_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const UploadCommitRequest*) {
  using R = UploadCommitRequest;
  static const auto spec = json::record<R>("UploadCommitRequest", json::closed)
                               .api_module(kUploadsModule)
                               .field<&R::upload_id>("upload_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::owner>("owner")
                               .field<&R::append_to>("append_to")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const UploadSnapshot*) {
  using R = UploadSnapshot;
  static const auto spec = json::record<R>("UploadSnapshot", json::closed)
                               .api_module(kUploadsModule)
                               .field<&R::upload_id>("upload_id")
                               .field<&R::revision>("revision")
                               .field<&R::name>("name")
                               .field<&R::mime_type>("mime_type")
                               .field<&R::byte_count>("byte_count")
                               .field<&R::sha256>("sha256")
                               .field<&R::uploaded_bytes>("uploaded_bytes")
                               .field<&R::expires_at>("expires_at")
                               .field<&R::state>("state")
                               .field<&R::attachment_id>("attachment_id")
                               .field<&R::memo_id>("memo_id")
                               .build();
  return spec;
}

namespace {

constexpr std::string_view kUploadsBeginDescription =
    "Prepare a private file: supply name, MIME and complete text or data_base64 (up to 256 KiB); native code "
    "calculates size/SHA-256 and uploads all bytes in this call. Copy binary reader bytes unchanged. Omit "
    "byte_count/sha256 to calculate them; supplied metadata must match. Pass the complete returned upload directly "
    "to documents.import or uploads.commit. For larger/chunked files, omit payload and declare full "
    "byte_count/sha256, then use uploads.write. No host paths. Sessions expire after 24 hours.";
constexpr std::string_view kUploadsGetDescription =
    "Read this client's unexpired upload progress and revision. Closed staging can be reclaimed; recover completed "
    "operations through their durable receipts.";
constexpr std::string_view kUploadsWriteDescription =
    "Write the next binary chunk, up to 256 KiB before base64, at the exact acknowledged offset and revision. Verify "
    "a SHA-256 for every chunk; retry an unknown outcome with identical arguments and key.";
constexpr std::string_view kUploadsCancelDescription =
    "Close a private upload at its observed revision. Reclamation removes staging and unreferenced failed aliases; "
    "committed live attachments are preserved.";
constexpr std::string_view kUploadsCommitDescription =
    "Verify all declared bytes and attach them to a live memo or draft at its observed revision. Optionally append a "
    "file link to the specified text layer in the same transaction. A dirty editor or conflict requires "
    "coordination and rereading.";

OperationDescriptor upload_operation(std::string_view id, std::string_view description, Effect effect,
                                     bool requires_revision, bool requires_idempotency, Contract input) {
  return describe_operation(OperationSpec{id, description, "upload", effect, ResultKind::Upload, ResourceKind::Upload,
                                          MemoCitationEffect::None, requires_revision, requires_idempotency},
                            input, result_contract<UploadSnapshot>());
}

}  // namespace

std::vector<OperationDescriptor> build_upload_operations() {
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(5);
  descriptors.push_back(upload_operation("uploads.begin", kUploadsBeginDescription, Effect::Write, false, true,
                                         request_contract<UploadBeginRequest>()));
  descriptors.push_back(upload_operation("uploads.get", kUploadsGetDescription, Effect::Read, false, false,
                                         request_contract<UploadRequest>()));
  descriptors.push_back(upload_operation("uploads.write", kUploadsWriteDescription, Effect::Write, true, true,
                                         request_contract<UploadWriteRequest>()));
  descriptors.push_back(upload_operation("uploads.cancel", kUploadsCancelDescription, Effect::Write, true, true,
                                         request_contract<UploadCancelRequest>()));
  // The commit attaches the bytes to a memo: its target is the attachment, its citation effect the write's.
  descriptors.push_back(describe_operation(
      OperationSpec{"uploads.commit", kUploadsCommitDescription, "attachment", Effect::Write, ResultKind::Mutation,
                    std::nullopt, std::nullopt, true, true},
      request_contract<UploadCommitRequest>(), result_contract<MutationResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
