// Compact receipts about the bytes of a memo's text layer that a write leaves behind: that a full write
// persisted these bytes, or that a write left the layer byte for byte unchanged. Neither holds the text.
#pragma once

#include <cstdint>
#include <string>

#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The bytes a full write persisted, as its original transaction committed them.
struct BodyCommitProof {
  std::uint32_t version = 0;
  TextLayer text_layer = TextLayer::Source;
  std::string revision;
  std::string content_digest;
  std::uint64_t byte_count = 0;
  bool operator==(const BodyCommitProof&) const = default;
};
const core::json::RecordSpec& describe(const BodyCommitProof*);

// Emitted only when the write's own transaction read the layer's complete bytes before and after the change
// and found them identical; `content_digest` and `byte_count` describe those bytes.
struct BodyPreservationProof {
  std::uint32_t version = 0;  // 1
  TextLayer text_layer = TextLayer::Source;
  std::string before_revision;  // the revision the transaction started from
  std::string revision;         // the revision it committed
  std::string content_digest;   // SHA-256, 64 lower-case hexadecimal digits
  core::json::Size byte_count;
  bool operator==(const BodyPreservationProof&) const = default;
};
const core::json::RecordSpec& describe(const BodyPreservationProof*);

}  // namespace quillet::application_api_types
