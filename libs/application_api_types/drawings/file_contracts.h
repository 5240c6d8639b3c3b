// The attachment contracts that the drawing operations take and return: the attachment guard and read request,
// and the attachment and save result records, whose members are the file operations'.
#pragma once

#include <optional>
#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// An attachment and the revision the caller observed. Closed.
struct AttachmentPrecondition {
  std::string attachment_id;
  std::string expected_revision;
  bool operator==(const AttachmentPrecondition&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentPrecondition*);

// A range of an attachment's text in UTF-8 bytes. Closed.
struct AttachmentReadRequest {
  std::string memo_id;
  std::string attachment_id;
  std::string expected_revision;  // the attachment item's revision, not the memo's
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;
  bool operator==(const AttachmentReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentReadRequest*);

// Open records without declared members of their own here.
struct AttachmentSnapshot {
  bool operator==(const AttachmentSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentSnapshot*);
struct DrawingSaveResult {
  bool operator==(const DrawingSaveResult&) const = default;
};
const core::json::RecordSpec& describe(const DrawingSaveResult*);

}  // namespace quillet::application_api_types
