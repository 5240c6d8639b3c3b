// Test support of this module's tests: tables of inputs that a type refuses, each with the exact message and
// path, read from a parsed JSON value (as operation arguments arrive) and, where asked, from buffered content;
// and the canonical arguments of a request.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api_args.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::test_support {

struct Refusal {
  std::string input;  // JSON text
  std::string message;
  std::string path;
};

inline core::json::Json parse_case(const std::string& text) {
  auto value = core::json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.has_value() ? *value : core::json::Json();
}

template <class T>
void expect_refusals(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.input);
    auto decoded = core::json::decode_value<T>(parse_case(c.input));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().message, c.message);
    EXPECT_EQ(decoded.error().path, c.path);
  }
}

template <class T>
void expect_content_refusals(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.input);
    auto decoded = core::json::decode_content<T>(parse_case(c.input));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().message, c.message);
    EXPECT_EQ(decoded.error().path, c.path);
  }
}

// The same refusals from a JSON value and from buffered content, where a record is read in both modes.
template <class T>
void expect_value_and_content_refusals(const std::vector<Refusal>& cases) {
  expect_refusals<T>(cases);
  expect_content_refusals<T>(cases);
}

// Decodes `text` as T from a JSON value, failing the test when it does not decode.
template <class T>
T decode_case(const std::string& text) {
  auto decoded = core::json::decode_value<T>(parse_case(text));
  EXPECT_TRUE(decoded.has_value()) << text << ": " << decoded.error().message << " at " << decoded.error().path;
  return decoded.has_value() ? *decoded : T{};
}

// An accepted input and the text its decoded value is written as (record keys in declaration order).
struct CanonicalText {
  std::string input;  // JSON text
  std::string text;
};

// Decodes each input as T from a JSON value, compares the written text with the canonical one, and checks
// that the value written as a JSON object value reads back the same.
template <class T>
void expect_canonical_texts(const std::vector<CanonicalText>& cases) {
  for (const CanonicalText& c : cases) {
    SCOPED_TRACE(c.input);
    const T decoded = decode_case<T>(c.input);
    EXPECT_EQ(core::json::to_text(decoded), c.text);
    auto again = core::json::decode_value<T>(core::json::to_value(decoded));
    ASSERT_TRUE(again.has_value()) << again.error().message;
    EXPECT_EQ(*again, decoded);
  }
}

// Read from JSON text, `text` repeats the key `key`: the refusal names it (and then the position in the text).
template <class T>
void expect_duplicate_key_in_text(const std::string& text, const std::string& key) {
  SCOPED_TRACE(text);
  auto decoded = core::json::decode_text<T>(text);
  ASSERT_FALSE(decoded.has_value());
  const std::string named = "duplicate field `" + key + "`";
  EXPECT_EQ(decoded.error().message.substr(0, named.size()), named) << decoded.error().message;
}

// The canonical arguments of `text` read as T, as compact text (keys in byte order); empty when refused.
template <class T>
std::string normalized_text(const std::string& text) {
  auto normalized = core::normalize_arguments<T>(parse_case(text));
  EXPECT_TRUE(normalized.has_value()) << text << ": " << normalized.error().details.dump();
  return normalized.has_value() ? normalized->dump() : std::string();
}

}  // namespace quillet::test_support
