#include "memos/selection_source/logical_selections.h"

#include <set>

#include "core/json/codec_io.h"
#include "core/text.h"
#include "memo_files/annotation_spans.h"
#include "memos/selection_source/annotation_markup.h"

namespace quillet::memos {

namespace json = core::json;

const json::UnitEnumSpec& describe(const CommentAuthor*) {
  static const auto spec = json::unit_enum<CommentAuthor>("CommentAuthor", {"me", "ai"});
  return spec;
}

const json::RecordSpec& describe(const CommentMessage*) {
  static const auto spec = json::record<CommentMessage>("CommentMessage", json::closed)
                               .field<&CommentMessage::id>("id")
                               .field<&CommentMessage::text>("text")
                               .field<&CommentMessage::author>("author", json::omit_none)
                               .build();
  return spec;
}

namespace {

// U+0000-U+001F and U+007F-U+009F.
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = core::decode_char(text, i);
    if (!c) {
      ++i;
      continue;
    }
    if (c->value <= 0x1F || (c->value >= 0x7F && c->value <= 0x9F)) return true;
    i += c->length;
  }
  return false;
}

}  // namespace

core::Result<std::vector<CommentMessage>> parse_discussion_messages(std::string_view value) {
  auto messages = json::decode_text<std::vector<CommentMessage>>(value);
  if (!messages) return core::fail(std::move(messages.error().message));
  std::set<std::string_view> ids;
  for (const CommentMessage& message : *messages) {
    if (message.id.empty() || has_control_character(message.id) || !ids.insert(message.id).second)
      return core::fail("Discussion message identities must be nonempty and unique");
    if (core::is_blank(message.text)) return core::fail("Discussion messages must be nonempty");
  }
  return std::move(*messages);
}

std::string write_discussion_messages(const std::vector<CommentMessage>& messages) {
  return json::to_text(messages);
}

core::Result<LogicalSelections> collect_logical_selections(std::string_view text) {
  LogicalSelections selections;
  for (const auto& span : memo_files::parse_annotation_spans(text)) {
    auto attributes = QUILLET_TRY(parse_annotation_attributes(span.attributes));
    const AnnotationAttribute* legacy = nullptr;
    const AnnotationAttribute* discussion = nullptr;
    for (const auto& attribute : attributes) {
      if (attribute.name == "data-comment") legacy = &attribute;
      if (attribute.name == "data-comments") discussion = &attribute;
    }
    if (legacy && discussion) return core::fail("An annotation cannot contain both legacy and discussion comments");

    std::optional<std::string> comment;
    if (discussion) {
      auto messages = QUILLET_TRY(parse_discussion_messages(discussion->value));
      if (!messages.empty()) comment = write_discussion_messages(messages);
    } else if (legacy && !legacy->value.empty()) {
      comment = legacy->value;
    }

    auto [entry, inserted] = selections.try_emplace(std::string(span.id), comment);
    if (!inserted && entry->second != comment)
      return core::fail("Logical selection has conflicting comments across blocks");
  }
  return selections;
}

}  // namespace quillet::memos
