#include "application_api_types/attachments/attachment_contracts.h"

#include "application_api_types/contract.h"
#include "application_api_types/exports/export_jobs.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kAttachmentsModule = "attachments";
}

const json::RecordSpec& describe(const AttachmentSnapshot*) {
  using R = AttachmentSnapshot;
  static const auto spec =
      json::record<R>("AttachmentSnapshot", json::closed)
          .api_module(kAttachmentsModule)
          .field<&R::attachment_id>("attachment_id")
          .field<&R::memo_id>("memo_id")
          .field<&R::owner_revision>(
              "owner_revision",
              json::doc("The containing memo's version. Use this for memo preconditions, not attachment reads."))
          .field<&R::revision>("revision", json::doc("This attachment's version. Pass it as expected_revision when "
                                                     "reading or removing this attachment."))
          .field<&R::name>("name")
          .field<&R::name_truncated>("name_truncated")
          .field<&R::mime_type>("mime_type")
          .field<&R::created_at>("created_at")
          .field<&R::reference>("reference")
          .field<&R::shared>("shared")
          .field<&R::available>("available")
          .field<&R::byte_count>("byte_count")
          .field<&R::sha256>("sha256")
          .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentPrecondition*) {
  using R = AttachmentPrecondition;
  static const auto spec =
      json::record<R>("AttachmentPrecondition", json::closed)
          .api_module(kAttachmentsModule)
          .field<&R::attachment_id>("attachment_id")
          .field<&R::expected_revision>(
              "expected_revision",
              json::doc("The matching attachment item's revision from attachments.list, not the page's "
                        "owner_revision."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentPage*) {
  using R = AttachmentPage;
  static const auto spec = json::record<R>("AttachmentPage", json::closed)
                               .api_module(kAttachmentsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::owner_revision>("owner_revision")
                               .field<&R::items>("items")
                               .field<&R::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentReadRequest*) {
  using R = AttachmentReadRequest;
  static const auto spec =
      json::record<R>("AttachmentReadRequest", json::closed)
          .api_module(kAttachmentsModule)
          .field<&R::memo_id>("memo_id")
          .field<&R::attachment_id>("attachment_id")
          .field<&R::expected_revision>(
              "expected_revision", json::doc("The matching attachment item's revision from attachments.list, not its "
                                             "owner_revision (the memo version)."))
          .field<&R::offset>("offset", json::defaulted)
          .field<&R::length>("length")
          .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentReadResult*) {
  using R = AttachmentReadResult;
  static const auto spec = json::record<R>("AttachmentReadResult", json::closed)
                               .api_module(kAttachmentsModule)
                               .field<&R::attachment>("attachment")
                               .field<&R::offset>("offset")
                               .field<&R::byte_count>("byte_count")
                               .field<&R::data_base64>("data_base64")
                               .field<&R::chunk_sha256>("chunk_sha256")
                               .field<&R::eof>("eof")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentExportRequest*) {
  using R = AttachmentExportRequest;
  static const auto spec =
      json::record<R>("AttachmentExportRequest", json::closed)
          .api_module(kAttachmentsModule)
          .field<&R::owner>("owner")
          .field<&R::items>("items", json::min_length(1),
                            json::doc("Exact ordered selected set; no implicit expansion or count quota."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentRemoveRequest*) {
  using R = AttachmentRemoveRequest;
  static const auto spec =
      json::record<R>("AttachmentRemoveRequest", json::closed)
          .api_module(kAttachmentsModule)
          .field<&R::owner>("owner")
          .field<&R::attachment_id>("attachment_id")
          .field<&R::expected_revision>(
              "expected_revision",
              json::doc("The matching attachment item's revision; owner.expected_revision is the separate memo "
                        "version."))
          .field<&R::unlink>("unlink", json::defaulted,
                             json::doc("Explicitly remove active Markdown links/images/drawings in every layer."))
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentRemoveManyRequest*) {
  using R = AttachmentRemoveManyRequest;
  static const auto spec =
      json::record<R>("AttachmentRemoveManyRequest", json::closed)
          .api_module(kAttachmentsModule)
          .field<&R::owner>("owner")
          .field<&R::items>(
              "items", json::min_length(1),
              json::doc("Nonempty, distinct owned attachments, all observed at the same owner revision."))
          .field<&R::unlink>("unlink", json::defaulted)
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentRemoveResult*) {
  using R = AttachmentRemoveResult;
  static const auto spec = json::record<R>("AttachmentRemoveResult", json::open)
                               .api_module(kAttachmentsModule)
                               .field<&R::receipt>("receipt", json::flatten)
                               .field<&R::reference>("reference")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentRemoveManyResult*) {
  using R = AttachmentRemoveManyResult;
  static const auto spec = json::record<R>("AttachmentRemoveManyResult", json::open)
                               .api_module(kAttachmentsModule)
                               .field<&R::receipt>("receipt", json::flatten)
                               .field<&R::references>("references")
                               .build();
  return spec;
}

nlohmann::json attachment_read_request_schema() { return root_contract<AttachmentReadRequest>(); }

namespace {

constexpr std::string_view kAttachmentsListDescription =
    "List attachments owned or exactly referenced by a live memo. Returns bounded metadata, versions, availability "
    "and expected full-file digest; no host paths.";
constexpr std::string_view kAttachmentsGetDescription =
    "Read an observed live attachment in binary ranges up to 256 KiB. Decode base64 and verify each chunk; verify "
    "the full expected digest after downloading all ranges. A known filename/hash does not authorize reads.";
constexpr std::string_view kAttachmentsExportManyDescription =
    "Start an exact ordered nonempty selected attachment export at observed owner and attachment versions. Uses the "
    "common private export job; poll exports.status and download the ready ZIP with exports.get. Complete verified "
    "bytes, no count/size quotas, portable readable content-digest names. A stale/unavailable item refuses "
    "admission; removed sources, revoked/foreign clients or explicit release deny later reads.";
constexpr std::string_view kAttachmentsRemoveDescription =
    "Remove one owned attachment. Get both versions from attachments.list: owner.expected_revision uses the page's "
    "owner_revision; expected_revision uses the matching item's revision. Refuses active references unless "
    "unlink=true; then removes Markdown links, images and drawing blocks atomically from all persisted layers "
    "without promotion. Preserves link labels, other destinations and recovery assets. Foreign live references and "
    "unsupported HTML block removal. Dirty editors must be saved first. Example: unlinking [label](file.bin) leaves "
    "plain label; that plain text is not a remaining file link.";
constexpr std::string_view kAttachmentsRemoveManyDescription =
    "Atomically remove a nonempty selected set of distinct owned attachments. Get both version domains from "
    "attachments.list: owner.expected_revision uses the page's owner_revision; each item's expected_revision uses "
    "its matching attachment revision. Every item and foreign reference is checked before effects. With "
    "unlink=true, removes exact Markdown references from every persisted layer, preserving labels and recovery "
    "assets without promotion. No partial success or implicit splitting. Dirty editors must be saved first. "
    "Example: unlinking [label](file.bin) leaves plain label; that plain text is not a remaining file link.";

}  // namespace

std::vector<OperationDescriptor> build_attachment_operations() {
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(5);
  descriptors.push_back(describe_operation(
      OperationSpec{"attachments.list", kAttachmentsListDescription, "attachment", Effect::Read,
                    ResultKind::AttachmentPage, ResourceKind::Attachment, MemoCitationEffect::None, false, false},
      request_contract<AttachmentListRequest>(), result_contract<AttachmentPage>()));
  descriptors.push_back(describe_operation(
      OperationSpec{"attachments.get", kAttachmentsGetDescription, "attachment", Effect::Read,
                    ResultKind::AttachmentRead, ResourceKind::Attachment, MemoCitationEffect::None, true, false},
      request_contract<AttachmentReadRequest>(), result_contract<AttachmentReadResult>()));
  // A read although it starts an export job: it changes no memo or attachment.
  descriptors.push_back(describe_operation(
      OperationSpec{"attachments.export_many", kAttachmentsExportManyDescription, "attachment", Effect::Read,
                    ResultKind::ExportJob, std::nullopt, MemoCitationEffect::None, true, false},
      request_contract<AttachmentExportRequest>(), result_contract<ExportJobSnapshot>()));
  // The citation effect of the writes is left to memo_citation_effect_for.
  descriptors.push_back(describe_operation(
      OperationSpec{"attachments.remove", kAttachmentsRemoveDescription, "attachment", Effect::Write,
                    ResultKind::Mutation, std::nullopt, std::nullopt, true, true},
      request_contract<AttachmentRemoveRequest>(), result_contract<AttachmentRemoveResult>()));
  descriptors.push_back(describe_operation(
      OperationSpec{"attachments.remove_many", kAttachmentsRemoveManyDescription, "attachment", Effect::Write,
                    ResultKind::Mutation, std::nullopt, std::nullopt, true, true},
      request_contract<AttachmentRemoveManyRequest>(), result_contract<AttachmentRemoveManyResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
