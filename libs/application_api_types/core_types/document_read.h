// Requests and results of the read-only document operations: reading a text layer whole or a page at a time,
// reading a byte range at a stated revision, and validating a candidate body without writing it. Decoding
// checks the shape only; the operations check the memo, the revision and the candidate.
#pragma once

#include <optional>
#include <string>

#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/documents/dialect_report.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One UTF-8 byte range of a layer's body at `expected_revision`.
struct RangeRequest {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  core::json::Size offset;
  core::json::Size length;  // the most body bytes the page may hold
  bool operator==(const RangeRequest&) const = default;
};
const core::json::RecordSpec& describe(const RangeRequest*);

// One page of a layer's persisted body. Offsets count UTF-8 bytes and fall on character boundaries;
// `content_digest` and `byte_count` describe the whole body, the same on every page of one revision.
struct DocumentSnapshot {
  MemoSnapshot memo;
  TextLayer text_layer = TextLayer::Source;
  std::string markdown;
  std::string content_digest;  // SHA-256 of the whole body, 64 lower-case hexadecimal digits
  core::json::Size byte_count;
  bool complete = false;  // the page is the whole body: offset 0 and no next offset
  std::optional<core::json::Size> next_offset;
  core::json::Size offset;
  std::string offset_encoding;  // "utf8_bytes"
  std::string state;            // "persisted": never the editor buffer
  bool operator==(const DocumentSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const DocumentSnapshot*);

struct ValidateRequest {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  Candidate candidate;
  bool operator==(const ValidateRequest&) const = default;
};
const core::json::RecordSpec& describe(const ValidateRequest*);

// The answer of a candidate that passed validation; `dialect` is the renderer's report of the resulting body
// when one whose digest matches is at hand.
struct ValidationResult {
  bool valid = true;
  std::string content_digest;
  core::json::Size byte_count;
  bool changed = false;
  std::optional<DialectReport> dialect;
  bool operator==(const ValidationResult&) const = default;
};
const core::json::RecordSpec& describe(const ValidationResult*);

}  // namespace quillet::application_api_types
