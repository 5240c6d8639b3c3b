// Reading JSON text into the program's JSON value.
//
// Exactly one value, surrounded only by space, tab, line feed or carriage return. Numbers take one of three
// forms: a non-negative integer that fits 64 bits is unsigned, a negative one that fits is signed, anything
// with a fraction or exponent (or an integer beyond both ranges) is a float. When an object repeats a key the
// value read last is kept. Arrays and objects nest at most 127 levels; the 128th level fails with
// "recursion limit exceeded".
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quillet::core::json {

using Json = nlohmann::json;

// Deepest nesting accepted: the document's outermost array or object is level 1.
inline constexpr std::size_t kMaxDepth = 127;

// A failure to read JSON text. line and column start at 1 and 0 as the texts give them; line 0 means the
// error has no position.
struct ParseError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  // The message followed, when there is a position, by " at line L column C".
  std::string text() const;
};

std::expected<Json, ParseError> parse(std::string_view text);

}  // namespace quillet::core::json
