// Writing JSON text: the one escaping rule, the two float forms, compact and indented layouts, size accounting,
// form-aware equality, and a streaming writer for records written field by field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace quillet::core::json {

using Json = nlohmann::json;

// How a 64-bit float is written.
//  Generic:  the shortest text that reads back to the same double; integral values below 1e16 keep ".0"
//            ("2.0", "1000000000000000.0"), decimal exponents -5..15 are written plainly ("0.00001"), other
//            magnitudes in exponent form without a plus sign ("1e16", "1e21", "1.5e-7", "1e-6").
//  Document: the same digits; zero is "0.0"; exponents -5..15 plainly; otherwise "1e+16", "1.5e-7".
// Both write a non-finite value as null and keep "-" for negative zero.
enum class FloatStyle { Generic, Document };

// Appends `text` as a JSON string literal, quotes included: `"` and `\` get a backslash; U+0008, U+0009,
// U+000A, U+000C and U+000D are written \b \t \n \f \r; every other control below U+0020 as \u00 followed
// by two lower-case hex digits; everything else (including "/", U+007F and non-ASCII) as its raw bytes.
void append_escaped(std::string& out, std::string_view text);
// Size in bytes of the literal append_escaped writes (quotes included).
std::size_t escaped_size(std::string_view text);

void append_float(std::string& out, double value, FloatStyle style = FloatStyle::Generic);
std::string format_float(double value, FloatStyle style = FloatStyle::Generic);
// The shortest text that reads back to the same 32-bit float; non-finite: null. Laid out like the Generic style,
// but with the narrower plain range of 32-bit floats: integral values below 1e13 keep ".0", decimal exponents
// -6..12 are written plainly ("0.000001"), other magnitudes in exponent form ("1e13", "1e-7").
void append_f32(std::string& out, float value);

// Compact JSON text (no white space); object members come out in the value's own (ascending byte) order.
// A binary value (never produced from JSON text) is written as null. Nesting depth is not limited.
std::string write_compact(const Json& value, FloatStyle style = FloatStyle::Generic);
void append_compact(std::string& out, const Json& value, FloatStyle style = FloatStyle::Generic);
// Length of write_compact(value) without building it.
std::size_t compact_len(const Json& value, FloatStyle style = FloatStyle::Generic);

// Indented layout of document files: "{}"/"[]" when empty, otherwise one member or element per line, two
// spaces per depth, ": " after names, Document floats, no trailing line feed.
std::string write_document(const Json& value);

// Equality of JSON values where number forms matter: an integer never equals a float (1 != 1.0); integers
// compare by value whichever signed or unsigned storage they use; objects compare member by member.
bool json_equal(const Json& a, const Json& b);

// Streaming compact writer for records written directly: members in the order the caller writes them.
// The buffer starts with room for 128 bytes. Commas are placed automatically.
class TextWriter {
 public:
  TextWriter();
  explicit TextWriter(FloatStyle style);

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // Writes a member name inside an object; the next call writes its value.
  void key(std::string_view name);

  void null();
  void boolean(bool value);
  void number(std::uint64_t value);
  void number(std::int64_t value);
  void number(double value);
  void number(float value);  // a 32-bit float, written as append_f32 does
  void string(std::string_view value);
  void value(const Json& value);  // any JSON value, compact, in this writer's float style
  // Appends already-written JSON text as the next value.
  void raw(std::string_view json_text);

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void separate();

  std::string out_;
  FloatStyle style_;
  // One flag per open container: whether it already holds a value.
  std::string open_;
  bool after_key_ = false;
};

}  // namespace quillet::core::json
