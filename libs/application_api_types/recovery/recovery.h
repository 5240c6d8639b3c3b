// Records of the retained-draft operations (recovery.list, recovery.get, recovery.read).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The summary of one retained draft of a memo.
struct RetainedDraftSnapshot {
  std::string memo_id;
  std::string recovery_id;
  std::string conflict_id;
  std::string revision;
  std::string baseline_revision;
  TextLayer text_layer = TextLayer::Source;
  std::string title;
  std::string updated_at;
  core::json::Size body_bytes;
  std::string content_digest;  // sha256_hex of the body: 64 lower-case hexadecimal digits
  bool operator==(const RetainedDraftSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const RetainedDraftSnapshot*);

// One page of a listing; `next_cursor` is null on the last page.
struct RecoveryPage {
  std::vector<RetainedDraftSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const RecoveryPage&) const = default;
};
const core::json::RecordSpec& describe(const RecoveryPage*);

// One chunk of a draft's body; `next_offset` is null when the chunk reaches the end of the body.
struct RecoveryText {
  RetainedDraftSnapshot recovery;
  std::string markdown;
  core::json::Size offset;
  std::optional<core::json::Size> next_offset;
  bool operator==(const RecoveryText&) const = default;
};
const core::json::RecordSpec& describe(const RecoveryText*);

struct RecoveryReadRequest {
  std::string memo_id;
  std::string recovery_id;
  std::optional<std::string> expected_revision;
  std::optional<core::json::Size> offset;
  std::optional<core::json::Size> length;
  bool operator==(const RecoveryReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const RecoveryReadRequest*);

}  // namespace quillet::application_api_types
