// The small types from which selection and comment requests and records are built: the text a request
// addresses, the source spans and link ends of a stored selection, the link end a request wants to create, and
// the messages of a selection's discussion.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// A quote that must occur exactly once in the addressed text. Uniqueness and emptiness are the resolver's.
struct ExactSelectionTarget {
  std::string quote;
  bool operator==(const ExactSelectionTarget&) const = default;
};
const core::json::RecordSpec& describe(const ExactSelectionTarget*);

// UTF-8 byte offsets into the addressed text. Their order is the resolver's to check.
struct RangeSelectionTarget {
  core::json::Size start;
  core::json::Size end;
  bool operator==(const RangeSelectionTarget&) const = default;
};
const core::json::RecordSpec& describe(const RangeSelectionTarget*);

// Tagged by `kind`: "exact" or "range".
using SelectionTarget = std::variant<ExactSelectionTarget, RangeSelectionTarget>;
const core::json::TaggedSpec& describe(const SelectionTarget*);

// One stretch of source text a stored selection covers, in UTF-8 bytes. Open.
struct SourceSpan {
  core::json::Size start;
  core::json::Size end;
  bool operator==(const SourceSpan&) const = default;
};
const core::json::RecordSpec& describe(const SourceSpan*);

// The other end of an existing selection link, with its owner memo's revision. Open.
struct SelectionLinkTarget {
  std::string memo_id;
  std::string selection_id;
  std::string revision;
  bool operator==(const SelectionLinkTarget&) const = default;
};
const core::json::RecordSpec& describe(const SelectionLinkTarget*);

// The other end of a link a request wants to create, with the owner revision the caller observed. Closed.
struct SelectionLinkPrecondition {
  std::string memo_id;
  std::string selection_id;
  std::string expected_revision;
  bool operator==(const SelectionLinkPrecondition&) const = default;
};
const core::json::RecordSpec& describe(const SelectionLinkPrecondition*);

// Who wrote a message; assigned by the caller's context, never taken from a request.
enum class CommentAuthor { Me, Ai };
const core::json::UnitEnumSpec& describe(const CommentAuthor*);

// One message of a selection's discussion. Closed; `author` is written only when known.
struct CommentMessage {
  std::string id;
  std::string text;
  std::optional<CommentAuthor> author;
  bool operator==(const CommentMessage&) const = default;
};
const core::json::RecordSpec& describe(const CommentMessage*);

}  // namespace quillet::application_api_types
