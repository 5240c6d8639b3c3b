// Inline references in texts: "[[memo:ID]]", "[[agent:ID]]" and "[[reminder:ID@YYYY-MM-DD]]", each optionally
// with a "|label" before the closing brackets that readers skip. Ids are written with every byte other than an
// ASCII letter, digit, "-", ".", "_" or "~" as "%" and two upper-case hexadecimal digits.
//
// Decoded ids are opaque text that may hold "/", "..", quotes or "%": callers use them only as exact keys or bound
// query parameters, never to build a path or a query text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/json/codec.h"

namespace quillet::application_api_types {

struct MemoReferenceTarget {
  std::string memo_id;
  bool operator==(const MemoReferenceTarget&) const = default;
};
struct AgentReferenceTarget {
  std::string report_id;
  bool operator==(const AgentReferenceTarget&) const = default;
};
struct ReminderReferenceTarget {
  std::string plan_id;
  std::string instance_date;  // YYYY-MM-DD
  bool operator==(const ReminderReferenceTarget&) const = default;
};
const core::json::RecordSpec& describe(const MemoReferenceTarget*);
const core::json::RecordSpec& describe(const AgentReferenceTarget*);
const core::json::RecordSpec& describe(const ReminderReferenceTarget*);

// What an inline reference points to, tagged by `kind`: "memo", "agent" or "reminder". Closed.
using ReferenceTarget = std::variant<MemoReferenceTarget, AgentReferenceTarget, ReminderReferenceTarget>;
const core::json::TaggedSpec& describe(const ReferenceTarget*);

// The token of a target, without a label. The instance date is written unchanged.
std::string format_reference_token(const ReferenceTarget& target);

// The target of a text that is exactly one token (brackets included), or none. The reminder date must have the
// form YYYY-MM-DD (digits, no calendar check).
std::optional<ReferenceTarget> parse_reference_token(std::string_view text);

std::string encode_reference_id(std::string_view id);

// The id an encoded id stands for, or none: a stray or cut escape, bytes that are not UTF-8, an empty id or one
// holding a control character (U+0000 to U+001F, U+007F to U+009F).
std::optional<std::string> decode_reference_id(std::string_view encoded);

}  // namespace quillet::application_api_types
