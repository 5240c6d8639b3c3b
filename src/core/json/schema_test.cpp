#include "core/json/schema.h"

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::core::json::schema_test_types {

enum class TextLayer { Source, Processed };
const UnitEnumSpec& describe(const TextLayer*) {
  static const auto spec = unit_enum<TextLayer>("TextLayer", {"source", "processed"}).api_module("");
  return spec;
}

enum class Sort { Asc, Desc };
const UnitEnumSpec& describe(const Sort*) {
  static const auto spec = unit_enum<Sort>("Sort", {"asc", "desc"}, {"Oldest first.", "Newest first."});
  return spec;
}

struct Precondition {
  std::string memo_id;
  std::string expected_revision;
};
const RecordSpec& describe(const Precondition*) {
  static const auto spec = record<Precondition>("MemoPrecondition", closed)
                               .field<&Precondition::memo_id>("memo_id")
                               .field<&Precondition::expected_revision>("expected_revision")
                               .api_module("selections")
                               .build();
  return spec;
}

// Two different types that share the name "Item".
namespace a {
struct Item {
  std::string name;
};
const RecordSpec& describe(const Item*) {
  static const auto spec = record<Item>("Item", open).field<&Item::name>("name").build();
  return spec;
}
}  // namespace a
namespace b {
struct Item {
  std::uint32_t count = 0;
};
const RecordSpec& describe(const Item*) {
  static const auto spec = record<Item>("Item", open).field<&Item::count>("count").build();
  return spec;
}
}  // namespace b

struct Request {
  std::optional<Precondition> destination;
  TextLayer layer = TextLayer::Source;
  std::optional<std::string> title;
  std::vector<std::string> tags;
  std::uint64_t limit = 50;
  std::vector<a::Item> first;
  std::optional<b::Item> second;
  std::vector<a::Item> again;
  Sort sort = Sort::Asc;
  Json extra;
};
const RecordSpec& describe(const Request*) {
  static const auto spec =
      record<Request>("ProcessingRequest", closed)
          .field<&Request::destination>("destination", doc("Omit to create a new memo."))
          .field<&Request::layer>("layer", defaulted, doc("Text layer."))
          .field<&Request::title>("title", max_length(200))
          .field<&Request::tags>("tags", defaulted, omit_empty, max_length(32))
          .field<&Request::limit>("limit", defaulted, minimum(1), max_length(9))
          .field<&Request::first>("first")
          .field<&Request::second>("second")
          .field<&Request::again>("again")
          .field<&Request::sort>("sort")
          .field<&Request::extra>("extra")
          .describe_as("Starts a processing run.")
          .build();
  return spec;
}

struct Node {
  std::string name;
  std::vector<Node> children;
};
const RecordSpec& describe(const Node*) {
  static const auto spec =
      record<Node>("Node", closed).field<&Node::name>("name").field<&Node::children>("children").build();
  return spec;
}
struct Tree {
  Node root;
};
const RecordSpec& describe(const Tree*) {
  static const auto spec = record<Tree>("Tree", open).field<&Tree::root>("root").build();
  return spec;
}

struct Empty {};
const RecordSpec& describe(const Empty*) {
  static const auto spec = record<Empty>("Empty", closed).build();
  return spec;
}
struct Edit {
  std::vector<std::string> replacements;
};
const RecordSpec& describe(const Edit*) {
  static const auto spec = record<Edit>("Edit", closed).field<&Edit::replacements>("replacements").build();
  return spec;
}
using Target = std::variant<Edit, Empty>;
const TaggedSpec& describe(const Target*) {
  static const auto spec =
      tagged<Target>("Target", "kind", closed, {alternative<Edit>("edit"), alternative<Empty>("clear")});
  return spec;
}

// The same alternatives in a union that refuses other members of an alternative without fields.
struct Cleared {};
const RecordSpec& describe(const Cleared*) {
  static const auto spec = record<Cleared>("Cleared", closed).build();
  return spec;
}
using StrictTarget = std::variant<Edit, Cleared>;
const TaggedSpec& describe(const StrictTarget*) {
  static const auto spec =
      tagged<StrictTarget>("StrictTarget", "kind", closed, {alternative<Edit>("edit"), alternative<Cleared>("clear")})
          .refuse_members_of_fieldless_alternatives();
  return spec;
}

// Fields with the keywords that only the schema states.
struct Batch {
  std::vector<std::string> operations;
  std::optional<std::vector<std::string>> labels;
  std::string id;
  std::optional<std::string> parent;
  std::uint32_t count = 0;
};
const RecordSpec& describe(const Batch*) {
  static const auto spec = record<Batch>("Batch", closed)
                               .field<&Batch::operations>("operations", unique_items, min_length(1), max_length(16))
                               .field<&Batch::labels>("labels", unique_items)
                               .field<&Batch::id>("id", pattern("^[A-Za-z][A-Za-z0-9_-]*$"), max_length(32))
                               .field<&Batch::parent>("parent", pattern("^p[0-9]+$"))
                               .field<&Batch::count>("count", pattern("^[0-9]$"))
                               .build();
  return spec;
}

// A tree whose root document keeps a "$defs" entry for the references from inside.
struct Branch {
  std::string name;
  std::vector<Branch> children;
};
const RecordSpec& describe(const Branch*) {
  static const auto spec = record<Branch>("Branch", closed)
                               .root_self_reference_by_definition()
                               .field<&Branch::name>("name")
                               .field<&Branch::children>("children")
                               .build();
  return spec;
}

// A union whose root document gets "type": "object".
using Action = std::variant<Empty, Edit>;
const TaggedSpec& describe(const Action*) {
  static const auto spec =
      tagged<Action>("Action", "kind", closed, {alternative<Empty>("clear"), alternative<Edit>("edit")}).root_object_type();
  return spec;
}

// Optional defaulted fields: the schema shows "default": null unless the field leaves it out.
struct Choice {
  std::optional<std::string> related;
  std::optional<std::string> base;
  bool automatic = false;
};
const RecordSpec& describe(const Choice*) {
  static const auto spec = record<Choice>("Choice", closed)
                               .field<&Choice::related>("related", defaulted)
                               .field<&Choice::base>("base", defaulted, no_schema_default)
                               .field<&Choice::automatic>("automatic", defaulted)
                               .build();
  return spec;
}

// One enum arm for the values without a description, then a described const arm.
enum class ElapsedUnit { Seconds, Minutes, Hours, Days };
const UnitEnumSpec& describe(const ElapsedUnit*) {
  static const auto spec = unit_enum<ElapsedUnit>("ElapsedUnit", {"seconds", "minutes", "hours", "days"},
                                                  {"", "", "", "Exactly 24 elapsed hours."})
                               .group_undocumented_values();
  return spec;
}

struct Clear {};
using Change = std::variant<Clear, Edit>;
const SingleKeySpec& describe(const Change*) {
  static const auto spec = single_key<Change>("Change", {unit_alternative<Clear>("clear"), data_alternative<Edit>("edit")});
  return spec;
}
using Pair = std::variant<Edit, std::string>;
const AdjacentSpec& describe(const Pair*) {
  static const auto spec = adjacent<Pair>("Pair", "operation", "arguments",
                                          {data_alternative<Edit>("edit"), data_alternative<std::string>("note")});
  return spec;
}
// Untagged unions, one naming its members and one naming none, and a record that holds the named one.
using Verdict = std::variant<Edit, Empty, std::vector<std::string>>;
const UntaggedSpec& describe(const Verdict*) {
  static const auto spec = untagged<Verdict>("Verdict").members_named({"Changed", "Unchanged", "Notes"});
  return spec;
}
using Unnamed = std::variant<Empty, std::vector<Edit>>;
const UntaggedSpec& describe(const Unnamed*) {
  static const auto spec = untagged<Unnamed>("Unnamed");
  return spec;
}
struct Ruling {
  Verdict verdict;
};
const RecordSpec& describe(const Ruling*) {
  static const auto spec = record<Ruling>("Ruling", closed).field<&Ruling::verdict>("verdict").build();
  return spec;
}

using Sources = std::variant<std::vector<Edit>, Empty>;
const KeyedSpec& describe(const Sources*) {
  static const auto spec = keyed<Sources>("Sources", {when_array<std::vector<Edit>>(), otherwise<Empty>()});
  return spec;
}

}  // namespace quillet::core::json::schema_test_types

namespace quillet::core::json {
namespace {

using namespace schema_test_types;

void expect_document(const Json& actual, const char* expected) {
  auto want = parse(expected);
  ASSERT_TRUE(want.has_value()) << want.error().text();
  EXPECT_EQ(write_compact(actual), write_compact(*want));
}

TEST(Schema, RecordWithNamedTypesClashesAndBounds) {
  expect_document(root_schema<schema_test_types::Request>(), R"({
    "$defs": {
      "Item": {"type": "object", "properties": {"name": {"type": "string"}}, "required": ["name"]},
      "Item2": {"type": "object", "properties": {"count": {"type": "integer", "format": "uint32", "minimum": 0}},
                "required": ["count"]},
      "MemoPrecondition": {"type": "object", "additionalProperties": false,
        "properties": {"expected_revision": {"type": "string"}, "memo_id": {"type": "string"}},
        "required": ["memo_id", "expected_revision"]},
      "Sort": {"oneOf": [{"const": "asc", "description": "Oldest first.", "type": "string"},
                         {"const": "desc", "description": "Newest first.", "type": "string"}]},
      "TextLayer": {"type": "string", "enum": ["source", "processed"]}
    },
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "additionalProperties": false,
    "description": "Starts a processing run.",
    "properties": {
      "again": {"type": "array", "items": {"$ref": "#/$defs/Item"}},
      "destination": {"anyOf": [{"$ref": "#/$defs/MemoPrecondition"}, {"type": "null"}],
                      "description": "Omit to create a new memo."},
      "extra": true,
      "first": {"type": "array", "items": {"$ref": "#/$defs/Item"}},
      "layer": {"$ref": "#/$defs/TextLayer", "default": "source", "description": "Text layer."},
      "limit": {"type": "integer", "format": "uint64", "minimum": 1, "default": 50},
      "second": {"anyOf": [{"$ref": "#/$defs/Item2"}, {"type": "null"}]},
      "sort": {"$ref": "#/$defs/Sort"},
      "tags": {"type": "array", "items": {"type": "string"}, "maxItems": 32},
      "title": {"type": ["string", "null"], "maxLength": 200}
    },
    "required": ["first", "again", "sort", "extra"],
    "title": "ProcessingRequest",
    "type": "object"
  })");
}

TEST(Schema, Recursion) {
  // The root refers to itself as "#"; met from another root it is a definition that refers to itself.
  expect_document(root_schema<Node>(), R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "additionalProperties": false,
    "properties": {"children": {"type": "array", "items": {"$ref": "#"}}, "name": {"type": "string"}},
    "required": ["name", "children"], "title": "Node", "type": "object"})");
  expect_document(root_schema<Tree>(), R"({
    "$defs": {"Node": {"additionalProperties": false,
      "properties": {"children": {"type": "array", "items": {"$ref": "#/$defs/Node"}}, "name": {"type": "string"}},
      "required": ["name", "children"], "type": "object"}},
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "properties": {"root": {"$ref": "#/$defs/Node"}}, "required": ["root"], "title": "Tree", "type": "object"})");
}

TEST(Schema, TaggedUnionAndEmptyRecord) {
  expect_document(root_schema<Target>(), R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "oneOf": [
      {"additionalProperties": false, "type": "object", "required": ["kind", "replacements"],
       "properties": {"kind": {"const": "edit", "type": "string"},
                      "replacements": {"type": "array", "items": {"type": "string"}}}},
      {"additionalProperties": false, "type": "object", "required": ["kind"],
       "properties": {"kind": {"const": "clear", "type": "string"}}}
    ],
    "title": "Target"})");
  // The schema is the same whether the decoder passes over other members of the alternative or refuses them.
  EXPECT_EQ(root_schema<StrictTarget>()["oneOf"], root_schema<Target>()["oneOf"]);
  expect_document(root_schema<Empty>(), R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "additionalProperties": false, "title": "Empty", "type": "object"})");
}

TEST(Schema, UniqueItemsAndPatternWhereTheTypeFits) {
  // A keyword lands on the schema of its kind, the nullable forms included, and nowhere else.
  expect_document(root_schema<Batch>()["properties"], R"({
    "operations": {"type": "array", "items": {"type": "string"}, "minItems": 1, "maxItems": 16, "uniqueItems": true},
    "labels": {"type": ["array", "null"], "items": {"type": "string"}, "uniqueItems": true},
    "id": {"type": "string", "maxLength": 32, "pattern": "^[A-Za-z][A-Za-z0-9_-]*$"},
    "parent": {"type": ["string", "null"], "pattern": "^p[0-9]+$"},
    "count": {"type": "integer", "format": "uint32", "minimum": 0}})");
  // The decoders leave both to the schema: repeated elements and texts of any form are read as they are.
  auto batch = decode_value<Batch>(*parse(R"({"operations": ["a", "a"], "labels": null, "id": "1 x",
    "parent": "q", "count": 12})"));
  ASSERT_TRUE(batch.has_value()) << batch.error().message;
  EXPECT_EQ(batch->operations, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(batch->id, "1 x");
}

TEST(Schema, AllowNull) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {R"(true)", R"(true)"},
      {R"(false)", R"({"type":"null"})"},
      {R"({"type":"string"})", R"({"type":["string","null"]})"},
      {R"({"type":["integer","string"]})", R"({"type":["integer","string","null"]})"},
      {R"({"type":"null"})", R"({"type":"null"})"},
      {R"({"$ref":"#/$defs/A"})", R"({"anyOf":[{"$ref":"#/$defs/A"},{"type":"null"}]})"},
      {R"({"anyOf":[{"type":"string"},{"type":"null"}]})", R"({"anyOf":[{"type":"string"},{"type":"null"}]})"},
      {R"({"oneOf":[{"type":"string"}]})", R"({"anyOf":[{"oneOf":[{"type":"string"}]},{"type":"null"}]})"},
      {R"({"type":"string","const":"x"})", R"({"enum":["x",null],"type":["string","null"]})"},
      {R"({"type":"string","enum":["a"]})", R"({"enum":["a",null],"type":["string","null"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(write_compact(schema_allow_null(*parse(c.in))), c.out);
  }
}

TEST(Schema, RootOptionsOfTheDeclaration) {
  // Referred to from inside, the root keeps its body in place and a "$defs" entry for the inner references.
  expect_document(root_schema<Branch>(), R"({
    "$defs": {"Branch": {"additionalProperties": false,
      "properties": {"children": {"type": "array", "items": {"$ref": "#/$defs/Branch"}}, "name": {"type": "string"}},
      "required": ["name", "children"], "type": "object"}},
    "$schema": "https://json-schema.org/draft/2020-12/schema", "additionalProperties": false,
    "properties": {"children": {"type": "array", "items": {"$ref": "#/$defs/Branch"}}, "name": {"type": "string"}},
    "required": ["name", "children"], "title": "Branch", "type": "object"})");
  const Json action = root_schema<Action>();
  EXPECT_EQ(action["type"], "object");
  EXPECT_EQ(action["oneOf"].size(), 2u);
  // Without the option a union's root has no "type".
  EXPECT_FALSE(root_schema<Target>().contains("type"));
}

TEST(Schema, DefaultsEnumArmsAndUnionForms) {
  const Json choice = root_schema<Choice>();
  expect_document(choice["properties"], R"({
    "automatic": {"type": "boolean", "default": false},
    "base": {"type": ["string", "null"]},
    "related": {"type": ["string", "null"], "default": null}})");
  EXPECT_FALSE(choice.contains("required"));

  expect_document(root_schema<ElapsedUnit>(), R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "oneOf": [{"type": "string", "enum": ["seconds", "minutes", "hours"]},
              {"type": "string", "const": "days", "description": "Exactly 24 elapsed hours."}],
    "title": "ElapsedUnit"})");

  const Json edit = *parse(R"({"type": "object", "additionalProperties": false, "required": ["replacements"],
    "properties": {"replacements": {"type": "array", "items": {"type": "string"}}}})");
  const Json change = root_schema<schema_test_types::Change>();
  expect_document(change["oneOf"], R"([{"type": "string", "enum": ["clear"]},
    {"type": "object", "additionalProperties": false, "required": ["edit"],
     "properties": {"edit": {"$ref": "#/$defs/Edit"}}}])");
  EXPECT_EQ(change["$defs"]["Edit"], edit);

  const Json pair = root_schema<schema_test_types::Pair>();
  expect_document(pair["oneOf"][1], R"({"type": "object", "additionalProperties": false,
    "required": ["operation", "arguments"],
    "properties": {"operation": {"type": "string", "enum": ["note"]}, "arguments": {"type": "string"}}})");

  const Json sources = root_schema<schema_test_types::Sources>();
  expect_document(sources["anyOf"], R"([{"type": "array", "items": {"$ref": "#/$defs/Edit"}},
    {"$ref": "#/$defs/Empty"}])");
}

TEST(Schema, UnionMemberTitlesOnlyWhenAsked) {
  // By default the arms carry no title, as the published documents have them.
  expect_document(root_schema<Verdict>()["anyOf"], R"([{"$ref": "#/$defs/Edit"}, {"$ref": "#/$defs/Empty"},
    {"type": "array", "items": {"type": "string"}}])");

  // Asked for, each arm gets its member's name; the definitions it refers to stay as they are.
  const SchemaSettings titled{.title_union_members = true};
  const Json verdict = root_schema<Verdict>(titled);
  expect_document(verdict["anyOf"], R"([{"$ref": "#/$defs/Edit", "title": "Changed"},
    {"$ref": "#/$defs/Empty", "title": "Unchanged"},
    {"type": "array", "items": {"type": "string"}, "title": "Notes"}])");
  EXPECT_EQ(verdict["title"], "Verdict");
  EXPECT_FALSE(verdict["$defs"]["Edit"].contains("title"));
  // Also where the union is a definition of another document; a union that names no member gets no titles.
  expect_document(root_schema<Ruling>(titled)["$defs"]["Verdict"]["anyOf"][1],
                  R"({"$ref": "#/$defs/Empty", "title": "Unchanged"})");
  expect_document(root_schema<Unnamed>(titled)["anyOf"],
                  R"([{"$ref": "#/$defs/Empty"}, {"type": "array", "items": {"$ref": "#/$defs/Edit"}}])");
}

}  // namespace
}  // namespace quillet::core::json
