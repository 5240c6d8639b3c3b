// Byte-scanning helpers shared by the readers of annotation markup (internal to the memos module).
#pragma once

#include <cstddef>
#include <string_view>

#include "core/text.h"

namespace quillet::memos::selection_scan {

// The length of the Unicode white-space character at `pos`, or 0 when there is none there.
inline std::size_t white_space_at(std::string_view text, std::size_t pos) {
  auto c = core::decode_char(text, pos);
  return (c && core::is_unicode_white_space(c->value)) ? c->length : 0;
}

// The length of the character at `pos` (1 for a byte that starts no well-formed character).
inline std::size_t char_length_at(std::string_view text, std::size_t pos) {
  auto c = core::decode_char(text, pos);
  return c ? c->length : 1;
}

inline bool is_id_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace quillet::memos::selection_scan
