#include "agent_task/interp/operation_mentions.h"

#include <unicode/uchar.h>

#include "application_api_types/catalogue.h"
#include "core/text.h"

namespace quillet::agent_task::interp {

namespace api = application_api_types;

OperationIndex::OperationIndex(std::span<const api::OperationDescriptor> sorted_by_id) : sorted_(sorted_by_id) {
  for (const api::OperationDescriptor& d : sorted_) by_tool_name_.emplace(d.tool_name, &d);
}

const OperationIndex& OperationIndex::process() {
  static const OperationIndex index(api::operation_catalogue());
  return index;
}

const api::OperationDescriptor* OperationIndex::by_tool_name(std::string_view tool_name) const {
  auto it = by_tool_name_.find(tool_name);
  return it == by_tool_name_.end() ? nullptr : it->second;
}

const api::OperationDescriptor* OperationIndex::by_id(std::string_view id) const {
  return api::search_sorted_descriptors(sorted_, id);
}

namespace {

// Letters and digits in the Unicode sense (the Alphabetic property, or a numeric general category), "_" and ".".
bool belongs_to_piece(char32_t c) {
  if (c == U'_' || c == U'.') return true;
  const auto code = static_cast<UChar32>(c);
  return u_hasBinaryProperty(code, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(code) & U_GC_N_MASK) != 0;
}

}  // namespace

OperationMentions::OperationMentions(std::string_view text, const OperationIndex& index) : text_(text), index_(index) {}

std::optional<std::string_view> OperationMentions::next_mentioned_operation() {
  while (!finished_) {
    const std::size_t start = position_;
    std::size_t end = start;
    std::size_t separator = 0;
    while (end < text_.size()) {
      // A byte that starts no well-formed character separates, like any other character outside the pieces.
      const auto decoded = core::decode_char(text_, end);
      const std::size_t length = decoded ? decoded->length : 1;
      if (decoded && belongs_to_piece(decoded->value)) {
        end += length;
        continue;
      }
      separator = length;
      break;
    }
    if (end == text_.size())
      finished_ = true;
    else
      position_ = end + separator;
    std::string_view piece = text_.substr(start, end - start);
    while (!piece.empty() && piece.front() == '.') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == '.') piece.remove_suffix(1);
    if (piece.empty()) continue;
    const api::OperationDescriptor* found = index_.by_tool_name(piece);
    if (found == nullptr) found = index_.by_id(piece);
    if (found != nullptr) return std::string_view(found->tool_name);
  }
  return std::nullopt;
}

}  // namespace quillet::agent_task::interp
