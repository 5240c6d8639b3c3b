#include "core/json/text_reader.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet::core::json {

namespace {

// Power of ten of the first significant digit of a well-formed number text (0 for a zero value).
long decimal_exponent(const char* p, const char* end) {
  long exponent = 0;
  const char* e = p;
  while (e < end && *e != 'e' && *e != 'E') ++e;
  if (e < end) {
    const char* q = e + 1;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    for (; q < end && exponent < 100000; ++q) exponent = exponent * 10 + (*q - '0');
    if (negative) exponent = -exponent;
  }
  if (*p == '-') ++p;
  long position = -1;  // power of ten of the current digit, counted from the decimal point
  const char* point = p;
  while (point < e && *point != '.') ++point;
  position = static_cast<long>(point - p) - 1;
  for (const char* q = p; q < e; ++q) {
    if (*q == '.') continue;
    if (*q != '0') return position + exponent;
    --position;
  }
  return 0;
}

}  // namespace

std::string ParseError::text() const {
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

ParseError TextReader::at_index(std::string message, std::size_t index) const {
  std::size_t size = static_cast<std::size_t>(end_ - begin_);
  if (index > size) index = size;
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t k = 0; k < index; ++k) {
    if (begin_[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  }
  return ParseError{std::move(message), line, index - line_start};
}

bool TextReader::fail_here(std::string message) {
  error_ = at_index(std::move(message), static_cast<std::size_t>(p_ - begin_));
  return false;
}

bool TextReader::fail_at_next(std::string message) {
  error_ = at_index(std::move(message), static_cast<std::size_t>(p_ - begin_) + 1);
  return false;
}

bool TextReader::read_literal(std::string_view word) {
  ++p_;  // first letter, already checked by the caller
  for (std::size_t k = 1; k < word.size(); ++k) {
    if (p_ >= end_) return fail_here("EOF while parsing a value");
    if (*p_ != word[k]) return fail_at_next("expected ident");
    ++p_;
  }
  return true;
}

bool TextReader::read_hex4(std::uint32_t& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (p_ >= end_) return fail_here("EOF while parsing a string");
    char c = *p_;
    std::uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else return fail_at_next("invalid escape");
    out = out * 16 + digit;
    ++p_;
  }
  return true;
}

bool TextReader::read_escape(std::string& out) {
  // p_ is just after the backslash.
  if (p_ >= end_) return fail_here("EOF while parsing a string");
  char c = *p_++;
  switch (c) {
    case '"': out.push_back('"'); return true;
    case '\\': out.push_back('\\'); return true;
    case '/': out.push_back('/'); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'u': break;
    default: --p_; return fail_at_next("invalid escape");
  }
  std::uint32_t cp;
  if (!read_hex4(cp)) return false;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_here("lone trailing surrogate in hex escape");
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    if (p_ + 1 >= end_ || p_[0] != '\\' || p_[1] != 'u') {
      if (p_ >= end_ || (p_ + 1 >= end_ && *p_ == '\\')) return fail_here("EOF while parsing a string");
      return fail_here("lone leading surrogate in hex escape");
    }
    p_ += 2;
    std::uint32_t low;
    if (!read_hex4(low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  append_utf8(out, static_cast<char32_t>(cp));
  return true;
}

void TextReader::skip_plain() {
#if defined(__SSE2__)
  // Sixteen bytes at a time: a signed comparison with 0x20 flags the controls and, as negative bytes, every
  // non-ASCII byte.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end_ - p_ >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
    const __m128i flagged =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(flagged));
    if (mask != 0) {
      p_ += std::countr_zero(mask);
      return;
    }
    p_ += 16;
  }
#endif
  while (p_ < end_) {
    unsigned char c = static_cast<unsigned char>(*p_);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
    ++p_;
  }
}

bool TextReader::read_string_rest(std::string& out) {
  for (;;) {
    const char* run = p_;
    skip_plain();
    out.append(run, static_cast<std::size_t>(p_ - run));
    if (p_ >= end_) return fail_here("EOF while parsing a string");
    unsigned char c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      ++p_;
      return true;
    }
    if (c == '\\') {
      ++p_;
      if (!read_escape(out)) return false;
      continue;
    }
    if (c < 0x20) {
      ++p_;
      return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    const std::optional<DecodedChar> decoded = decode_char(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
    if (!decoded) return fail_at_next("invalid unicode code point");
    out.append(p_, decoded->length);
    p_ += decoded->length;
  }
}

bool TextReader::read_string(std::string& out) {
  ++p_;  // opening quote
  const char* start = p_;
  skip_plain();
  if (p_ < end_ && *p_ == '"') {
    out.assign(start, static_cast<std::size_t>(p_ - start));
    ++p_;
    return true;
  }
  out.assign(start, static_cast<std::size_t>(p_ - start));
  return read_string_rest(out);
}

bool TextReader::read_string_view(std::string_view& out, std::string& scratch) {
  ++p_;  // opening quote
  const char* start = p_;
  for (;;) {
    skip_plain();
    if (p_ >= end_ || static_cast<unsigned char>(*p_) < 0x80) break;
    // Non-ASCII text needs no copy when it is valid UTF-8.
    const std::optional<DecodedChar> decoded = decode_char(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
    if (!decoded) return fail_at_next("invalid unicode code point");
    p_ += decoded->length;
  }
  if (p_ < end_ && *p_ == '"') {
    out = std::string_view(start, static_cast<std::size_t>(p_ - start));
    ++p_;
    return true;
  }
  scratch.assign(start, static_cast<std::size_t>(p_ - start));
  if (!read_string_rest(scratch)) return false;
  out = scratch;
  return true;
}

bool TextReader::read_number(Number& out) {
  const char* start = p_;
  bool negative = false;
  if (*p_ == '-') {
    negative = true;
    ++p_;
  }
  if (p_ >= end_) return fail_here("EOF while parsing a value");
  if (*p_ == '0') {
    ++p_;
    if (p_ < end_ && *p_ >= '0' && *p_ <= '9') return fail_at_next("invalid number");
  } else if (*p_ >= '1' && *p_ <= '9') {
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
  } else {
    return fail_at_next("invalid number");
  }
  bool is_float = false;
  if (p_ < end_ && *p_ == '.') {
    is_float = true;
    ++p_;
    if (p_ >= end_) return fail_here("EOF while parsing a value");
    if (*p_ < '0' || *p_ > '9') return fail_at_next("invalid number");
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    is_float = true;
    ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ >= end_) return fail_here("EOF while parsing a value");
    if (*p_ < '0' || *p_ > '9') return fail_at_next("invalid number");
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
  }

  if (!is_float) {
    const char* digits = start + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(digits, p_, magnitude);
    if (ec == std::errc() && end == p_) {
      if (!negative || magnitude == 0) {
        out.form = Number::Form::Unsigned;
        out.u = magnitude;
        return true;
      }
      if (magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
        out.form = Number::Form::Signed;
        out.i = static_cast<std::int64_t>(0 - magnitude);
        return true;
      }
    }
    // An integer beyond both 64-bit ranges is read as a float.
  }
  double value = 0;
  auto [end, ec] = std::from_chars(start, p_, value);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports underflow as out of range too: a value too small for a double rounds to zero.
    if (decimal_exponent(start, p_) < 0) {
      out.form = Number::Form::Float;
      out.f = negative ? -0.0 : 0.0;
      return true;
    }
    return fail_here("number out of range");
  }
  if (ec != std::errc() || end != p_) return fail_here("invalid number");
  out.form = Number::Form::Float;
  out.f = value;
  return true;
}

bool TextReader::next_element(char close, bool& first, bool& has) {
  int c = peek_nonspace();
  const char* eof = close == ']' ? "EOF while parsing a list" : "EOF while parsing an object";
  if (c == close) {
    ++p_;
    has = false;
    return true;
  }
  if (c == -1) return fail_here(eof);
  if (first) {
    first = false;
  } else {
    if (c != ',') return fail_at_next(close == ']' ? "expected `,` or `]`" : "expected `,` or `}`");
    ++p_;
    c = peek_nonspace();
    if (c == close) return fail_at_next("trailing comma");
    if (c == -1) return fail_here("EOF while parsing a value");
  }
  has = true;
  return true;
}

bool TextReader::read_key(std::string& key) {
  int c = peek_nonspace();
  if (c == -1) return fail_here("EOF while parsing an object");
  if (c != '"') return fail_at_next("key must be a string");
  if (!read_string(key)) return false;
  return read_colon();
}

bool TextReader::read_key_view(std::string_view& key, std::string& scratch) {
  int c = peek_nonspace();
  if (c == -1) return fail_here("EOF while parsing an object");
  if (c != '"') return fail_at_next("key must be a string");
  if (!read_string_view(key, scratch)) return false;
  return read_colon();
}

bool TextReader::read_colon() {
  int c = peek_nonspace();
  if (c == -1) return fail_here("EOF while parsing an object");
  if (c != ':') return fail_at_next("expected `:`");
  ++p_;
  return true;
}

bool TextReader::skip_value(std::size_t depth_left) {
  int c = peek_nonspace();
  switch (c) {
    case -1: return fail_here("EOF while parsing a value");
    case 'n': return read_literal("null");
    case 't': return read_literal("true");
    case 'f': return read_literal("false");
    case '"': {
      std::string_view view;
      std::string scratch;
      return read_string_view(view, scratch);
    }
    case '[':
    case '{': {
      if (depth_left == 0) return fail_at_next("recursion limit exceeded");
      const char close = c == '{' ? '}' : ']';
      ++p_;
      bool first = true;
      std::string_view key;
      std::string scratch;
      for (;;) {
        bool has = false;
        if (!next_element(close, first, has)) return false;
        if (!has) return true;
        if (close == '}' && !read_key_view(key, scratch)) return false;
        if (!skip_value(depth_left - 1)) return false;
      }
    }
    default:
      if (c == '-' || (c >= '0' && c <= '9')) {
        Number n;
        return read_number(n);
      }
      return fail_at_next("expected value");
  }
}

}  // namespace quillet::core::json
