// What the write operations report: the memo after the write, the resources it touched with their new
// revisions, the findings that did not stop it, and the compact evidence of the transaction that first committed
// an exact edit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Evidence of the transaction that first committed an exact edit. It holds no document text, and returned
// again from a stored receipt it still describes that transaction, never a later revision of the memo.
struct ExactEditCommitProof {
  std::uint32_t version = 0;
  TextLayer text_layer = TextLayer::Source;
  std::string before_revision;
  std::string after_revision;
  std::string before_content_digest;
  std::string after_content_digest;
  core::json::Size before_byte_count;
  core::json::Size after_byte_count;
  bool operator==(const ExactEditCommitProof&) const = default;
};
const core::json::RecordSpec& describe(const ExactEditCommitProof*);

// The destination folder with this id was missing.
struct DestinationMissingWarning {
  std::string folder_id;
  bool operator==(const DestinationMissingWarning&) const = default;
};
const core::json::RecordSpec& describe(const DestinationMissingWarning*);

// A finding that did not stop a write, tagged by `code`.
using MutationWarning = std::variant<DestinationMissingWarning>;
const core::json::TaggedSpec& describe(const MutationWarning*);

// One resource a write touched, with the revision it has after the write.
struct ResourceVersion {
  std::string resource_id;
  std::string revision;
  std::string kind;
  bool operator==(const ResourceVersion&) const = default;
};
const core::json::RecordSpec& describe(const ResourceVersion*);

// The memo after a write, in compact form. Open: a full snapshot reads as one, its other members skipped.
struct MutationMemo {
  std::string memo_id;
  std::string revision;
  std::string title;
  std::string source;
  Lifecycle lifecycle = Lifecycle::Saved;
  std::optional<std::string> expires_at;
  ObjectCapabilities capabilities;
  bool operator==(const MutationMemo&) const = default;
};
const core::json::RecordSpec& describe(const MutationMemo*);

// The common result of memo writes. Open: readers admit members it does not declare.
struct MutationResult {
  std::string operation_id;
  std::vector<std::string> affected_ids;
  std::optional<MutationMemo> memo;
  std::string status;
  std::vector<MutationWarning> warnings;
  std::vector<ResourceVersion> resources;
  bool operator==(const MutationResult&) const = default;
};
const core::json::RecordSpec& describe(const MutationResult*);

}  // namespace quillet::application_api_types
