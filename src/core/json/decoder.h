// The decoder behind the typed codec: one interface over three inputs (a JSON value, buffered union content,
// JSON text), with the argument path and the first failure. Internal to the codec and its tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.h"
#include "core/json/text_reader.h"

namespace quillet::core::json {

// Buffered content: a copy of one JSON value that keeps an object's entries in their order, repeats included.
struct Content {
  enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Seq, Map };
  Kind kind = Kind::Null;
  bool b = false;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
  std::string s;
  std::vector<Content> seq;
  std::vector<std::pair<std::string, Content>> map;
};

Content content_from_value(const Json& value);
void content_to_value(const Content& content, Json& out);

enum class ValueKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

class Decoder {
 public:
  enum class Mode : std::uint8_t { Value, Content, Text };

  explicit Decoder(Mode mode) : mode_(mode) {}
  virtual ~Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  Mode mode() const { return mode_; }
  const DecodeOptions& options() const { return options_; }
  void set_options(DecodeOptions options) { options_ = options; }

  // The kind of the next value (text: fails at the end of input or on a byte that starts no value).
  virtual bool peek(ValueKind& kind) = 0;
  virtual bool read_null() = 0;
  virtual bool read_bool(bool& out) = 0;
  virtual bool read_number(Number& out) = 0;
  virtual bool read_string(std::string& out) = 0;
  virtual bool read_any(Json& out) = 0;
  virtual bool read_content(Content& out) = 0;
  virtual bool skip() = 0;
  // Reads as much of the next value as it takes to name it in an "invalid type" text ("integer `5`", "map").
  virtual bool describe_next(std::string& found) = 0;

  // Arrays: next_element() tells whether another element follows; end_array() after the last one.
  virtual bool begin_array(std::size_t& size_hint) = 0;
  virtual bool next_element(bool& has) = 0;
  virtual bool end_array() = 0;
  // Ends an array read in positional form after `taken` elements; surplus elements fail by the mode's rule.
  virtual bool end_fixed_array(std::size_t taken) = 0;

  // Objects: next_key() gives each member's name, the member's value is next.
  virtual bool begin_object() = 0;
  virtual bool next_key(std::string& key, bool& has) = 0;
  virtual bool end_object() = 0;

  // An enumeration written as an object with one member: its name, then the member's value is next.
  virtual bool read_enum_key(std::string& key) = 0;
  virtual bool end_enum_object() = 0;
  // Text only: the next byte cannot start what is wanted here ("expected value" at that byte).
  virtual bool expected_value_at_next() { return fail("expected value"); }

  // Failures. fail() records the message (text: with the position reached) and the current path.
  bool fail(std::string message);
  bool invalid_type(std::string_view expected);
  bool invalid_value(std::string_view found, std::string_view expected);
  bool has_error() const { return error_.has_value(); }
  DecodeError take_error();

  // Argument path.
  void push_key(std::string_view key) { path_.push_back(Segment{std::string(key), 0, false}); }
  void push_index(std::size_t index) { path_.push_back(Segment{{}, index, true}); }
  void pop() { path_.pop_back(); }
  std::string path_text() const;

 protected:
  // Text mode appends the position to a message; other modes have none.
  virtual std::string with_position(std::string message) { return message; }
  // Records a failure whose message is complete already.
  bool fail_raw(std::string message);

 private:
  struct Segment {
    std::string key;
    std::size_t index;
    bool is_index;
  };

  Mode mode_;
  DecodeOptions options_;
  std::vector<Segment> path_;
  std::optional<DecodeError> error_;
};

std::unique_ptr<Decoder> make_value_decoder(const Json& value);
std::unique_ptr<Decoder> make_content_decoder(const Content& content);
std::unique_ptr<Decoder> make_text_decoder(std::string_view text);
// After a text decoder read its value: only white space may follow ("trailing characters").
bool finish_text(Decoder& d);

// How a value is named in "invalid type" and "invalid value" texts.
std::string describe_number(const Number& n);
std::string describe_string(std::string_view text);
// A text in double quotes, escaped as debug output shows it: `"` and `\` with a backslash, tab, carriage
// return, line feed and NUL as \t \r \n \0, other characters that do not print as \u{hex}.
std::string debug_quoted(std::string_view text);

}  // namespace quillet::core::json
