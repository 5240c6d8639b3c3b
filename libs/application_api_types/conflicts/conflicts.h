// Requests and results of the conflict review operations.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// The part of a variant that `conflicts.read` returns: the document body or its metadata.
enum class ConflictContentPart { Markdown, Metadata };
const core::json::UnitEnumSpec& describe(const ConflictContentPart*);

struct ConflictGetRequest {
  std::string conflict_id;
  std::optional<std::string> expected_revision;
  bool operator==(const ConflictGetRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictGetRequest*);

struct ConflictReadRequest {
  std::string conflict_id;
  std::string expected_revision;
  std::string variant_id;
  ConflictContentPart part = ConflictContentPart::Markdown;
  std::optional<core::json::Size> offset;
  std::optional<core::json::Size> length;
  bool operator==(const ConflictReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictReadRequest*);

// One version of the reviewed document.
struct ConflictVariant {
  std::string variant_id;
  std::string label;
  bool operator==(const ConflictVariant&) const = default;
};
const core::json::RecordSpec& describe(const ConflictVariant*);

// The review of one conflict: its identity, the revision a decision must name, and the versions in order.
struct ConflictSnapshot {
  std::string conflict_id;
  std::string revision;
  std::vector<ConflictVariant> variants;
  bool operator==(const ConflictSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ConflictSnapshot*);

}  // namespace quillet::application_api_types
