#include "application_api_types/screen/screen_contracts.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(ScreenRequests, AppContext) {
  expect_normaliser_cases(
      &normalise_request<AppContextRequest>,
      {
          {"{}", R"({"document_scope_id":null,"metadata_groups":[],"view_id":null})"},
          {R"({"metadata_groups":["folder","labels","folder"]})",
           R"({"document_scope_id":null,"metadata_groups":["folder","labels","folder"],"view_id":null})"},
          {R"({"metadata_groups":[{"folder":null}]})",
           R"({"document_scope_id":null,"metadata_groups":["folder"],"view_id":null})"},
          {"[null,null]", R"({"document_scope_id":null,"metadata_groups":[],"view_id":null})"},
          {R"({"metadata_groups":null})", nullptr, "invalid type: null, expected a sequence", "metadata_groups"},
          {R"({"metadata_groups":["labels",{"folder":true}]})", nullptr, "invalid type: boolean `true`, expected unit",
           "metadata_groups[1].folder"},
          {R"({"metadata_groups":[{"folder":null,"labels":null}]})", nullptr,
           "invalid value: map, expected map with a single key", "metadata_groups[0]"},
          {R"({"metadata_groups":["tags"]})", nullptr, "unknown variant `tags`, expected `labels` or `folder`",
           "metadata_groups[0]"},
          {R"({"page_size":1})", nullptr,
           "unknown field `page_size`, expected one of `view_id`, `document_scope_id`, `metadata_groups`", "page_size"},
          {"[null]", nullptr, "invalid length 1, expected struct AppContextRequest with 3 elements"},
          {"5", nullptr, "invalid type: integer `5`, expected struct AppContextRequest"},
      });
}

TEST(ScreenRequests, DocumentAndCapture) {
  expect_normaliser_cases(
      &normalise_request<ScreenDocumentRequest>,
      {
          {"{}", R"({"document_scope_id":null,"expected_revision":null,"length":null,"offset":0,"view_id":null})"},
          // The handler, not the reader, bounds the page: 0 and 262145 read.
          {R"({"length":0})",
           R"({"document_scope_id":null,"expected_revision":null,"length":0,"offset":0,"view_id":null})"},
          {R"({"document_scope_id":"d","expected_revision":"r","length":262145})",
           R"({"document_scope_id":"d","expected_revision":"r","length":262145,"offset":0,"view_id":null})"},
          {R"({"offset":-1})", nullptr, "invalid value: integer `-1`, expected usize", "offset"},
          {R"({"offset":1.5})", nullptr, "invalid type: floating point `1.5`, expected usize", "offset"},
          {R"({"offset":null})", nullptr, "invalid type: null, expected usize", "offset"},
          {"[null,null,null,0]", nullptr, "invalid length 4, expected struct ScreenDocumentRequest with 5 elements"},
      });
  expect_normaliser_cases(&normalise_request<ScreenCaptureRequest>,
                          {
                              {"{}", R"({"view_id":null})"},
                              {"[]", nullptr, "invalid length 0, expected struct ScreenCaptureRequest with 1 element"},
                              {R"({"view":"v"})", nullptr, "unknown field `view`, expected `view_id`", "view"},
                          });
}

TEST(ScreenResults, WrittenFormsAndSchemas) {
  const ViewSummary view{"s", "v", "W", "r", ViewScreen::Document};
  test_support::expect_round_trip(VisibleMarkdownPage{view, "d", "r", "c", "m", TextLayer::Processed, "T",
                                                      VisibleDocumentSource::Rendered, true, true, "b", "x", 1, 9, 2});
  const json::Json last = json::to_value(VisibleMarkdownPage{});
  EXPECT_TRUE(last.contains("next_offset") && last["next_offset"].is_null());

  const json::Json page = json::root_schema<VisibleMarkdownPage>();
  EXPECT_EQ(page["required"],
            *json::parse(R"(["scope","document_scope_id","revision","content_digest","title","source","dirty",)"
                         R"("read_only","markdown","offset","total_bytes"])"));
  for (const char* name : {"ViewSummary", "ViewScreen", "TextLayer", "VisibleDocumentSource"}) {
    EXPECT_TRUE(page["$defs"].contains(name)) << name;
  }
  const json::Json capture = json::root_schema<ScreenCaptureResult>();
  EXPECT_EQ(capture["required"], *json::parse(R"(["scope","image","width","height","captured_at"])"));
  EXPECT_EQ(capture["properties"]["width"], *json::parse(R"({"type":"integer","format":"uint32","minimum":0})"));
  EXPECT_TRUE(capture["$defs"].contains("ExportSnapshot"));
  const json::Json context = json::root_schema<AppContextRequest>();
  EXPECT_EQ(context["properties"]["metadata_groups"],
            *json::parse(R"({"type":"array","items":{"$ref":"#/$defs/ContextMetadataGroup"},"default":[]})"));
  EXPECT_EQ(context["$defs"], *json::parse(R"({"ContextMetadataGroup":{"type":"string","enum":["labels","folder"]}})"));
  EXPECT_FALSE(context.contains("required"));
  const json::Json document = json::root_schema<ScreenDocumentRequest>();
  EXPECT_FALSE(document.contains("$defs"));
  EXPECT_EQ(document["properties"]["offset"]["default"], 0);
}

}  // namespace
}  // namespace quillet::application_api_types
