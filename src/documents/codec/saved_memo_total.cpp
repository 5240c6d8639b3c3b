#include "documents/codec/saved_memo_total.h"

#include <algorithm>
#include <array>

#include "core/crypto.h"
#include "core/json/write.h"
#include "core/text.h"

namespace quillet::documents {

namespace {

constexpr std::size_t kMaxRecognisedBytes = 256;

constexpr std::array<std::string_view, 7> kPhrasings = {
    "count all saved memos",
    "how many memos are saved",
    "how many saved memos are there",
    "\u043f\u043e\u0441\u0447\u0438\u0442\u0430\u0439 \u0432\u0441\u0435 \u0441\u043e\u0445\u0440\u0430\u043d\u0451"
    "\u043d\u043d\u044b\u0435 \u0437\u0430\u043c\u0435\u0442\u043a\u0438",
    "\u043f\u043e\u0441\u0447\u0438\u0442\u0430\u0439 \u0432\u0441\u0435 \u0441\u043e\u0445\u0440\u0430\u043d\u0435"
    "\u043d\u043d\u044b\u0435 \u0437\u0430\u043c\u0435\u0442\u043a\u0438",
    "\u0441\u043a\u043e\u043b\u044c\u043a\u043e \u0432\u0441\u0435\u0433\u043e \u0441\u043e\u0445\u0440\u0430\u043d"
    "\u0451\u043d\u043d\u044b\u0445 \u0437\u0430\u043c\u0435\u0442\u043e\u043a",
    "\u0441\u043a\u043e\u043b\u044c\u043a\u043e \u0432\u0441\u0435\u0433\u043e \u0441\u043e\u0445\u0440\u0430\u043d"
    "\u0435\u043d\u043d\u044b\u0445 \u0437\u0430\u043c\u0435\u0442\u043e\u043a",
};

// The lower-case form of one character, as far as the comparison with the phrasings can tell: ASCII and
// Cyrillic capitals. The phrasings hold only ASCII letters, spaces and Cyrillic letters, and no other
// character lower-cases to one of those (the Kelvin sign gives "k" and U+0130 gives "i" with a combining dot,
// neither of which a phrasing can match), so the answer is that of the full Unicode mapping.
char32_t lower_for_phrasing(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
  return c;
}

// `text` trimmed of white space and trailing "?" and ".", with inner white space runs as single spaces, in
// lower case.
std::string normalise_request(std::string_view text) {
  text = core::trim(text);
  while (!text.empty() && (text.back() == '?' || text.back() == '.')) text.remove_suffix(1);
  std::string out;
  bool in_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto c = core::decode_char(text, pos);
    if (!c) return {};  // not UTF-8: matches no phrasing
    pos += c->length;
    if (core::is_unicode_white_space(c->value)) {
      in_space = true;
      continue;
    }
    if (in_space && !out.empty()) out.push_back(' ');
    in_space = false;
    core::append_utf8(out, lower_for_phrasing(c->value));
  }
  return out;
}

}  // namespace

std::optional<std::string> saved_memo_total_intent(std::string_view text, std::string_view request_text,
                                                   std::optional<std::string_view> instance) {
  if (instance || text.size() > kMaxRecognisedBytes) return std::nullopt;
  const std::string normalised = normalise_request(text);
  if (std::find(kPhrasings.begin(), kPhrasings.end(), normalised) == kPhrasings.end()) return std::nullopt;
  std::string basis = "[";
  core::json::append_escaped(basis, request_text);
  basis += ",null]";
  return core::sha256_hex(basis);
}

}  // namespace quillet::documents
