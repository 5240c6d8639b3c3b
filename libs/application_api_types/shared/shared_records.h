// Records and enumerations that the requests and results of many application API domains share: the captured
// task input of a job with its ranged read, and the agent report as lists and references show it. The memo guard
// and the editor target and delivery status of editor writes come with their own domains' records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "application_api_types/editor/editor_target.h"
#include "application_api_types/selections/memo_precondition.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The immutable text a job was started with, and where it came from: the source fields are none for text given
// explicitly; derived text names the memo revision and plan revision it was captured from. Closed.
struct JobInputSnapshot {
  std::string job_id;
  std::string report_id;
  std::string revision;
  std::optional<std::string> source_memo_id;
  std::optional<std::string> source_revision;
  std::optional<std::string> source_plan_id;
  std::optional<std::string> source_plan_revision;
  std::uint64_t byte_count = 0;  // of the whole text
  std::string sha256;            // of the whole text
  bool operator==(const JobInputSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const JobInputSnapshot*);

// A range of a job's captured text, in UTF-8 bytes; no length reads the operation's default range. Closed.
struct JobInputReadRequest {
  std::string job_id;
  std::string expected_revision;
  std::uint64_t offset = 0;
  std::optional<core::json::Size> length;
  bool operator==(const JobInputReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const JobInputReadRequest*);

// One range of a job's captured text. `next_offset` is none at the end of the input; `complete` only when this
// response holds the whole input. Closed.
struct JobInputReadResult {
  JobInputSnapshot input;
  std::uint64_t offset = 0;
  std::string text;
  std::string chunk_sha256;
  std::optional<std::uint64_t> next_offset;
  bool complete = false;
  bool operator==(const JobInputReadResult&) const = default;
};
const core::json::RecordSpec& describe(const JobInputReadResult*);

enum class ReportStatus { Active, Completed, Failed };
const core::json::UnitEnumSpec& describe(const ReportStatus*);

// An agent report as a list or a reference shows it. Open: readers admit members it does not declare.
struct ReportSnapshot {
  std::string report_id;
  std::string revision;
  ReportStatus status = ReportStatus::Active;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> memo_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> instance_date;
  bool is_viewed = false;
  bool is_deferred = false;
  std::optional<std::string> request_excerpt;
  std::optional<core::json::Size> request_total_bytes;
  bool request_truncated = false;
  std::optional<std::string> error_excerpt;
  std::optional<core::json::Size> error_total_bytes;
  bool error_truncated = false;
  core::json::Size body_total_bytes;
  core::json::Size message_count;
  bool operator==(const ReportSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ReportSnapshot*);

}  // namespace quillet::application_api_types

namespace quillet::application_api_types {

// What a report snapshot shows of one of the report's texts (its request or its error): the first at most
// `kReportExcerptBytes` bytes cut back to a whole UTF-8 character, the whole length in bytes, and whether the
// text is longer than the excerpt bound. A report without the text shows none, none and false.
inline constexpr std::size_t kReportExcerptBytes = 256;
struct ReportTextExcerpt {
  std::optional<std::string> excerpt;
  std::optional<core::json::Size> total_bytes;
  bool truncated = false;
  bool operator==(const ReportTextExcerpt&) const = default;
};
ReportTextExcerpt report_text_excerpt(const std::optional<std::string>& text);

}  // namespace quillet::application_api_types
