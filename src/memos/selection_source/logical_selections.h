// Logical selections of a text layer and the discussion comments they carry.
//
// All spans of one id in a text layer form one logical selection, and they must agree on its comment: none, a
// legacy comment (the data-comment value) or a discussion (the data-comments value, a JSON array of messages).
// A discussion is compared and reported in its canonical serialisation: compact JSON, each message's keys in
// the order id, text, author, the author left out when there is none.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::memos {

enum class CommentAuthor { me, ai };
const core::json::UnitEnumSpec& describe(const CommentAuthor*);

// One message of a discussion.
struct CommentMessage {
  std::string id;    // not empty, no control character, unique within the discussion
  std::string text;  // not blank; stored untrimmed
  std::optional<CommentAuthor> author;
  friend bool operator==(const CommentMessage&, const CommentMessage&) = default;
};
const core::json::RecordSpec& describe(const CommentMessage*);

// Selection id -> its comment value (none, a legacy comment, or a discussion's canonical serialisation).
using LogicalSelections = std::map<std::string, std::optional<std::string>>;

// Groups the spans of `text` by id. Fails with an attribute parser's error, "An annotation cannot contain both
// legacy and discussion comments", "Logical selection has conflicting comments across blocks", or an error of
// parse_discussion_messages.
core::Result<LogicalSelections> collect_logical_selections(std::string_view text);

// Reads the decoded value of a data-comments attribute. Fails with the JSON reader's message (wrong type,
// missing or unknown or repeated key, unknown author), "Discussion message identities must be nonempty and
// unique", or "Discussion messages must be nonempty".
core::Result<std::vector<CommentMessage>> parse_discussion_messages(std::string_view value);

// The canonical serialisation of a discussion.
std::string write_discussion_messages(const std::vector<CommentMessage>& messages);

}  // namespace quillet::memos
