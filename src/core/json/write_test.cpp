#include "core/json/write.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillet::core::json {
namespace {

using namespace std::string_literals;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string escaped(std::string_view text) {
  std::string out;
  append_escaped(out, text);
  return out;
}

TEST(JsonWrite, EscapingTable) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\0"s, R"("\u0000")"},
      {"\x01\x07\x0b\x0e\x1a\x1f", R"("\u0001\u0007\u000b\u000e\u001a\u001f")"},
      {"x\x1fy", R"("x\u001fy")"},
      {" ", R"(" ")"},  // U+0020 is the first character written raw
      {"a/b</script>", R"("a/b</script>")"},
      {"\x7f", "\"\x7f\""},
      {"\u00e9t\u00e9 \u20ac \U0001F600", "\"\u00e9t\u00e9 \u20ac \U0001F600\""},
      {"\xc2\x80\xc2\x9f", "\"\xc2\x80\xc2\x9f\""},  // C1 controls stay raw
      {"end\\", R"("end\\")"},
      {"\"", R"("\"")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(escaped(c.text), c.expected);
    EXPECT_EQ(escaped_size(c.text), c.expected.size());
  }
}

TEST(JsonWrite, EveryControlCharacter) {
  for (int c = 0; c < 0x20; ++c) {
    const std::string text(1, static_cast<char>(c));
    std::string expected;
    switch (c) {
      case 0x08: expected = R"("\b")"; break;
      case 0x09: expected = R"("\t")"; break;
      case 0x0a: expected = R"("\n")"; break;
      case 0x0c: expected = R"("\f")"; break;
      case 0x0d: expected = R"("\r")"; break;
      default: {
        const char* hex = "0123456789abcdef";
        expected = "\"\\u00"s + hex[c >> 4] + hex[c & 0xf] + "\"";
      }
    }
    EXPECT_EQ(escaped(text), expected) << "control " << c;
    EXPECT_EQ(escaped_size(text), expected.size()) << "control " << c;
  }
}

TEST(JsonWrite, AppendEscapedKeepsWhatIsThere) {
  std::string out = "prefix:";
  append_escaped(out, "a\nb");
  EXPECT_EQ(out, R"(prefix:"a\nb")");
}

TEST(JsonWrite, FloatStyles) {
  struct Case {
    double value;
    const char* generic;
    const char* document;
  };
  const Case cases[] = {
      {0.0, "0.0", "0.0"},
      {-0.0, "-0.0", "-0.0"},
      {1.0, "1.0", "1.0"},
      {2.0, "2.0", "2.0"},
      {-2.5, "-2.5", "-2.5"},
      {100.0, "100.0", "100.0"},
      {0.1, "0.1", "0.1"},
      {123.456, "123.456", "123.456"},
      {0.00123, "0.00123", "0.00123"},
      {1e15, "1000000000000000.0", "1000000000000000.0"},
      {1234567890123456.0, "1234567890123456.0", "1234567890123456.0"},
      {123456789012345.6, "123456789012345.6", "123456789012345.6"},
      {9007199254740993.0, "9007199254740992.0", "9007199254740992.0"},
      {1e16, "1e16", "1e+16"},
      {1.5e16, "1.5e16", "1.5e+16"},
      {-1e16, "-1e16", "-1e+16"},
      {1e21, "1e21", "1e+21"},
      {1.234e33, "1.234e33", "1.234e+33"},
      {0.00001, "0.00001", "0.00001"},
      {0.000012345, "0.000012345", "0.000012345"},
      {1e-6, "1e-6", "1e-6"},
      {-1e-6, "-1e-6", "-1e-6"},
      {9.99e-6, "9.99e-6", "9.99e-6"},
      {1.5e-7, "1.5e-7", "1.5e-7"},
      {5e-324, "5e-324", "5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308", "2.2250738585072014e-308"},
      {1.7976931348623157e308, "1.7976931348623157e308", "1.7976931348623157e+308"},
      {kNaN, "null", "null"},
      {kInf, "null", "null"},
      {-kInf, "null", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.generic);
    EXPECT_EQ(format_float(c.value, FloatStyle::Generic), c.generic);
    EXPECT_EQ(format_float(c.value, FloatStyle::Document), c.document);
    std::string appended = "x";
    append_float(appended, c.value, FloatStyle::Document);
    EXPECT_EQ(appended, "x"s + c.document);
    if (std::isfinite(c.value)) {
      for (const char* text : {c.generic, c.document}) {
        const double back = std::strtod(text, nullptr);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(c.value)) << text;
      }
    }
  }
}

TEST(JsonWrite, FloatRoundTripsOverManyMagnitudes) {
  // Values around every power of ten, read back bit for bit from both forms.
  for (int e = -320; e <= 308; ++e) {
    for (double mantissa : {1.0, 1.2345678901234567, 9.999999999999998, 3.0}) {
      const double value = mantissa * std::pow(10.0, e);
      if (!std::isfinite(value) || value == 0) continue;
      for (FloatStyle style : {FloatStyle::Generic, FloatStyle::Document}) {
        const std::string text = format_float(value, style);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)), std::bit_cast<std::uint64_t>(value))
            << text;
      }
    }
  }
}

TEST(JsonWrite, F32ShortestForm) {
  struct Case {
    float value;
    const char* expected;
  };
  const Case cases[] = {
      {0.1f, "0.1"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1.0f, "1.0"},
      {-0.75f, "-0.75"},
      {16777216.0f, "16777216.0"},
      {3.4028235e38f, "3.4028235e38"},
      {1e-45f, "1e-45"},
      {1e12f, "1000000000000.0"},
      {1e13f, "1e13"},  // the plain range of 32-bit floats ends one digit earlier...
      {0.000001f, "0.000001"},  // ...and starts one digit lower than that of doubles
      {0.0000012f, "0.0000012"},
      {1e-7f, "1e-7"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_f32(out, c.value);
    EXPECT_EQ(out, c.expected);
    if (std::isfinite(c.value)) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(out.c_str(), nullptr)), std::bit_cast<std::uint32_t>(c.value))
          << out;
    }
  }
}

Json nested_sample() {
  Json value = Json::object();
  value["zeta"] = Json::array({1, -2, 3.5, nullptr, true, false, "s"});
  value["alpha"] = Json::object({{"b", Json::object()}, {"a", Json::array()}});
  value["Beta"] = std::uint64_t{18446744073709551615u};
  value["\xc3\xa9"] = "\"quoted\"\n";
  value["al"] = std::int64_t{-9223372036854775807 - 1};
  value["f"] = 1e21;
  return value;
}

TEST(JsonWrite, CompactNestedValueInByteOrder) {
  const Json value = nested_sample();
  const std::string generic =
      R"({"Beta":18446744073709551615,"al":-9223372036854775808,"alpha":{"a":[],"b":{}},"f":1e21,)"
      R"("zeta":[1,-2,3.5,null,true,false,"s"],)"
      "\"\xc3\xa9\":\"\\\"quoted\\\"\\n\"}";
  EXPECT_EQ(write_compact(value), generic);
  std::string document = generic;
  document.replace(document.find("1e21"), 4, "1e+21");
  EXPECT_EQ(write_compact(value, FloatStyle::Document), document);
  std::string appended = "[";
  append_compact(appended, value);
  EXPECT_EQ(appended, "[" + generic);
}

TEST(JsonWrite, CompactLenMatchesWrittenLength) {
  std::vector<Json> values = {
      Json(),
      Json(true),
      Json(false),
      Json(0),
      Json(-1),
      Json(std::int64_t{-9223372036854775807 - 1}),
      Json(std::uint64_t{18446744073709551615u}),
      Json(0.0),
      Json(-0.0),
      Json(1e16),
      Json(1.5e-7),
      Json(5e-324),
      Json(kNaN),
      Json(""),
      Json("\x01\"\\\n/\x7f\xc3\xa9"),
      Json::array(),
      Json::object(),
      Json::array({Json::array({Json::array()}), Json::object()}),
      Json::object({{"k\x1f", Json::array({1, 2.5, "x"})}, {"", nullptr}}),
      nested_sample(),
  };
  for (const auto& v : values) {
    for (FloatStyle style : {FloatStyle::Generic, FloatStyle::Document}) {
      const std::string text = write_compact(v, style);
      EXPECT_EQ(compact_len(v, style), text.size()) << text;
    }
  }
}

TEST(JsonWrite, DocumentLayout) {
  struct Case {
    Json value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {Json::object(), "{}"},
      {Json::array(), "[]"},
      {Json(1e16), "1e+16"},
      {Json::object({{"a", 1}}), "{\n  \"a\": 1\n}"},
      {Json::array({1, "x"}), "[\n  1,\n  \"x\"\n]"},
      {Json::object({{"format", 1},
                     {"id", "m1"},
                     {"metadata", Json::object({{"tags", Json::array()},
                                                {"memo", Json::object({{"title", "Hi<"}, {"n", 2.0}})},
                                                {"empty", Json::object()},
                                                {"list", Json::array({Json::array({0.00001}), 1e-6})}})}}),
       "{\n"
       "  \"format\": 1,\n"
       "  \"id\": \"m1\",\n"
       "  \"metadata\": {\n"
       "    \"empty\": {},\n"
       "    \"list\": [\n"
       "      [\n"
       "        0.00001\n"
       "      ],\n"
       "      1e-6\n"
       "    ],\n"
       "    \"memo\": {\n"
       "      \"n\": 2.0,\n"
       "      \"title\": \"Hi<\"\n"
       "    },\n"
       "    \"tags\": []\n"
       "  }\n"
       "}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_document(c.value), c.expected);
  }
}

Json nested_arrays(int depth) {
  Json value = Json::array();
  for (int i = 0; i < depth; ++i) {
    Json outer = Json::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

TEST(JsonWrite, DeepValuesDoNotRecurse) {
  constexpr std::size_t kDepth = 100000;
  const Json deep = nested_arrays(kDepth);
  const std::string text = write_compact(deep);
  ASSERT_EQ(text.size(), 2 * (kDepth + 1));
  EXPECT_EQ(text.substr(text.size() / 2 - 2, 4), "[[]]");
  EXPECT_EQ(compact_len(deep), text.size());
  EXPECT_TRUE(json_equal(deep, deep));
  EXPECT_FALSE(json_equal(deep, nested_arrays(kDepth - 1)));

  // The indented form grows with the square of the depth; a few thousand levels suffice.
  constexpr std::size_t kDocumentDepth = 1000;
  const std::string document = write_document(nested_arrays(kDocumentDepth));
  // Each non-empty array at depth d takes "[", "]", two line feeds and 4d + 2 spaces; the innermost is "[]".
  EXPECT_EQ(document.size(), 2 + 6 * kDocumentDepth + 2 * kDocumentDepth * (kDocumentDepth - 1));
}

TEST(JsonWrite, JsonEqualIsFormAware) {
  struct Case {
    const char* name;
    Json a;
    Json b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"integer vs float", Json(1), Json(1.0), false},
      {"zero vs zero float", Json(0), Json(0.0), false},
      {"signed vs unsigned five", Json(std::int64_t{5}), Json(std::uint64_t{5}), true},
      {"unsigned vs signed five", Json(std::uint64_t{5}), Json(std::int64_t{5}), true},
      {"minus one vs max unsigned", Json(std::int64_t{-1}), Json(std::uint64_t{18446744073709551615u}), false},
      {"different integers", Json(5), Json(6), false},
      {"floats by value", Json(0.5), Json(0.5), true},
      {"negative zero", Json(-0.0), Json(0.0), true},
      {"strings byte for byte", Json("a\xc3\xa9"), Json("a\xc3\xa9"), true},
      {"strings differ", Json("a"), Json("A"), false},
      {"null vs false", Json(), Json(false), false},
      {"string vs number", Json("1"), Json(1), false},
      {"empty array vs empty object", Json::array(), Json::object(), false},
      {"arrays of different length", Json::array({1, 2}), Json::array({1, 2, 3}), false},
      {"arrays element-wise", Json::array({1, Json::array({2.0})}), Json::array({std::uint64_t{1}, Json::array({2.0})}),
       true},
      {"nested float vs integer", Json::array({1, Json::array({2.0})}), Json::array({1, Json::array({2})}), false},
      {"nested objects", Json::object({{"a", Json::object({{"b", 1}})}}),
       Json::object({{"a", Json::object({{"b", std::uint64_t{1}}})}}), true},
      {"nested objects differ", Json::object({{"a", Json::object({{"b", 1}})}}),
       Json::object({{"a", Json::object({{"b", 1.0}})}}), false},
      {"objects with other names", Json::object({{"a", 1}}), Json::object({{"b", 1}}), false},
      {"objects of different size", Json::object({{"a", 1}}), Json::object({{"a", 1}, {"b", 2}}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_equal(c.a, c.b), c.equal) << c.name;
    EXPECT_EQ(json_equal(c.b, c.a), c.equal) << c.name << " (swapped)";
  }
}

TEST(JsonWrite, TextWriterKeepsCallerOrder) {
  TextWriter w;
  EXPECT_GE(w.text().capacity(), 128u);
  w.begin_object();
  w.key("version");
  w.number(std::uint64_t{1});
  w.key("report_scope");
  w.string("D\n");
  w.key("args");
  w.value(Json::object({{"memo_id", "m1"}, {"limit", 2.0}}));
  w.key("list");
  w.begin_array();
  w.number(std::int64_t{-3});
  w.null();
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.boolean(true);
  w.boolean(false);
  w.end_array();
  w.raw(R"({"pre":[1]})");
  w.number(1e16);
  w.number(0.1f);
  w.end_array();
  w.key("empty");
  w.begin_array();
  w.end_array();
  w.end_object();
  const std::string expected =
      R"({"version":1,"report_scope":"D\n","args":{"limit":2.0,"memo_id":"m1"},)"
      R"("list":[-3,null,{},[true,false],{"pre":[1]},1e16,0.1],"empty":[]})";
  EXPECT_EQ(w.text(), expected);
  EXPECT_EQ(w.take(), expected);
}

TEST(JsonWrite, TextWriterDocumentStyle) {
  TextWriter w(FloatStyle::Document);
  w.begin_array();
  w.number(1e16);
  w.value(Json::array({1e21}));
  w.end_array();
  EXPECT_EQ(w.text(), "[1e+16,[1e+21]]");
}

}  // namespace
}  // namespace quillet::core::json
