#include "application_api_types/drawings/drawing_contracts.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(DrawingRequests, SaveRequest) {
  expect_normaliser_cases(
      &normalise_request<DrawingSaveRequest>,
      {
          // The scene is passed through unparsed, even when it is no JSON.
          {R"({"owner":{"memo_id":"m","expected_revision":"r"},"scene":"{not json","idempotency_key":"k"})",
           R"({"append_to":null,"drawing":null,"idempotency_key":"k","owner":{"expected_revision":"r","memo_id":"m"},
               "scene":"{not json"})"},
          {R"([["m","r"],["a","ar"],"{}",{"source":null},"k"])",
           R"({"append_to":"source","drawing":{"attachment_id":"a","expected_revision":"ar"},"idempotency_key":"k",
               "owner":{"expected_revision":"r","memo_id":"m"},"scene":"{}"})"},
          {R"({"owner":["m","r"],"scene":"{}","idempotency_key":"k","append_to":"processed","drawing":null})",
           R"({"append_to":"processed","drawing":null,"idempotency_key":"k",
               "owner":{"expected_revision":"r","memo_id":"m"},"scene":"{}"})"},
          {R"({"owner":["m","r"],"scene":"{}","idempotency_key":"k","append_to":"both"})", nullptr,
           "unknown variant `both`, expected `source` or `processed`", "append_to"},
          {R"({"owner":["m","r"],"scene":"{}","idempotency_key":"k","drawing":{"attachment_id":"a"}})", nullptr,
           "missing field `expected_revision`", "drawing"},
          {R"({"idempotency_key":"k"})", nullptr, "missing field `owner`"},
          {R"({"owner":["m","r"],"scene":null,"idempotency_key":"k"})", nullptr,
           "invalid type: null, expected a string", "scene"},
          {R"({"owner":["m","r"],"scene":"{}","idempotency_key":"k","format":"png"})", nullptr,
           "unknown field `format`, expected one of `owner`, `drawing`, `scene`, `append_to`, `idempotency_key`",
           "format"},
          {R"([["m","r"],null,"{}",null])", nullptr,
           "invalid length 4, expected struct DrawingSaveRequest with 5 elements"},
      });
}

TEST(DrawingRequests, ExportRequest) {
  expect_normaliser_cases(
      &normalise_request<DrawingExportRequest>,
      {
          {R"({"memo_id":"m","attachment_id":"a","expected_revision":"r"})",
           R"({"attachment_id":"a","expected_revision":"r","image_file_id":null,"memo_id":"m"})"},
          {R"(["m","a","r","img"])",
           R"({"attachment_id":"a","expected_revision":"r","image_file_id":"img","memo_id":"m"})"},
          {R"({"memo_id":"m","attachment_id":"a","expected_revision":"r","format":"png"})", nullptr,
           "unknown field `format`, expected one of `memo_id`, `attachment_id`, `expected_revision`, `image_file_id`",
           "format"},
          {R"(["m","a","r"])", nullptr, "invalid length 3, expected struct DrawingExportRequest with 4 elements"},
          {R"(["m","a","r",null,null])", nullptr, "invalid length 5, expected fewer elements in array"},
          {"true", nullptr, "invalid type: boolean `true`, expected struct DrawingExportRequest"},
      });
}

TEST(DrawingOperations, DescriptorsAndSchemas) {
  const std::vector<OperationDescriptor> ops = build_drawing_operations();
  test_support::expect_descriptor_cases(
      ops,
      {
          {"drawings.get", "attachment", Effect::Read, ResultKind::DrawingScene, ResourceKind::Attachment,
           MemoCitationEffect::None, true, false, 0, "AttachmentReadRequest", "DrawingScenePage"},
          {"drawings.save", "attachment", Effect::Write, ResultKind::Mutation, std::nullopt,
           MemoCitationEffect::Edited, true, true, 2, "DrawingSaveRequest", "DrawingSaveResult"},
          {"drawings.export", "attachment", Effect::Read, ResultKind::Export, std::nullopt, MemoCitationEffect::None,
           true, false, 0, "DrawingExportRequest", "ExportSnapshot"},
      });
  EXPECT_EQ(ops[1].preconditions[1], (ResourcePrecondition{ResourceKind::Attachment, "/drawing/attachment_id",
                                                            "/drawing/expected_revision", RevisionRole::Current,
                                                            "/owner/memo_id"}));

  const json::Json& page = ops[0].output_schema;
  EXPECT_EQ(page["additionalProperties"], false);
  EXPECT_EQ(page["required"], json::Json::array({"attachment", "text", "offset", "byte_count", "content_digest"}));
  EXPECT_EQ(ops[0].input_schema["properties"]["offset"]["default"], 0);

  const json::Json& save = ops[1].input_schema;
  EXPECT_EQ(save["required"], json::Json::array({"owner", "scene", "idempotency_key"}));
  EXPECT_EQ(save["$defs"].size(), 3u);
  for (const char* name : {"AttachmentPrecondition", "MemoPrecondition", "TextLayer"}) {
    EXPECT_TRUE(save["$defs"].contains(name)) << name;
  }
  EXPECT_EQ(save["properties"]["append_to"]["anyOf"][0], json::Json({{"$ref", "#/$defs/TextLayer"}}));
  EXPECT_EQ(save["properties"]["scene"]["description"],
            "Complete Excalidraw JSON string. Minimal scene: "
            "{\"type\":\"excalidraw\",\"version\":2,\"elements\":[],\"appState\":{},\"files\":{}}.\nRetain owned "
            "memo-image handles from drawings.get\nor supply embedded image data. Handles require the observed source "
            "drawing.");
  const json::Json& export_in = ops[2].input_schema;
  EXPECT_FALSE(export_in.contains("$defs"));
  EXPECT_EQ(export_in["properties"]["image_file_id"]["type"], json::Json::array({"string", "null"}));
}

TEST(DrawingResults, ScenePageRoundTrip) {
  test_support::expect_round_trip(DrawingScenePage{{}, "{\"type\":\"excalidraw\"}", 4, 90, "ab", 20});
  EXPECT_TRUE(json::to_value(DrawingScenePage{})["next_offset"].is_null());
}

}  // namespace
}  // namespace quillet::application_api_types
