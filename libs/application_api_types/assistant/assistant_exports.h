// The requests that list, read and release the export files one assistant reply owns, each naming the reply by
// its chat and message. The handlers check the reply and hand the call on to the reply's export owner; the
// results are the exports domain's (exports/export_jobs.h). Every request is closed.
#pragma once

#include <optional>
#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// assistant.exports; no limit leaves the page size to the exports listing.
struct AssistantExportsRequest {
  std::string chat_id;
  std::string message_id;
  std::optional<std::string> cursor;
  std::optional<core::json::Size> limit;
  bool operator==(const AssistantExportsRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantExportsRequest*);

// assistant.export_get: a range of one listed export at its revision; no length reads the reader's largest range.
struct AssistantExportReadRequest {
  std::string chat_id;
  std::string message_id;
  std::string export_id;
  std::string expected_revision;
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;
  bool operator==(const AssistantExportReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantExportReadRequest*);

// assistant.export_release; a release takes no revision.
struct AssistantExportReleaseRequest {
  std::string chat_id;
  std::string message_id;
  std::string export_id;
  bool operator==(const AssistantExportReleaseRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantExportReleaseRequest*);

}  // namespace quillet::application_api_types
