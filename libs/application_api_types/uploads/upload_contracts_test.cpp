#include "application_api_types/uploads/upload_contracts.h"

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

TEST(UploadRequests, BeginRequest) {
  expect_normaliser_cases(
      &normalise_request<UploadBeginRequest>,
      {
          // Size and digest default; an absent or null payload is left out.
          {R"({"name":"a.md","mime_type":"text/markdown","idempotency_key":"k"})",
           R"({"byte_count":0,"idempotency_key":"k","mime_type":"text/markdown","name":"a.md","sha256":""})"},
          {R"({"name":"a.md","mime_type":"text/markdown","idempotency_key":"k","text":null,"data_base64":null})",
           R"({"byte_count":0,"idempotency_key":"k","mime_type":"text/markdown","name":"a.md","sha256":""})"},
          {R"(["a.md","text/markdown",5,"h","hello",null,"k"])",
           R"({"byte_count":5,"idempotency_key":"k","mime_type":"text/markdown","name":"a.md","sha256":"h",
               "text":"hello"})"},
          {R"({"name":"a","mime_type":"m","idempotency_key":"k","size":1})", nullptr,
           "unknown field `size`, expected one of `name`, `mime_type`, `byte_count`, `sha256`, `text`, "
           "`data_base64`, `idempotency_key`",
           "size"},
          {R"({"name":"a","mime_type":"m","idempotency_key":"k","sha256":null})", nullptr,
           "invalid type: null, expected a string", "sha256"},
          {R"({"name":"a","mime_type":"m","idempotency_key":"k","byte_count":-1})", nullptr,
           "invalid value: integer `-1`, expected u64", "byte_count"},
          // The key comes last, so a short array always fails at its position.
          {R"(["a","m"])", nullptr, "invalid length 6, expected struct UploadBeginRequest with 7 elements"},
          {R"(["a","m",0,"",null,null,"k",1])", nullptr, "invalid length 8, expected fewer elements in array"},
      });
}

TEST(UploadRequests, ReadWriteCancelAndCommit) {
  expect_normaliser_cases(&normalise_request<UploadRequest>,
                          {
                              {R"(["u"])", R"({"upload_id":"u"})"},
                              {R"("x")", nullptr, "invalid type: string \"x\", expected struct UploadRequest"},
                              {"[]", nullptr, "invalid length 0, expected struct UploadRequest with 1 element"},
                          });
  expect_normaliser_cases(
      &normalise_request<UploadWriteRequest>,
      {
          {R"({"upload_id":"u","expected_revision":"r","offset":0,"data_base64":"","chunk_sha256":"c",
               "idempotency_key":"k"})",
           R"({"chunk_sha256":"c","data_base64":"","expected_revision":"r","idempotency_key":"k","offset":0,
               "upload_id":"u"})"},
          {R"({"upload_id":"u","expected_revision":"r","offset":0,"data_base64":"","idempotency_key":"k"})", nullptr,
           "missing field `chunk_sha256`"},
          {R"(["u","r",1.5,"","c","k"])", nullptr, "invalid type: floating point `1.5`, expected u64", "[2]"},
      });
  expect_normaliser_cases(
      &normalise_request<UploadCancelRequest>,
      {
          {R"(["u","r","k"])", R"({"expected_revision":"r","idempotency_key":"k","upload_id":"u"})"},
          {R"({"upload_id":"u","expected_revision":"r","idempotency_key":"k","force":true})", nullptr,
           "unknown field `force`, expected one of `upload_id`, `expected_revision`, `idempotency_key`", "force"},
      });
  expect_normaliser_cases(
      &normalise_request<UploadCommitRequest>,
      {
          {R"({"upload_id":"u","expected_revision":"r","owner":["m","mr"],"idempotency_key":"k"})",
           R"({"append_to":null,"expected_revision":"r","idempotency_key":"k",
               "owner":{"expected_revision":"mr","memo_id":"m"},"upload_id":"u"})"},
          {R"(["u","r",{"memo_id":"m","expected_revision":"mr"},"processed","k"])",
           R"({"append_to":"processed","expected_revision":"r","idempotency_key":"k",
               "owner":{"expected_revision":"mr","memo_id":"m"},"upload_id":"u"})"},
          {R"({"upload_id":"u","expected_revision":"r","owner":{"expected_revision":"mr"},"idempotency_key":"k"})",
           nullptr, "missing field `memo_id`", "owner"},
          {R"({"upload_id":"u","expected_revision":"r","owner":["m","mr"],"idempotency_key":"k","append_to":"x"})",
           nullptr, "unknown variant `x`, expected `source` or `processed`", "append_to"},
          {R"(["u","r",["m","mr"],null])", nullptr,
           "invalid length 4, expected struct UploadCommitRequest with 5 elements"},
      });
}

TEST(UploadRequests, FieldsDecodeByTheirOwnTypes) {
  expect_normaliser_cases(
      &normalise_request<UploadBeginRequest>,
      {
          // Both payloads decode; refusing the pair is the operation's task.
          {R"({"name":"a","mime_type":"m","idempotency_key":"k","text":"t","data_base64":"dA=="})",
           R"({"byte_count":0,"data_base64":"dA==","idempotency_key":"k","mime_type":"m","name":"a","sha256":"",
               "text":"t"})"},
          {R"({"name":"a","mime_type":"m","idempotency_key":"k","byte_count":null})", nullptr,
           "invalid type: null, expected u64", "byte_count"},
          {R"({"idempotency_key":"k"})", nullptr, "missing field `name`"},
      });
  expect_normaliser_cases(
      &normalise_request<UploadCommitRequest>,
      {
          {R"({"upload_id":"u","expected_revision":3,"owner":["m","mr"],"idempotency_key":"k"})", nullptr,
           "invalid type: integer `3`, expected a string", "expected_revision"},
          {R"({"upload_id":"u","expected_revision":"r","owner":["m","mr"],"idempotency_key":"k",)"
           R"("append_to":"Processed"})",
           nullptr, "unknown variant `Processed`, expected `source` or `processed`", "append_to"},
          {R"({"idempotency_key":"k"})", nullptr, "missing field `upload_id`"},
      });
}

TEST(UploadOperations, DescriptorsAndSchemas) {
  const std::vector<OperationDescriptor> ops = build_upload_operations();
  test_support::expect_descriptor_cases(
      ops,
      {
          {"uploads.begin", "upload", Effect::Write, ResultKind::Upload, ResourceKind::Upload,
           MemoCitationEffect::None, false, true, 0, "UploadBeginRequest", "UploadSnapshot"},
          {"uploads.get", "upload", Effect::Read, ResultKind::Upload, ResourceKind::Upload, MemoCitationEffect::None,
           false, false, 0, "UploadRequest", "UploadSnapshot"},
          {"uploads.write", "upload", Effect::Write, ResultKind::Upload, ResourceKind::Upload,
           MemoCitationEffect::None, true, true, 1, "UploadWriteRequest", "UploadSnapshot"},
          {"uploads.cancel", "upload", Effect::Write, ResultKind::Upload, ResourceKind::Upload,
           MemoCitationEffect::None, true, true, 1, "UploadCancelRequest", "UploadSnapshot"},
          {"uploads.commit", "attachment", Effect::Write, ResultKind::Mutation, std::nullopt,
           MemoCitationEffect::Edited, true, true, 2, "UploadCommitRequest", "MutationResult"},
      });
  EXPECT_EQ(ops[3].cli_command, "qlt uploads cancel");
  EXPECT_EQ(ops[3].tool_name, "uploads_cancel");
  EXPECT_EQ(ops[4].preconditions[1], (ResourcePrecondition{ResourceKind::Memo, "/owner/memo_id",
                                                            "/owner/expected_revision", RevisionRole::Current,
                                                            std::nullopt}));

  const json::Json& snapshot = ops[0].output_schema;
  EXPECT_EQ(snapshot["required"].size(), 9u);
  EXPECT_EQ(snapshot["$defs"]["UploadState"]["enum"], json::Json::array({"uploading", "committed", "cancelled"}));
  const json::Json& begin = ops[0].input_schema["properties"];
  EXPECT_EQ(begin["sha256"]["default"], "");
  EXPECT_EQ(begin["byte_count"]["format"], "uint64");
  EXPECT_FALSE(begin["text"].contains("maxLength"));
  EXPECT_FALSE(begin["text"].contains("default"));
}

TEST(UploadResults, SnapshotRoundTrip) {
  test_support::expect_round_trip(
      UploadSnapshot{"u", "r", "a.md", "text/markdown", 10, "h", 4, "t", UploadState::Committed, "a", "m"});
  EXPECT_TRUE(json::to_value(UploadSnapshot{})["attachment_id"].is_null());
}

}  // namespace
}  // namespace quillet::application_api_types
