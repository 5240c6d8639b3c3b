#include "application_api_types/exports/pressel_request.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

constexpr const char* kEmptyPdf =
    R"({"bundle_images":"files","dark_theme":false,"diagrams_as_images":false,"format":"pdf","sources":[],
        "title":null})";

TEST(PresselRequests, Accepted) {
  expect_normaliser_cases(
      &normalise_request<PresselRequest>,
      {
          {R"({"sources":[],"format":"pdf"})", kEmptyPdf},
          {R"({"sources":[],"format":{"pdf":null},"title":null})", kEmptyPdf},
          {R"([[],"pdf",null])", kEmptyPdf},
          // A provided source fills its title and memo context; a memo source leaves out a missing snapshot.
          {R"({"sources":[{"markdown":"# A"},{"memo_id":"m","expected_revision":"r"}],"format":"markdown"})",
           R"({"bundle_images":"files","dark_theme":false,"diagrams_as_images":false,"format":"markdown",
               "sources":[{"markdown":"# A","memo_context":null,"title":""},
                          {"expected_revision":"r","memo_id":"m","text_layer":"source"}],"title":null})"},
          // Arrays are tried as a memo source first, then as a provided source.
          {R"({"sources":[["m","r","processed"],["# B","Heading",null],["m","r","source",["e","d"]]],"format":"docx",
               "diagrams_as_images":["mermaid","mermaid"],"bundle_images":"inline","dark_theme":true,"title":"T"})",
           R"({"bundle_images":"inline","dark_theme":true,"diagrams_as_images":["mermaid","mermaid"],"format":"docx",
               "sources":[{"expected_revision":"r","memo_id":"m","text_layer":"processed"},
                          {"markdown":"# B","memo_context":null,"title":"Heading"},
                          {"editor_snapshot":{"editor_session_id":"e","expected_draft_revision":"d"},
                           "expected_revision":"r","memo_id":"m","text_layer":"source"}],"title":"T"})"},
          // An empty selection stays a list; it is not false.
          {R"({"sources":[],"format":"pdf","diagrams_as_images":[]})",
           R"({"bundle_images":"files","dark_theme":false,"diagrams_as_images":[],"format":"pdf","sources":[],
               "title":null})"},
      });
}

TEST(PresselRequests, Refused) {
  constexpr const char* kNoVariant = "data did not match any variant of untagged enum PresselSource";
  expect_normaliser_cases(
      &normalise_request<PresselRequest>,
      {
          {R"({"sources":[{"memo_id":"m","expected_revision":"r","markdown":"x"}],"format":"pdf"})", nullptr,
           kNoVariant, "sources[0]"},
          {R"({"sources":[{"memo_id":"m","expected_revision":"r","text_layer":null}],"format":"pdf"})", nullptr,
           kNoVariant, "sources[0]"},
          {R"({"sources":[{"memo_id":"m","expected_revision":"r","editor_snapshot":{}}],"format":"pdf"})", nullptr,
           kNoVariant, "sources[0]"},
          {R"({"sources":[{"markdown":"x","title":null}],"format":"pdf"})", nullptr, kNoVariant, "sources[0]"},
          {R"({"sources":[["# A"]],"format":"pdf"})", nullptr, kNoVariant, "sources[0]"},
          {R"({"sources":[],"format":"pdf","diagrams_as_images":null})", nullptr,
           "data did not match any variant of untagged enum DiagramImageMode", "diagrams_as_images"},
          {R"({"sources":[],"format":"pdf","bundle_images":null})", nullptr,
           "invalid type: null, expected string or map", "bundle_images"},
          {R"({"sources":[],"format":{"pdf":null,"docx":null}})", nullptr,
           "invalid value: map, expected map with a single key", "format"},
          {R"({"sources":[],"format":"odt"})", nullptr,
           "unknown variant `odt`, expected one of `markdown`, `markdown_bundle`, `docx`, `pdf`", "format"},
          {R"({"sources":[],"format":"pdf","bundle_images":"link"})", nullptr,
           "unknown variant `link`, expected `inline` or `files`", "bundle_images"},
          // Members are met in key order.
          {R"({"sources":[],"format":"odt","colour":"red"})", nullptr,
           "unknown field `colour`, expected one of `sources`, `format`, `title`, `dark_theme`, "
           "`diagrams_as_images`, `bundle_images`",
           "colour"},
          {R"({"sources":7,"format":"odt"})", nullptr,
           "unknown variant `odt`, expected one of `markdown`, `markdown_bundle`, `docx`, `pdf`", "format"},
          {R"({"sources":{},"format":"pdf"})", nullptr, "invalid type: map, expected a sequence", "sources"},
          {R"({"format":"pdf"})", nullptr, "missing field `sources`"},
          {R"({"sources":[]})", nullptr, "missing field `format`"},
          {R"([[],"markdown"])", nullptr, "invalid length 2, expected struct PresselRequest with 6 elements"},
          {R"([[],"markdown",null,false,false,"files",1])", nullptr,
           "invalid length 7, expected fewer elements in array"},
          {R"({"sources":[],"format":"pdf","dark_theme":null})", nullptr, "invalid type: null, expected a boolean",
           "dark_theme"},
      });
}

TEST(PresselRequests, Schema) {
  const json::Json schema = json::root_schema<PresselRequest>();
  EXPECT_EQ(schema["title"], "PresselRequest");
  EXPECT_EQ(schema["required"], json::Json::array({"sources", "format"}));
  EXPECT_EQ(schema["properties"]["diagrams_as_images"]["default"], false);
  EXPECT_EQ(schema["properties"]["bundle_images"]["default"], "files");
  EXPECT_FALSE(schema["properties"]["title"].contains("default"));
  for (const char* name : {"PresselFormat", "PresselSource", "MemoExportSource", "ExportEditorSnapshot", "TextLayer",
                           "ProvidedExportSource", "MemoPrecondition", "DiagramImageMode", "ExportDiagramKind",
                           "ExportImagePlacement"})
    EXPECT_TRUE(schema["$defs"].contains(name)) << name;
  EXPECT_EQ(schema["$defs"].size(), 10u);
  EXPECT_FALSE(schema["$defs"]["MemoExportSource"]["properties"]["editor_snapshot"].contains("default"));
  EXPECT_EQ(schema["$defs"]["ProvidedExportSource"]["properties"]["title"]["default"], "");
  // The alternatives of the two unions carry no titles, unless the generator is set to title union members.
  EXPECT_EQ(schema["$defs"]["PresselSource"]["anyOf"],
            json::Json::array({{{"$ref", "#/$defs/MemoExportSource"}}, {{"$ref", "#/$defs/ProvidedExportSource"}}}));
  const json::Json titled = json::root_schema<PresselRequest>({.title_union_members = true});
  EXPECT_EQ(titled["$defs"]["PresselSource"]["anyOf"],
            json::Json::array({{{"$ref", "#/$defs/MemoExportSource"}, {"title", "Memo"}},
                               {{"$ref", "#/$defs/ProvidedExportSource"}, {"title", "Provided"}}}));
  const json::Json& modes = titled["$defs"]["DiagramImageMode"]["anyOf"];
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0], (json::Json{{"type", "boolean"}, {"title", "All"}}));
  EXPECT_EQ(modes[1]["title"], "Selected");
  EXPECT_EQ(modes[1]["items"], (json::Json{{"$ref", "#/$defs/ExportDiagramKind"}}));
}

}  // namespace
}  // namespace quillet::application_api_types
