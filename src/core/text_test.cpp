#include "core/text.h"

#include <cstdint>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace quillet::core {
namespace {

// "a", "é" (2 bytes), "€" (3 bytes), "😀" (4 bytes): boundaries at 0, 1, 3, 6 and 10.
constexpr std::string_view kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

TEST(Text, CharBoundaries) {
  const bool expected[] = {true, true, false, true, false, false, true, false, false, false, true};
  for (std::size_t pos = 0; pos <= kMixed.size(); ++pos) {
    EXPECT_EQ(is_char_boundary(kMixed, pos), expected[pos]) << "pos " << pos;
  }
  EXPECT_FALSE(is_char_boundary(kMixed, kMixed.size() + 1));
  EXPECT_TRUE(is_char_boundary("", 0));

  const std::size_t floors[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
  for (std::size_t pos = 0; pos <= kMixed.size() + 1; ++pos) {
    EXPECT_EQ(floor_char_boundary(kMixed, pos), floors[pos]) << "pos " << pos;
  }
}

TEST(Text, CutAndCountByCharacters) {
  EXPECT_EQ(char_count(kMixed), 4u);
  EXPECT_EQ(char_count(""), 0u);
  const std::string_view cuts[] = {"", "a", "a\xC3\xA9", "a\xC3\xA9\xE2\x82\xAC", kMixed, kMixed};
  for (std::size_t n = 0; n < std::size(cuts); ++n) {
    EXPECT_EQ(cut_chars(kMixed, n), cuts[n]) << "n " << n;
  }
}

TEST(Text, UnicodeWhiteSpaceSet) {
  const char32_t white[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005,
                            0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : white) EXPECT_TRUE(is_unicode_white_space(c)) << std::hex << static_cast<unsigned>(c);
  // Neighbours of the set and look-alikes that are not White_Space (zero-width space, BOM, NUL).
  const char32_t other[] = {0x00, 0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x9F, 0xA1, 0x180E,
                            0x1FFF, 0x200B, 0x2027, 0x202A, 0x2060, 0x2FFF, 0x3001, 0xFEFF};
  for (char32_t c : other) EXPECT_FALSE(is_unicode_white_space(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(Text, TrimAndBlank) {
  struct Case {
    std::string_view text, start, end, both;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"  ", "", "", ""},
      {"\t a b \n", "a b \n", "\t a b", "a b"},
      // U+3000 before, U+00A0 + U+2029 after; the inner U+2003 stays.
      {"\xE3\x80\x80x\xE2\x80\x83y\xC2\xA0\xE2\x80\xA9", "x\xE2\x80\x83y\xC2\xA0\xE2\x80\xA9",
       "\xE3\x80\x80x\xE2\x80\x83y", "x\xE2\x80\x83y"},
      // A zero-width space is not white space, so nothing is trimmed.
      {"\xE2\x80\x8B", "\xE2\x80\x8B", "\xE2\x80\x8B", "\xE2\x80\x8B"},
      // A multi-byte character whose last byte equals a white-space byte value must not be cut.
      {"\xC4\xA0", "\xC4\xA0", "\xC4\xA0", "\xC4\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(trim_start(c.text), c.start);
    EXPECT_EQ(trim_end(c.text), c.end);
    EXPECT_EQ(trim(c.text), c.both);
    EXPECT_EQ(is_blank(c.text), c.both.empty());
  }
}

TEST(Text, ValidationAndDecoding) {
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {kMixed, true},
      {"\x7F", true},
      {"\xC2\x80", true},               // U+0080, smallest 2-byte
      {"\xEF\xBF\xBF", true},           // U+FFFF
      {"\xF4\x8F\xBF\xBF", true},       // U+10FFFF
      {"\x80", false},                  // lone continuation byte
      {"\xC0\xAF", false},              // overlong "/"
      {"\xE0\x9F\xBF", false},          // overlong 3-byte
      {"\xF0\x8F\xBF\xBF", false},      // overlong 4-byte
      {"\xED\xA0\x80", false},          // surrogate U+D800
      {"\xF4\x90\x80\x80", false},      // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE2\x82", false},              // cut sequence
      {"\xE2\x28\xAC", false},          // missing continuation
      {"a\xFF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
  }
  // Each case again at every offset inside longer ASCII text, which is read in eight-byte steps.
  for (const Case& c : cases) {
    for (std::size_t before = 0; before <= 17; ++before) {
      const std::string text = std::string(before, 'a') + std::string(c.bytes) + std::string(19 - before, 'b');
      SCOPED_TRACE(::testing::PrintToString(text));
      EXPECT_EQ(is_valid_utf8(text), c.valid);
    }
  }

  const char32_t values[] = {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'};
  const std::size_t lengths[] = {1, 2, 3, 4};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    auto c = decode_char(kMixed, pos);
    ASSERT_TRUE(c.has_value()) << "char " << i;
    EXPECT_EQ(c->value, values[i]);
    EXPECT_EQ(c->length, lengths[i]);
    pos += c->length;
  }
  EXPECT_FALSE(decode_char(kMixed, pos).has_value());
  EXPECT_FALSE(decode_char(kMixed, 2).has_value());  // inside "é"
}

TEST(Text, AsciiCaseLeavesEverythingButAToZ) {
  // "@" and "[" lie just outside A-Z; "É" (two bytes) is not ASCII and keeps its case.
  EXPECT_EQ(ascii_lowercase("AZ@[az`{\xC3\x89x"), "az@[az`{\xC3\x89x");
  EXPECT_TRUE(equals_ignore_ascii_case("Text/HTML", "text/html"));
  EXPECT_TRUE(equals_ignore_ascii_case("", ""));
  EXPECT_FALSE(equals_ignore_ascii_case("@", "`"));  // 0x40 and 0x60 differ by the case bit but are not letters
  EXPECT_FALSE(equals_ignore_ascii_case("\xC3\x89", "\xC3\xA9"));
  EXPECT_FALSE(equals_ignore_ascii_case("abc", "ab"));
}

TEST(Text, LossyTextReplacesEachByteOutsideAWellFormedSequence) {
  EXPECT_EQ(utf8_lossy(kMixed), kMixed);
  EXPECT_EQ(utf8_lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  // A cut three-byte sequence: each of its two bytes becomes one replacement character.
  EXPECT_EQ(utf8_lossy("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80x"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx");  // a surrogate
}

TEST(Text, ReplaceAllGoesLeftToRightWithoutRescanningReplacements) {
  struct Case {
    std::string text, needle, replacement, result;
  } cases[] = {
      {"Control+Shift+K", "+", " ", "Control Shift K"},
      {"aaa", "aa", "b", "ba"},       // non-overlapping, from the left
      {"ab", "a", "aa", "aab"},       // the replacement is not searched again
      {"none here", "x", "y", "none here"},
      {"xx", "x", "", ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.text);
    replace_all(c.text, c.needle, c.replacement);
    EXPECT_EQ(c.text, c.result);
  }
}

TEST(Text, ConcatJoinsThePartsInOrder) {
  EXPECT_EQ(concat({}), "");
  EXPECT_EQ(concat({"a", "", std::string(40, 'b'), "\0c"}), "a" + std::string(40, 'b') + "\0c");
}

TEST(Text, EncodingAtEachLengthBoundaryDecodesBack) {
  const char32_t values[] = {0x0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
  const std::size_t lengths[] = {1, 1, 2, 2, 3, 3, 3, 3, 4, 4};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(static_cast<std::uint32_t>(values[i]));
    std::string out = "x";
    append_utf8(out, values[i]);
    ASSERT_EQ(out.size(), 1 + lengths[i]);
    auto c = decode_char(out, 1);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->value, values[i]);
    EXPECT_EQ(c->length, lengths[i]);
  }
  std::string euro;
  append_utf8(euro, U'\u20AC');
  EXPECT_EQ(euro, "\xE2\x82\xAC");
}

}  // namespace
}  // namespace quillet::core
