// The contracts of documents.import: complete staged Markdown uploads imported atomically as new memos or review
// drafts, each with explicit bindings of its asset references to further uploads, and the import's result. Every
// record is closed and reports an unknown member at the record that holds it.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/core_types/write_results.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// A staged upload at the revision the caller expects.
struct UploadedFilePrecondition {
  std::string upload_id;
  std::string expected_revision;
  bool operator==(const UploadedFilePrecondition&) const = default;
};
const core::json::RecordSpec& describe(const UploadedFilePrecondition*);

// Binds one asset destination, exactly as the Markdown writes it, to an upload.
struct DocumentImportAsset {
  std::string reference;
  UploadedFilePrecondition upload;
  bool operator==(const DocumentImportAsset&) const = default;
};
const core::json::RecordSpec& describe(const DocumentImportAsset*);

struct DocumentImportSource {
  UploadedFilePrecondition document;
  std::vector<DocumentImportAsset> assets;
  bool operator==(const DocumentImportSource&) const = default;
};
const core::json::RecordSpec& describe(const DocumentImportSource*);

// Empty sources, empty strings and unknown uploads are the import's to judge.
struct DocumentImportRequest {
  std::vector<DocumentImportSource> sources;
  std::optional<std::string> parent_folder_id;
  bool as_drafts = false;
  std::string idempotency_key;
  bool operator==(const DocumentImportRequest&) const = default;
};
const core::json::RecordSpec& describe(const DocumentImportRequest*);

// An imported memo names a local asset that no binding supplied.
struct MissingAssetWarning {
  std::string memo_id;
  std::string reference;
  bool operator==(const MissingAssetWarning&) const = default;
};
const core::json::RecordSpec& describe(const MissingAssetWarning*);

// Tagged by `kind`.
using ImportWarning = std::variant<MissingAssetWarning>;
const core::json::TaggedSpec& describe(const ImportWarning*);

// The members of a write's result, with the created memos in place of one memo and import warnings.
struct DocumentImportResult {
  std::string operation_id;
  std::string status;
  std::vector<MutationMemo> memos;
  std::vector<std::string> affected_ids;
  std::vector<ResourceVersion> resources;
  std::vector<ImportWarning> warnings;
  bool operator==(const DocumentImportResult&) const = default;
};
const core::json::RecordSpec& describe(const DocumentImportResult*);

}  // namespace quillet::application_api_types
