// The contracts of the attachments operations (list a memo's files, read one in byte ranges, export a chosen set,
// remove one or several) and the catalogue builder of the domain. Two versions meet here: the containing memo's
// (`owner_revision`, handed back in a MemoPrecondition) and each attachment's own (`revision`, handed back in an
// AttachmentPrecondition). Every record is closed except the removal results, which carry a MutationResult.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/attachment_list_request.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/operation_descriptor.h"
#include "application_api_types/selections/memo_precondition.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One file attached to a memo. `byte_count` and `sha256` describe the whole file when known; no host path.
struct AttachmentSnapshot {
  std::string attachment_id;
  std::string memo_id;
  std::string owner_revision;  // the containing memo's version
  std::string revision;        // this attachment's version
  std::string name;
  bool name_truncated = false;
  std::string mime_type;
  std::string created_at;
  std::string reference;
  bool shared = false;
  bool available = false;
  std::optional<std::uint64_t> byte_count;
  std::optional<std::string> sha256;
  bool operator==(const AttachmentSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentSnapshot*);

// An attachment and the revision the caller observed.
struct AttachmentPrecondition {
  std::string attachment_id;
  std::string expected_revision;
  bool operator==(const AttachmentPrecondition&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentPrecondition*);

// One page of a memo's attachments, read at `owner_revision`.
struct AttachmentPage {
  std::string memo_id;
  std::string owner_revision;
  std::vector<AttachmentSnapshot> items;
  std::optional<std::string> next_cursor;  // none on the last page
  bool operator==(const AttachmentPage&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentPage*);

// A byte range of an attachment. The read operation judges the range and takes its own default length.
struct AttachmentReadRequest {
  std::string memo_id;
  std::string attachment_id;
  std::string expected_revision;  // the attachment item's revision, not the memo's
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;
  bool operator==(const AttachmentReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentReadRequest*);

// One range read; `byte_count` counts this range, not the file.
struct AttachmentReadResult {
  AttachmentSnapshot attachment;
  core::json::Size offset = 0;
  core::json::Size byte_count = 0;
  std::string data_base64;
  std::string chunk_sha256;
  bool eof = false;
  bool operator==(const AttachmentReadResult&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentReadResult*);

// An ordered set of attachments to export as one archive. Emptiness and repeats are the operation's to refuse.
struct AttachmentExportRequest {
  MemoPrecondition owner;
  std::vector<AttachmentPrecondition> items;
  bool operator==(const AttachmentExportRequest&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentExportRequest*);

struct AttachmentRemoveRequest {
  MemoPrecondition owner;
  std::string attachment_id;
  std::string expected_revision;
  bool unlink = false;  // also remove the attachment's Markdown references
  std::string idempotency_key;
  bool operator==(const AttachmentRemoveRequest&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentRemoveRequest*);

struct AttachmentRemoveManyRequest {
  MemoPrecondition owner;
  std::vector<AttachmentPrecondition> items;
  bool unlink = false;
  std::string idempotency_key;
  bool operator==(const AttachmentRemoveManyRequest&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentRemoveManyRequest*);

struct AttachmentRemoveResult {
  MutationResult receipt;
  std::string reference;
  bool operator==(const AttachmentRemoveResult&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentRemoveResult*);

struct AttachmentRemoveManyResult {
  MutationResult receipt;
  std::vector<std::string> references;
  bool operator==(const AttachmentRemoveManyResult&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentRemoveManyResult*);

// The root schema of AttachmentReadRequest, a fresh document per call.
nlohmann::json attachment_read_request_schema();

// attachments.list, attachments.get, attachments.export_many, attachments.remove and attachments.remove_many, in
// this order.
std::vector<OperationDescriptor> build_attachment_operations();

}  // namespace quillet::application_api_types
