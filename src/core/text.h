// UTF-8 text helpers: character boundaries, cuts by characters, Unicode white space, ASCII case, validation,
// decoding and encoding.
//
// Positions and lengths are byte offsets into UTF-8 text. A "character" is one Unicode scalar value. Unless a
// function says it validates, its input is assumed to be valid UTF-8.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::core {

// True when `pos` is 0, the end of `text`, or the position of a byte that is not a UTF-8 continuation byte.
// A position past the end is not a boundary.
bool is_char_boundary(std::string_view text, std::size_t pos);

// The largest character boundary not after `pos`; positions past the end give the end.
std::size_t floor_char_boundary(std::string_view text, std::size_t pos);

// The first `n` characters of `text` (all of it when it has fewer); never splits a character, adds nothing.
std::string_view cut_chars(std::string_view text, std::size_t n);

// The number of characters in `text`.
std::size_t char_count(std::string_view text);

// True for the characters of the Unicode White_Space property: U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool is_unicode_white_space(char32_t c);

// `text` without the Unicode white space at its start, its end, or both ends.
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
std::string_view trim(std::string_view text);

// True when `text` is empty after trimming.
bool is_blank(std::string_view text);

// ASCII character classes of one byte; every byte of a UTF-8 sequence is outside them.
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
constexpr bool is_ascii_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// `c` with the ASCII letters A-Z mapped to a-z; any other byte as it is.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// `text` with A-Z mapped to a-z; every other byte (those of UTF-8 sequences too) as it is.
std::string ascii_lowercase(std::string_view text);
// True when `a` and `b` are equal once A-Z are mapped to a-z.
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);

// Replaces, from left to right, every occurrence of the non-empty `needle` in `text` by `replacement`; the text a
// replacement puts in is not searched again.
void replace_all(std::string& text, std::string_view needle, std::string_view replacement);

// The parts one after the other, in one allocation. Prefer it to chains of `+` that start from a temporary
// std::string: GCC 12's optimiser reports false out-of-bounds writes (-Warray-bounds, -Wrestrict) in those.
std::string concat(std::initializer_list<std::string_view> parts);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF, no cut
// sequence).
bool is_valid_utf8(std::string_view text);

// `bytes` as UTF-8 text: each byte that is not part of a well-formed sequence is replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

struct DecodedChar {
  char32_t value = 0;
  std::size_t length = 0;  // bytes the character takes, 1 to 4
};

// Appends the UTF-8 form of `c` (one to four bytes) to `out`. `c` is assumed to be a Unicode scalar value.
void append_utf8(std::string& out, char32_t c);

// Decodes the character that starts at byte `pos`. Validates: gives nothing when `pos` is at or past the end or
// the bytes there are not one well-formed UTF-8 sequence.
std::optional<DecodedChar> decode_char(std::string_view text, std::size_t pos);

}  // namespace quillet::core
