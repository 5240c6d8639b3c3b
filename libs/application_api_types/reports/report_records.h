// Agent reports as the reports operations page, read and change them: the list filters and page, one report,
// its retained result or error and its messages read in UTF-8 byte ranges, and the mark-viewed and delete
// results. The report record itself and its status are shared with other domains (shared_records.h). The reading
// operations cut ranges and bound page sizes; these types fix shape only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/shared/shared_records.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Which retained text of a report reports.read reads.
enum class ReportContent { Result, Error };
const core::json::UnitEnumSpec& describe(const ReportContent*);

// reports.list: live reports in creation order, filtered. Closed.
struct ReportPageRequest {
  std::optional<std::string> memo_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> query;
  std::optional<ReportStatus> status;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const ReportPageRequest&) const = default;
};
const core::json::RecordSpec& describe(const ReportPageRequest*);

// Open.
struct ReportPage {
  std::vector<ReportSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const ReportPage&) const = default;
};
const core::json::RecordSpec& describe(const ReportPage*);

// reports.get. Closed.
struct ReportRequest {
  std::string report_id;
  bool operator==(const ReportRequest&) const = default;
};
const core::json::RecordSpec& describe(const ReportRequest*);

// reports.read: a range of the result or the error; no length asks for a bounded prefix. Closed.
struct ReportTextRequest {
  std::string report_id;
  std::string expected_revision;
  ReportContent content = ReportContent::Result;
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;
  bool operator==(const ReportTextRequest&) const = default;
};
const core::json::RecordSpec& describe(const ReportTextRequest*);

// reports.messages. Closed.
struct ReportMessagesRequest {
  std::string report_id;
  std::string expected_revision;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const ReportMessagesRequest&) const = default;
};
const core::json::RecordSpec& describe(const ReportMessagesRequest*);

// reports.message_read: the report id and the message index alone select the message. Closed.
struct ReportMessageTextRequest {
  std::string report_id;
  std::string expected_revision;
  core::json::Size message_index;
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;
  bool operator==(const ReportMessageTextRequest&) const = default;
};
const core::json::RecordSpec& describe(const ReportMessageTextRequest*);

// reports.mark_viewed, reports.delete and agents.cancel. Closed.
struct ReportMutationRequest {
  std::string report_id;
  std::string expected_revision;
  std::string idempotency_key;
  bool operator==(const ReportMutationRequest&) const = default;
};
const core::json::RecordSpec& describe(const ReportMutationRequest*);

// Open.
struct ReportMutationResult {
  std::string operation_id;
  std::string status;
  ReportSnapshot report;
  std::vector<std::string> affected_ids;
  bool operator==(const ReportMutationResult&) const = default;
};
const core::json::RecordSpec& describe(const ReportMutationResult*);

// Open.
struct ReportDeletionResult {
  std::string operation_id;
  std::string status;
  std::string report_id;
  core::json::Size removed_notification_count;
  std::vector<std::string> affected_ids;
  bool operator==(const ReportDeletionResult&) const = default;
};
const core::json::RecordSpec& describe(const ReportDeletionResult*);

// One range of a report's result, error or message: exactly one of `message_index` (a message read) and
// `content` (a result or error read) is given. Offsets and sizes count UTF-8 bytes. Open; every key written.
struct ReportText {
  std::string report_id;
  std::string revision;
  std::optional<core::json::Size> message_index;
  std::optional<ReportContent> content;
  std::string text;
  core::json::Size total_bytes;
  core::json::Size offset;
  core::json::Size length;
  bool truncated = false;
  std::optional<core::json::Size> next_offset;
  bool operator==(const ReportText&) const = default;
};
const core::json::RecordSpec& describe(const ReportText*);

// One message of a report's conversation. Open.
struct ReportMessage {
  core::json::Size message_index;
  std::string role;
  std::string excerpt;
  core::json::Size total_bytes;
  bool truncated = false;
  bool operator==(const ReportMessage&) const = default;
};
const core::json::RecordSpec& describe(const ReportMessage*);

// Open.
struct ReportMessages {
  std::string report_id;
  std::string revision;
  std::vector<ReportMessage> items;
  std::optional<std::string> next_cursor;
  bool operator==(const ReportMessages&) const = default;
};
const core::json::RecordSpec& describe(const ReportMessages*);

}  // namespace quillet::application_api_types
