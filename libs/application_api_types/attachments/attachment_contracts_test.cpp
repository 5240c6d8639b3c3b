#include "application_api_types/attachments/attachment_contracts.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/descriptor_cases.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(AttachmentRequests, ListRequest) {
  expect_normaliser_cases(
      &normalise_request<AttachmentListRequest>,
      {
          {R"({"memo_id":"m"})", R"({"cursor":null,"limit":null,"memo_id":"m"})"},
          {R"({"memo_id":"m","limit":null})", R"({"cursor":null,"limit":null,"memo_id":"m"})"},
          {R"(["m",0,"c"])", R"({"cursor":"c","limit":0,"memo_id":"m"})"},
          // An unknown member is reported before the missing one.
          {R"({"zz":1})", nullptr, "unknown field `zz`, expected one of `memo_id`, `limit`, `cursor`", "zz"},
          {"null", nullptr, "invalid type: null, expected struct AttachmentListRequest"},
          {R"(["m"])", nullptr, "invalid length 1, expected struct AttachmentListRequest with 3 elements"},
          {R"({"memo_id":"m","limit":5.0})", nullptr, "invalid type: floating point `5.0`, expected usize", "limit"},
      });
}

TEST(AttachmentRequests, ReadRequest) {
  expect_normaliser_cases(
      &normalise_request<AttachmentReadRequest>,
      {
          {R"({"memo_id":"m","attachment_id":"a","expected_revision":"r"})",
           R"({"attachment_id":"a","expected_revision":"r","length":null,"memo_id":"m","offset":0})"},
          // Any offset normalises; the read operation judges the range.
          {R"(["","a","r",18446744073709551615,null])",
           R"({"attachment_id":"a","expected_revision":"r","length":null,"memo_id":"","offset":18446744073709551615})"},
          {R"({"memo_id":"m","attachment_id":"a","expected_revision":"r","offset":null})", nullptr,
           "invalid type: null, expected usize", "offset"},
          {R"({"memo_id":"m","attachment_id":"a","expected_revision":"r","offset":-1})", nullptr,
           "invalid value: integer `-1`, expected usize", "offset"},
          {R"({"memo_id":"m","attachment_id":"a","expected_revision":"r","offset":1.5})", nullptr,
           "invalid type: floating point `1.5`, expected usize", "offset"},
          {R"({"memo_id":"m","attachment_id":"a","expected_revision":"r","revision":"x"})", nullptr,
           "unknown field `revision`, expected one of `memo_id`, `attachment_id`, `expected_revision`, `offset`, "
           "`length`",
           "revision"},
          // Members are met in key order: attachment_id before memo_id.
          {R"({"memo_id":1,"attachment_id":2,"expected_revision":"r"})", nullptr,
           "invalid type: integer `2`, expected a string", "attachment_id"},
          {R"(["m","a","r"])", nullptr, "invalid length 4, expected struct AttachmentReadRequest with 5 elements"},
          {R"(["m","a","r",0,null,1])", nullptr, "invalid length 6, expected fewer elements in array"},
      });
}

TEST(AttachmentRequests, ExportRequest) {
  expect_normaliser_cases(
      &normalise_request<AttachmentExportRequest>,
      {
          // Emptiness and repeats are the operation's to refuse.
          {R"({"owner":["m","r"],"items":[]})", R"({"items":[],"owner":{"expected_revision":"r","memo_id":"m"}})"},
          {R"({"owner":{"memo_id":"m","expected_revision":"r"},"items":[["a","1"],["a","1"]]})",
           R"({"items":[{"attachment_id":"a","expected_revision":"1"},{"attachment_id":"a","expected_revision":"1"}],
               "owner":{"expected_revision":"r","memo_id":"m"}})"},
          {R"({"owner":["m","r"],"items":[{"attachment_id":"a"}]})", nullptr, "missing field `expected_revision`",
           "items[0]"},
          {R"({"owner":["m","r"],"items":[["a","1"],{"attachment_id":"b","expected_revision":2}]})", nullptr,
           "invalid type: integer `2`, expected a string", "items[1].expected_revision"},
          {R"({"owner":["m","r"],"items":null})", nullptr, "invalid type: null, expected a sequence", "items"},
          {R"({"owner":{"memo_id":"m","expected_revision":"r","revision":"x"},"items":[]})", nullptr,
           "unknown field `revision`, expected `memo_id` or `expected_revision`", "owner.revision"},
          {R"({"owner":{"expected_revision":"r"},"items":[]})", nullptr, "missing field `memo_id`", "owner"},
          {R"({"owner":["m","r","x"],"items":[]})", nullptr, "invalid length 3, expected fewer elements in array",
           "owner"},
          {R"({"owner":null,"items":[]})", nullptr, "invalid type: null, expected struct MemoPrecondition", "owner"},
          {R"({"owner":["m","r"],"items":["a"]})", nullptr,
           "invalid type: string \"a\", expected struct AttachmentPrecondition", "items[0]"},
      });
}

TEST(AttachmentRequests, RemoveRequests) {
  expect_normaliser_cases(
      &normalise_request<AttachmentRemoveRequest>,
      {
          {R"({"owner":["m","r"],"attachment_id":"a","expected_revision":"ar","idempotency_key":"k"})",
           R"({"attachment_id":"a","expected_revision":"ar","idempotency_key":"k",
               "owner":{"expected_revision":"r","memo_id":"m"},"unlink":false})"},
          {R"({"owner":["m","r"],"attachment_id":"a","expected_revision":"ar","idempotency_key":"k","unlink":null})",
           nullptr, "invalid type: null, expected a boolean", "unlink"},
          {R"([["m","r"],"a","ar"])", nullptr,
           "invalid length 4, expected struct AttachmentRemoveRequest with 5 elements"},
          {R"({"owner":["m","r"],"attachment_id":"a","expected_revision":"ar"})", nullptr,
           "missing field `idempotency_key`"},
      });
  expect_normaliser_cases(
      &normalise_request<AttachmentRemoveManyRequest>,
      {
          {R"([["m","r"],[["a","ar"]],true,"k"])",
           R"({"idempotency_key":"k","items":[{"attachment_id":"a","expected_revision":"ar"}],
               "owner":{"expected_revision":"r","memo_id":"m"},"unlink":true})"},
          {R"([["m","r"],[]])", nullptr,
           "invalid length 3, expected struct AttachmentRemoveManyRequest with 4 elements"},
          {R"({"owner":["m","r"],"items":[],"idempotency_key":"k","force":true})", nullptr,
           "unknown field `force`, expected one of `owner`, `items`, `unlink`, `idempotency_key`", "force"},
      });
}

TEST(AttachmentRequests, LongErrorTextsAreCut) {
  const std::string name(300, 'x');
  const auto refused = normalise_request<AttachmentListRequest>(json::Json{{"memo_id", "m"}, {name, 1}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().details["argument_error"].get<std::string>().size(), 256u);
  EXPECT_EQ(refused.error().details["argument_path"], name.substr(0, 256));
}

TEST(AttachmentOperations, DescriptorsAndSchemas) {
  const std::vector<OperationDescriptor> ops = build_attachment_operations();
  test_support::expect_descriptor_cases(
      ops,
      {
          {"attachments.list", "attachment", Effect::Read, ResultKind::AttachmentPage, ResourceKind::Attachment,
           MemoCitationEffect::None, false, false, 0, "AttachmentListRequest", "AttachmentPage"},
          {"attachments.get", "attachment", Effect::Read, ResultKind::AttachmentRead, ResourceKind::Attachment,
           MemoCitationEffect::None, true, false, 0, "AttachmentReadRequest", "AttachmentReadResult"},
          {"attachments.export_many", "attachment", Effect::Read, ResultKind::ExportJob, std::nullopt,
           MemoCitationEffect::None, true, false, 0, "AttachmentExportRequest", "ExportJobSnapshot"},
          {"attachments.remove", "attachment", Effect::Write, ResultKind::Mutation, std::nullopt,
           MemoCitationEffect::Edited, true, true, 2, "AttachmentRemoveRequest", "AttachmentRemoveResult"},
          {"attachments.remove_many", "attachment", Effect::Write, ResultKind::Mutation, std::nullopt,
           MemoCitationEffect::Edited, true, true, 2, "AttachmentRemoveManyRequest", "AttachmentRemoveManyResult"},
      });
  const std::vector<OperationDescriptor> again = build_attachment_operations();
  for (std::size_t k = 0; k < ops.size(); ++k) {
    EXPECT_EQ(again[k].input_schema, ops[k].input_schema);
    EXPECT_EQ(again[k].output_schema, ops[k].output_schema);
  }
  EXPECT_EQ(ops[4].cli_command, "qlt attachments remove-many");
  EXPECT_EQ(ops[4].tool_name, "attachments_remove_many");
  EXPECT_EQ(ops[3].preconditions[0], (ResourcePrecondition{ResourceKind::Memo, "/owner/memo_id",
                                                            "/owner/expected_revision", RevisionRole::Current,
                                                            std::nullopt}));
  EXPECT_EQ(ops[3].preconditions[1], (ResourcePrecondition{ResourceKind::Attachment, "/attachment_id",
                                                            "/expected_revision", RevisionRole::Current,
                                                            "/owner/memo_id"}));
  EXPECT_EQ(ops[4].preconditions[1], (ResourcePrecondition{ResourceKind::Attachment, "/items/*/attachment_id",
                                                            "/items/*/expected_revision", RevisionRole::Current,
                                                            "/owner/memo_id"}));

  const json::Json snapshot = ops[0].output_schema["$defs"]["AttachmentSnapshot"];
  EXPECT_EQ(snapshot["properties"].size(), 13u);
  EXPECT_EQ(snapshot["required"].size(), 11u);
  EXPECT_EQ(snapshot["properties"]["byte_count"]["format"], "uint64");
  EXPECT_EQ(snapshot["properties"]["sha256"]["type"], json::Json::array({"string", "null"}));

  const json::Json& read = ops[1].input_schema;
  EXPECT_EQ(read, attachment_read_request_schema());
  EXPECT_EQ(read["required"], json::Json::array({"memo_id", "attachment_id", "expected_revision"}));
  EXPECT_EQ(read["properties"]["offset"]["default"], 0);
  EXPECT_FALSE(read.contains("$defs") && !read["$defs"].empty());

  for (std::size_t k : {2u, 4u}) {
    const json::Json& items = ops[k].input_schema["properties"]["items"];
    EXPECT_EQ(items["minItems"], 1) << k;
    EXPECT_FALSE(items.contains("minLength")) << k;
  }
  const json::Json& remove = ops[3].input_schema["properties"]["unlink"];
  const json::Json& remove_many = ops[4].input_schema["properties"]["unlink"];
  EXPECT_EQ(remove["default"], false);
  EXPECT_EQ(remove_many["default"], false);
  EXPECT_TRUE(remove.contains("description"));
  EXPECT_FALSE(remove_many.contains("description"));

  for (std::size_t k : {3u, 4u}) {
    const json::Json& result = ops[k].output_schema;
    EXPECT_FALSE(result.contains("additionalProperties")) << k;
    EXPECT_EQ(result["required"].back(), k == 3 ? "reference" : "references");
    EXPECT_TRUE(result["properties"].contains("operation_id")) << k;
  }
}

TEST(AttachmentResults, RoundTrips) {
  const AttachmentSnapshot attachment{"a", "m", "mr", "ar", "n", true, "text/plain", "t", "ref", true, false,
                                      std::uint64_t{1} << 40, "ab"};
  test_support::expect_round_trip(attachment);
  test_support::expect_round_trip(AttachmentPage{"m", "mr", {attachment, {}}, "c"});
  test_support::expect_round_trip(AttachmentReadResult{attachment, 10, 3, "YWJj", "h", true});
  test_support::expect_round_trip(AttachmentRemoveManyResult{MutationResult{}, {"r1", "r2"}});
}

}  // namespace
}  // namespace quillet::application_api_types
