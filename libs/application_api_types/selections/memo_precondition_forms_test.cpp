// The memo precondition and the text layer read from a JSON value, from buffered union content and straight from
// JSON text, which all accept the same layout; only the text reader refuses a repeated key.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application_api_types/selections/memo_precondition.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

template <class T>
struct ModeResults {
  json::Decoded<T> value;
  json::Decoded<T> content;
  json::Decoded<T> text;
};

template <class T>
ModeResults<T> decode_in_every_mode(const std::string& text) {
  const json::Json parsed = json::Json::parse(text);
  return {json::decode_value<T>(parsed), json::decode_content<T>(parsed), json::decode_text<T>(text)};
}

// The message without the position the text reader appends.
template <class T>
std::string without_position(const json::Decoded<T>& decoded) {
  if (decoded.has_value()) return "(decoded)";
  const std::string& message = decoded.error().message;
  const auto at = message.rfind(" at line ");
  return at == std::string::npos ? message : message.substr(0, at);
}

TEST(MemoPreconditionForms, EveryModeReadsTheSameLayout) {
  struct Row {
    const char* input;
    std::optional<MemoPrecondition> decoded;
    const char* error;  // in every mode, when not decoded
  };
  const std::vector<Row> rows = {
      {R"({"memo_id":"m","expected_revision":"r"})", MemoPrecondition{"m", "r"}, ""},
      {R"(["m","r"])", MemoPrecondition{"m", "r"}, ""},
      {R"({"memo_id":"","expected_revision":""})", MemoPrecondition{"", ""}, ""},
      {R"({"memo_id":"m","expected_revision":7})", std::nullopt, "invalid type: integer `7`, expected a string"},
      {R"({"memo_id":"m"})", std::nullopt, "missing field `expected_revision`"},
      {R"({})", std::nullopt, "missing field `memo_id`"},
      {R"({"memo_id":"m","expected_revision":"r","Memo_id":"x"})", std::nullopt,
       "unknown field `Memo_id`, expected `memo_id` or `expected_revision`"},
      {R"(["m"])", std::nullopt, "invalid length 1, expected struct MemoPrecondition with 2 elements"},
      {R"(true)", std::nullopt, "invalid type: boolean `true`, expected struct MemoPrecondition"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const auto results = decode_in_every_mode<MemoPrecondition>(row.input);
    for (const auto* decoded : {&results.value, &results.content, &results.text}) {
      if (row.decoded) {
        ASSERT_TRUE(decoded->has_value()) << decoded->error().message;
        EXPECT_EQ(**decoded, *row.decoded);
      } else {
        EXPECT_EQ(without_position(*decoded), row.error);
      }
    }
  }
  // A longer array fails too.
  EXPECT_FALSE(json::decode_value<MemoPrecondition>(json::Json::parse(R"(["m","r","x"])")).has_value());
  // Only text shows a repeated key.
  const auto repeated = json::decode_text<MemoPrecondition>(R"({"memo_id":"m","memo_id":"n","expected_revision":"r"})");
  EXPECT_EQ(without_position(repeated), "duplicate field `memo_id`");
}

TEST(TextLayerForms, NamesAndSingleKeyObjects) {
  struct Row {
    const char* input;
    std::optional<TextLayer> value;    // from a JSON value and from text
    std::optional<TextLayer> content;  // from buffered content
    const char* value_error;
    const char* text_error = nullptr;  // when the text reader words it otherwise
  };
  const std::vector<Row> rows = {
      {R"("processed")", TextLayer::Processed, TextLayer::Processed, ""},
      {R"({"processed":null})", TextLayer::Processed, TextLayer::Processed, ""},
      {R"("source")", TextLayer::Source, TextLayer::Source, ""},
      // Buffered content also takes an empty object as the unit value.
      {R"({"source":{}})", std::nullopt, TextLayer::Source, "invalid type: map, expected unit"},
      {R"("Processed")", std::nullopt, std::nullopt, "unknown variant `Processed`, expected `source` or `processed`"},
      // Read from text, the second key is where the single-key object should have ended.
      {R"({"source":null,"processed":null})", std::nullopt, std::nullopt,
       "invalid value: map, expected map with a single key", "expected value"},
      {R"({"processed":1})", std::nullopt, std::nullopt, "invalid type: integer `1`, expected unit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const auto results = decode_in_every_mode<TextLayer>(row.input);
    for (const auto* decoded : {&results.value, &results.text}) {
      if (row.value) {
        ASSERT_TRUE(decoded->has_value()) << decoded->error().message;
        EXPECT_EQ(**decoded, *row.value);
      } else {
        const bool from_text = decoded == &results.text && row.text_error != nullptr;
        EXPECT_EQ(without_position(*decoded), from_text ? row.text_error : row.value_error);
      }
    }
    if (row.content) {
      ASSERT_TRUE(results.content.has_value()) << results.content.error().message;
      EXPECT_EQ(*results.content, *row.content);
    } else {
      EXPECT_FALSE(results.content.has_value());
    }
  }
  // An optional layer given as null is none.
  const auto none = json::decode_value<std::optional<TextLayer>>(json::Json(nullptr));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace quillet::application_api_types
