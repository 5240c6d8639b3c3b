// Reading a field or a page of a result the system kept: the retained result of one of the caller's earlier
// operations, or the completed result of an analysis job. A JSON pointer selects a value; offsets and lengths
// count UTF-8 bytes of its text (a JSON string) or of its compact JSON (any other value).
#pragma once

#include <optional>
#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// The serving operation checks the pointer, the revision and the range; the request only carries them.
struct OperationResultReadRequest {
  std::string operation_id;
  std::string pointer;  // RFC 6901; empty selects the whole result
  std::optional<std::string> expected_revision;
  core::json::Size offset;
  std::optional<core::json::Size> length;  // none: the serving operation's default
  bool operator==(const OperationResultReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const OperationResultReadRequest*);

struct JobResultReadRequest {
  std::string job_id;
  std::string pointer;
  std::optional<std::string> expected_revision;
  core::json::Size offset;
  std::optional<core::json::Size> length;
  bool operator==(const JobResultReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const JobResultReadRequest*);

// How the selected value is represented: its text, or its compact JSON.
enum class OperationResultFormat { Text, Json };
const core::json::UnitEnumSpec& describe(const OperationResultFormat*);

// One page of a retained operation result; pass `result_revision` as the next request's expected revision.
struct OperationResultRead {
  std::string operation_id;
  std::string result_revision;
  std::string pointer;
  OperationResultFormat format = OperationResultFormat::Text;
  std::string text;
  core::json::Size offset;
  core::json::Size byte_count;
  std::string content_digest;
  std::optional<core::json::Size> next_offset;
  bool complete = false;
  bool operator==(const OperationResultRead&) const = default;
};
const core::json::RecordSpec& describe(const OperationResultRead*);

// One page of a completed job result.
struct JobResultRead {
  std::string job_id;
  std::string result_revision;
  std::string pointer;
  OperationResultFormat format = OperationResultFormat::Text;
  std::string text;
  core::json::Size offset;
  core::json::Size byte_count;
  std::string content_digest;
  std::optional<core::json::Size> next_offset;
  bool complete = false;
  bool operator==(const JobResultRead&) const = default;
};
const core::json::RecordSpec& describe(const JobResultRead*);

}  // namespace quillet::application_api_types
