// Export jobs as the exports operations report them: a job's state, the finished artifact it produced, a page of
// jobs, a range read of an artifact and a release, with the requests that name a job, page the caller's jobs and
// read a range. Every record is closed. The exports service fills them and judges cursors, page sizes and ranges;
// these types fix their shape.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

enum class ExportJobState { Pending, Ready, Failed };
const core::json::UnitEnumSpec& describe(const ExportJobState*);

enum class ExportFormat { Markdown, MarkdownBundle, Docx, Pdf, Excalidraw, Image, AttachmentBundle };
const core::json::UnitEnumSpec& describe(const ExportFormat*);

// A finished export artifact, downloaded in ranges under its export id and revision.
struct ExportSnapshot {
  std::string export_id;
  std::string revision;
  ExportFormat format = ExportFormat::Markdown;
  std::string filename;
  std::string mime_type;
  core::json::Size byte_count;
  std::string sha256;
  std::optional<std::string> expires_at;  // none: kept until released or the process ends
  core::json::Size source_count;
  std::string source_set_digest;
  bool operator==(const ExportSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ExportSnapshot*);

// One export job; `export` once it is ready, `error` once it failed.
struct ExportJobSnapshot {
  std::string export_id;
  std::string created_at;
  std::string request_digest;
  core::json::Size source_count;
  std::string source_set_digest;
  ExportJobState state = ExportJobState::Pending;
  std::optional<ExportSnapshot> export_;
  std::optional<core::ApiError> error;
  bool operator==(const ExportJobSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ExportJobSnapshot*);

// One page of export jobs: the result of exports.list and of assistant.exports.
struct ExportJobPage {
  std::vector<ExportJobSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const ExportJobPage&) const = default;
};
const core::json::RecordSpec& describe(const ExportJobPage*);

// Names one export job: exports.status and exports.release.
struct ExportJobRequest {
  std::string export_id;
  bool operator==(const ExportJobRequest&) const = default;
};
const core::json::RecordSpec& describe(const ExportJobRequest*);

struct ExportListRequest {
  std::optional<std::string> cursor;
  std::optional<core::json::Size> limit;
  bool operator==(const ExportListRequest&) const = default;
};
const core::json::RecordSpec& describe(const ExportListRequest*);

// A range of a finished export at its revision; no length takes the service's default chunk.
struct ExportReadRequest {
  std::string export_id;
  std::string expected_revision;
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;
  bool operator==(const ExportReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const ExportReadRequest*);

// One range of an export; `byte_count` counts this range.
struct ExportReadResult {
  ExportSnapshot export_;
  core::json::Size offset;
  core::json::Size byte_count;
  std::string data_base64;
  std::string chunk_sha256;
  bool eof = false;
  bool operator==(const ExportReadResult&) const = default;
};
const core::json::RecordSpec& describe(const ExportReadResult*);

struct ExportReleaseResult {
  bool released = false;
  bool operator==(const ExportReleaseResult&) const = default;
};
const core::json::RecordSpec& describe(const ExportReleaseResult*);

}  // namespace quillet::application_api_types
