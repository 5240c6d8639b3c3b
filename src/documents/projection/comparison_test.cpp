#include "documents/projection/comparison.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/write.h"
#include "documents/projection/test_documents.h"

namespace quillet::documents {
namespace {

using nlohmann::json;


// Which views tell the two documents apart.
struct ViewDifferences {
  bool equivalent;
  bool comparison_equal;
  bool settings_equal;
};

TEST(ComparisonViews, WhatEachViewLooksThrough) {
  const json note = R"({"memo":{"title":"T","source_text":"B","processed_text":"P","last_text_layer":"source",
    "last_edited_at":"1"},"placement":{"parent":"g","position":0},"plans":[{"id":"p","updated_at":"1"}],
    "selections":[{"id":"s","updated_at":"1"}],"notifications":[],"settings_modified_at":"1","updated_at":"1"})"_json;
  struct Case {
    const char* name;
    std::string kind;
    std::string pointer;  // the member changed in the second document
    json value;
    ViewDifferences same;
  };
  const Case cases[] = {
      {"settings stamp", "note", "/settings_modified_at", "2", {true, true, true}},
      {"notifications", "note", "/notifications", json::array({1}), {true, true, true}},
      {"last edit", "note", "/memo/last_edited_at", "2", {true, true, true}},
      {"position", "note", "/placement/position", 3, {true, false, false}},
      {"parent", "note", "/placement/parent", "h", {false, false, false}},
      {"folder updated_at", "folder", "/updated_at", "2", {true, true, true}},
      {"label updated_at", "label", "/updated_at", "2", {false, false, false}},
      {"plan updated_at", "note", "/plans/0/updated_at", "2", {false, true, true}},
      {"selection updated_at", "note", "/selections/0/updated_at", "2", {false, true, true}},
      {"source text", "note", "/memo/source_text", "C", {false, false, true}},
      {"processed text", "note", "/memo/processed_text", "Q", {false, false, true}},
      {"text layer", "note", "/memo/last_text_layer", "processed", {false, false, true}},
      {"title", "note", "/memo/title", "U", {false, false, false}},
      {"integer against float", "note", "/memo/title", 1.0, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Document a = test_support::test_document(c.kind, note, "B");
    json changed = note;
    changed[json::json_pointer(c.pointer)] = c.value;
    const Document b = test_support::test_document(c.kind, changed, "B");
    EXPECT_EQ(documents_equivalent(a, b), c.same.equivalent);
    EXPECT_EQ(core::json::json_equal(comparison_metadata(a), comparison_metadata(b)), c.same.comparison_equal);
    EXPECT_EQ(core::json::json_equal(document_settings_version(a), document_settings_version(b)),
              c.same.settings_equal);
  }
}

TEST(ComparisonViews, FieldsOutsideTheMetadata) {
  const Document a = test_support::test_document("note", json::object(), "B");
  Document b = a;
  b.checksum = "c";
  EXPECT_TRUE(documents_equivalent(a, b));
  // Whole strings moved in: GCC 12 at -O3 misreads assigning literals here as oversized copies.
  for (auto change : {+[](Document& d) { d.body = std::string("C"); }, +[](Document& d) { d.id = std::string("y"); },
                      +[](Document& d) { d.kind = std::string("run"); }, +[](Document& d) { d.format = 2; }}) {
    Document c = a;
    change(c);
    EXPECT_FALSE(documents_equivalent(a, c));
  }
}

TEST(ComparisonViews, TextLayersThatRepeatTheBody) {
  const Document repeats = test_support::test_document("note", R"({"memo":{"source_text":"B"}})"_json, "B");
  const Document null_layer = test_support::test_document("note", R"({"memo":{"source_text":null}})"_json, "B");
  EXPECT_TRUE(core::json::json_equal(comparison_metadata(repeats), comparison_metadata(null_layer)));
  // Each document nulls the layer that repeats its own body.
  const Document other_body = test_support::test_document("note", R"({"memo":{"source_text":"C"}})"_json, "C");
  EXPECT_TRUE(core::json::json_equal(comparison_metadata(repeats), comparison_metadata(other_body)));
  const Document differs = test_support::test_document("note", R"({"memo":{"source_text":"D"}})"_json, "C");
  EXPECT_FALSE(core::json::json_equal(comparison_metadata(other_body), comparison_metadata(differs)));
}

TEST(ComparisonViews, MissingAndMisshapenMembers) {
  const Document empty = test_support::test_document("note", json::object());
  EXPECT_EQ(core::json::write_compact(equivalence_metadata(empty)), R"({"memo":null,"placement":null})");
  EXPECT_EQ(core::json::write_compact(comparison_metadata(empty)), R"({"memo":null})");
  EXPECT_EQ(core::json::write_compact(document_settings_version(empty)), "{}");
  EXPECT_TRUE(documents_equivalent(empty, test_support::test_document("note", R"({"memo":null})"_json)));

  const Document odd = test_support::test_document("note", R"({"memo":5,"plans":"x","selections":{"a":1}})"_json);
  EXPECT_EQ(core::json::write_compact(comparison_metadata(odd)), R"({"memo":5,"plans":"x","selections":{"a":1}})");
  EXPECT_EQ(core::json::write_compact(equivalence_metadata(odd)),
            R"({"memo":5,"placement":null,"plans":"x","selections":{"a":1}})");
  EXPECT_EQ(core::json::write_compact(document_settings_version(odd)), R"({"memo":{},"plans":[],"selections":[]})");
}

}  // namespace
}  // namespace quillet::documents
