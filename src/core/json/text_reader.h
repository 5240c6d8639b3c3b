// Low-level reader of JSON text shared by the value parser and the typed decoder: white space, literals,
// strings, numbers, and error positions.
//
// Error positions follow one rule: an error about something already read points just after it (column =
// bytes read on that line); an error about an unexpected next byte points at that byte (1-based column).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json/parse.h"

namespace quillet::core::json {

// A number as written: exactly one of the three forms.
struct Number {
  enum class Form : std::uint8_t { Unsigned, Signed, Float };
  Form form = Form::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

class TextReader {
 public:
  explicit TextReader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  // Skips JSON white space (space, tab, line feed, carriage return); returns the next byte or -1 at the end.
  int peek_nonspace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\t' || *p_ == '\r')) ++p_;
    return p_ < end_ ? static_cast<unsigned char>(*p_) : -1;
  }
  int peek() const { return p_ < end_ ? static_cast<unsigned char>(*p_) : -1; }
  void advance() { ++p_; }
  bool at_end() const { return p_ >= end_; }

  // Reads a string literal; the next byte must be its opening quote.
  bool read_string(std::string& out);
  // As read_string, but a literal without escapes is given as a view of the text itself; one with escapes is
  // decoded into `scratch` and given as a view of it.
  bool read_string_view(std::string_view& out, std::string& scratch);
  // Reads a number; the next byte must be '-' or a digit.
  bool read_number(Number& out);
  // Reads the literal `word` (null, true, false); the next byte must be its first letter.
  bool read_literal(std::string_view word);
  // Steps through an array or object whose opening bracket was read: call with `first` true before the first
  // element and again after each element. Sets `has` when an element follows (for an object, read its key
  // next); otherwise reads the closing bracket `close`.
  bool next_element(char close, bool& first, bool& has);
  // Reads an object member's name and the colon after it.
  bool read_key(std::string& key);
  bool read_key_view(std::string_view& key, std::string& scratch);
  bool read_colon();
  // Reads and discards one value, nesting at most `depth_left` more levels.
  bool skip_value(std::size_t depth_left);

  // Records a failure at the position after what was read, or at the next byte.
  bool fail_here(std::string message);
  bool fail_at_next(std::string message);

  const ParseError& error() const { return error_; }
  ParseError take_error() { return std::move(error_); }

 private:
  ParseError at_index(std::string message, std::size_t index) const;
  bool read_escape(std::string& out);
  // Steps over bytes that need no attention inside a string literal: anything but `"`, `\`, controls and
  // non-ASCII bytes.
  void skip_plain();
  // Reads the rest of a string literal whose plain start [start, p_) is already in `out`.
  bool read_string_rest(std::string& out);
  bool read_hex4(std::uint32_t& out);

  const char* begin_;
  const char* p_;
  const char* end_;
  ParseError error_;
};

// Reads one JSON value into `out` (a repeated key keeps the value read last), nesting at most `depth_left`
// levels.
bool parse_value_into(TextReader& reader, Json& out, std::size_t depth_left);

}  // namespace quillet::core::json
