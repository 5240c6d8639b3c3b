// Inline references as the API lists them: where one was found, which way a memo's references are listed, and
// one occurrence with its place in the owner's text.
#pragma once

#include <string>
#include <variant>

#include "application_api_types/shared/reference_tokens.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct MemoReferenceOwner {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  bool operator==(const MemoReferenceOwner&) const = default;
};
// An agent report and the memo it belongs to.
struct AgentReferenceOwner {
  std::string report_id;
  std::string memo_id;
  bool operator==(const AgentReferenceOwner&) const = default;
};
const core::json::RecordSpec& describe(const MemoReferenceOwner*);
const core::json::RecordSpec& describe(const AgentReferenceOwner*);

// The text a reference stands in, tagged by `kind`: "memo" (a text layer of a memo) or "agent". Open.
using ReferenceOwner = std::variant<MemoReferenceOwner, AgentReferenceOwner>;
const core::json::TaggedSpec& describe(const ReferenceOwner*);

// References made in a memo's own text, or made to it from other memos and reports.
enum class ReferenceDirection { Outgoing, Incoming };
const core::json::UnitEnumSpec& describe(const ReferenceDirection*);

// One reference exactly as written, with its UTF-8 byte range in the owner's text at `revision`. Open.
struct ReferenceOccurrence {
  ReferenceOwner owner;
  std::string revision;
  std::string reference;
  ReferenceTarget target;
  core::json::Size offset = 0;
  core::json::Size length = 0;
  bool operator==(const ReferenceOccurrence&) const = default;
};
const core::json::RecordSpec& describe(const ReferenceOccurrence*);

}  // namespace quillet::application_api_types
