// The contracts of the uploads operations: a private staging area for the bytes of one file, filled whole in the
// begin request or chunk by chunk, then committed to a memo or draft, handed to a document import, or cancelled.
// Every record is closed. The upload service judges sizes, digests, offsets and expiry after normalisation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/operation_descriptor.h"
#include "application_api_types/selections/memo_precondition.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

enum class UploadState { Uploading, Committed, Cancelled };
const core::json::UnitEnumSpec& describe(const UploadState*);

// A complete small file comes as `text` or `data_base64`; a chunked one declares `byte_count` and `sha256`.
struct UploadBeginRequest {
  std::string name;
  std::string mime_type;
  std::uint64_t byte_count = 0;
  std::string sha256;
  std::optional<std::string> text;
  std::optional<std::string> data_base64;
  std::string idempotency_key;
  bool operator==(const UploadBeginRequest&) const = default;
};
const core::json::RecordSpec& describe(const UploadBeginRequest*);

struct UploadRequest {
  std::string upload_id;
  bool operator==(const UploadRequest&) const = default;
};
const core::json::RecordSpec& describe(const UploadRequest*);

// One chunk at the acknowledged offset and upload revision.
struct UploadWriteRequest {
  std::string upload_id;
  std::string expected_revision;
  std::uint64_t offset = 0;
  std::string data_base64;
  std::string chunk_sha256;
  std::string idempotency_key;
  bool operator==(const UploadWriteRequest&) const = default;
};
const core::json::RecordSpec& describe(const UploadWriteRequest*);

struct UploadCancelRequest {
  std::string upload_id;
  std::string expected_revision;
  std::string idempotency_key;
  bool operator==(const UploadCancelRequest&) const = default;
};
const core::json::RecordSpec& describe(const UploadCancelRequest*);

// Attaches a complete upload to `owner`; `append_to` also appends a file link to that text layer.
struct UploadCommitRequest {
  std::string upload_id;
  std::string expected_revision;
  MemoPrecondition owner;
  std::optional<TextLayer> append_to;
  std::string idempotency_key;
  bool operator==(const UploadCommitRequest&) const = default;
};
const core::json::RecordSpec& describe(const UploadCommitRequest*);

// One staged upload; `attachment_id` and `memo_id` name where committed bytes went.
struct UploadSnapshot {
  std::string upload_id;
  std::string revision;
  std::string name;
  std::string mime_type;
  std::uint64_t byte_count = 0;
  std::string sha256;
  std::uint64_t uploaded_bytes = 0;
  std::string expires_at;
  UploadState state = UploadState::Uploading;
  std::optional<std::string> attachment_id;
  std::optional<std::string> memo_id;
  bool operator==(const UploadSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const UploadSnapshot*);

// uploads.begin, uploads.get, uploads.write, uploads.cancel and uploads.commit, in this order.
std::vector<OperationDescriptor> build_upload_operations();

}  // namespace quillet::application_api_types
