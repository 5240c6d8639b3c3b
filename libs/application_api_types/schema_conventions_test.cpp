// The schema documents and reading rules every application API type follows, checked on small types declared
// the way the API types are.
#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

struct ConventionNote {
  std::string text;
};
const json::RecordSpec& describe(const ConventionNote*) {
  static const auto spec = json::record<ConventionNote>("ConventionNote", json::closed)
                               .api_module("conventions")
                               .field<&ConventionNote::text>("text")
                               .build();
  return spec;
}

struct ConventionRecord {
  std::string id;
  std::optional<std::string> title;
  std::optional<std::uint64_t> count;
  std::optional<ConventionNote> note;
  ConventionNote first;
  std::vector<ConventionNote> others;
  TextLayer layer = TextLayer::Source;
  std::vector<std::string> tags;
};
const json::RecordSpec& describe(const ConventionRecord*) {
  static const auto spec = json::record<ConventionRecord>("ConventionRecord", json::closed)
                               .api_module("conventions")
                               .describe_as("A record of every field form.")
                               .field<&ConventionRecord::id>("id", json::min_length(1))
                               .field<&ConventionRecord::title>("title")
                               .field<&ConventionRecord::count>("count")
                               .field<&ConventionRecord::note>("note")
                               .field<&ConventionRecord::first>("first", json::doc("The first note."))
                               .field<&ConventionRecord::others>("others", json::defaulted, json::max_length(4))
                               .field<&ConventionRecord::layer>("layer", json::defaulted)
                               .field<&ConventionRecord::tags>("tags", json::defaulted, json::omit_empty)
                               .build();
  return spec;
}

struct ConventionOptionalsOnly {
  std::optional<std::string> a;
  core::json::Size b = 3;
};
const json::RecordSpec& describe(const ConventionOptionalsOnly*) {
  static const auto spec = json::record<ConventionOptionalsOnly>("ConventionOptionalsOnly", json::open)
                               .api_module("conventions")
                               .field<&ConventionOptionalsOnly::a>("a")
                               .field<&ConventionOptionalsOnly::b>("b", json::defaulted)
                               .build();
  return spec;
}

struct ConventionEdit {
  std::vector<std::string> replacements;
};
const json::RecordSpec& describe(const ConventionEdit*) {
  static const auto spec = json::record<ConventionEdit>("ConventionEdit", json::closed)
                               .field<&ConventionEdit::replacements>("replacements")
                               .build();
  return spec;
}
struct ConventionClear {};
const json::RecordSpec& describe(const ConventionClear*) {
  static const auto spec = json::record<ConventionClear>("ConventionClear", json::closed).build();
  return spec;
}
using ConventionCandidate = std::variant<ConventionEdit, ConventionClear>;
const json::TaggedSpec& describe(const ConventionCandidate*) {
  static const auto spec = json::tagged<ConventionCandidate>(
                               "ConventionCandidate", "kind", json::closed,
                               {json::alternative<ConventionEdit>("edit"), json::alternative<ConventionClear>("clear")})
                               .api_module("conventions");
  return spec;
}

TEST(SchemaConventions, RecordDocument) {
  const json::Json doc = root_contract<ConventionRecord>();
  EXPECT_EQ(doc["$schema"], "https://json-schema.org/draft/2020-12/schema");
  EXPECT_EQ(doc["title"], "ConventionRecord");
  EXPECT_EQ(doc["description"], "A record of every field form.");
  EXPECT_EQ(doc["additionalProperties"], false);
  EXPECT_EQ(doc["required"], json::Json::array({"id", "first"}));
  const json::Json& p = doc["properties"];
  EXPECT_EQ(p["id"], json::Json({{"type", "string"}, {"minLength", 1}}));
  EXPECT_EQ(p["title"], json::Json({{"type", {"string", "null"}}}));
  EXPECT_EQ(p["count"], json::Json({{"type", {"integer", "null"}}, {"format", "uint64"}, {"minimum", 0}}));
  EXPECT_EQ(p["note"], json::Json({{"anyOf", {{{"$ref", "#/$defs/ConventionNote"}}, {{"type", "null"}}}}}));
  EXPECT_EQ(p["first"], json::Json({{"$ref", "#/$defs/ConventionNote"}, {"description", "The first note."}}));
  EXPECT_EQ(p["others"], json::Json({{"type", "array"},
                                     {"items", {{"$ref", "#/$defs/ConventionNote"}}},
                                     {"maxItems", 4},
                                     {"default", json::Json::array()}}));
  EXPECT_EQ(p["layer"], json::Json({{"$ref", "#/$defs/TextLayer"}, {"default", "source"}}));
  // A default the writer leaves out is not published.
  EXPECT_FALSE(p["tags"].contains("default"));
  // One definition for the three uses of the note.
  EXPECT_EQ(doc["$defs"].size(), 2u);
  EXPECT_EQ(doc["$defs"]["TextLayer"], json::Json({{"type", "string"}, {"enum", {"source", "processed"}}}));

  const json::Json optionals = root_contract<ConventionOptionalsOnly>();
  EXPECT_FALSE(optionals.contains("required"));
  EXPECT_FALSE(optionals.contains("additionalProperties"));
  EXPECT_FALSE(optionals.contains("$defs"));
  EXPECT_EQ(root_contract<ConventionClear>(), json::Json({{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                                                          {"title", "ConventionClear"},
                                                          {"type", "object"},
                                                          {"additionalProperties", false}}));
}

TEST(SchemaConventions, TaggedUnionDocument) {
  const json::Json doc = root_contract<ConventionCandidate>();
  ASSERT_EQ(doc["oneOf"].size(), 2u);
  EXPECT_EQ(doc["oneOf"][0]["required"], json::Json::array({"kind", "replacements"}));
  EXPECT_EQ(doc["oneOf"][0]["properties"]["kind"], json::Json({{"type", "string"}, {"const", "edit"}}));
  EXPECT_EQ(doc["oneOf"][1], json::Json({{"type", "object"},
                                         {"additionalProperties", false},
                                         {"properties", {{"kind", {{"type", "string"}, {"const", "clear"}}}}},
                                         {"required", {"kind"}}}));
  // A published root contract is an object.
  EXPECT_EQ(finish_root_contract(doc)["type"], "object");
}

TEST(SchemaConventions, ReadingRules) {
  const auto tag_last =
      json::decode_value<ConventionCandidate>(*json::parse(R"({"replacements":["a"],"kind":"edit"})"));
  ASSERT_TRUE(tag_last.has_value());
  EXPECT_EQ(std::get<ConventionEdit>(*tag_last).replacements, std::vector<std::string>{"a"});

  struct Row {
    const char* name;
    bool buffered;
    const char* input;
    const char* error;  // empty when read
  };
  const Row rows[] = {
      {"integer tag, direct", false, R"({"kind":0,"replacements":[]})",
       "invalid type: integer `0`, expected variant identifier"},
      {"integer tag, buffered", true, R"({"kind":0,"replacements":[]})", ""},
      {"integer tag beyond the alternatives, buffered", true, R"({"kind":2})",
       "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {"unknown tag", false, R"({"kind":"Edit"})", "unknown variant `Edit`, expected `edit` or `clear`"},
      {"no tag", false, R"({"replacements":[]})", "missing field `kind`"},
      {"field of the other alternative", false, R"({"kind":"edit","replacements":[],"x":1})",
       "unknown field `x`, expected `replacements`"},
      {"not an object", false, R"("edit")",
       R"(invalid type: string "edit", expected internally tagged enum ConventionCandidate)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const json::Json input = *json::parse(r.input);
    auto read =
        r.buffered ? json::decode_content<ConventionCandidate>(input) : json::decode_value<ConventionCandidate>(input);
    if (*r.error == '\0') {
      EXPECT_TRUE(read.has_value()) << read.error().message;
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error().message, r.error);
    }
  }

  // Array form: trailing defaulted fields may be left out, a trailing optional field without default may not.
  EXPECT_TRUE(json::decode_value<ConventionRecord>(*json::parse(R"(["i",null,null,null,{"text":"t"}])")).has_value());
  const auto short_array = json::decode_value<ConventionRecord>(*json::parse(R"(["i",null,null])"));
  ASSERT_FALSE(short_array.has_value());
  EXPECT_EQ(short_array.error().message, "invalid length 3, expected struct ConventionRecord with 8 elements");
  const auto null_list =
      json::decode_value<ConventionRecord>(*json::parse(R"({"id":"i","first":{"text":""},"others":null})"));
  ASSERT_FALSE(null_list.has_value());
  EXPECT_EQ(null_list.error().message, "invalid type: null, expected a sequence");
  EXPECT_EQ(null_list.error().path, "others");
}

TEST(SchemaConventions, WrittenValuesSortTheirMembersAndWriteAbsentOptionalsAsNull) {
  const ConventionRecord record{"i", std::nullopt, 5, std::nullopt, {"t"}, {}, TextLayer::Processed, {}};
  EXPECT_EQ(json::write_compact(json::to_value(record)),
            R"({"count":5,"first":{"text":"t"},"id":"i","layer":"processed","note":null,"others":[],"title":null})");
  EXPECT_EQ(json::to_text(record),
            R"({"id":"i","title":null,"count":5,"note":null,"first":{"text":"t"},"others":[],"layer":"processed"})");
}

}  // namespace
}  // namespace quillet::application_api_types
