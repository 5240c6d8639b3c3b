#include "application_api_types/exports/export_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/descriptor_cases.h"
#include "application_api_types/exports/export_jobs.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(ExportJobRequests, JobAndListRequests) {
  expect_normaliser_cases(
      &normalise_request<ExportJobRequest>,
      {
          {R"({"export_id":"e1"})", R"({"export_id":"e1"})"},
          {R"({"export_id":"e1","format":"pdf"})", nullptr, "unknown field `format`, expected `export_id`", "format"},
          {"{}", nullptr, "missing field `export_id`"},
          {R"({"export_id":5,"zzz":1})", nullptr, "invalid type: integer `5`, expected a string", "export_id"},
          {"[]", nullptr, "invalid length 0, expected struct ExportJobRequest with 1 element"},
          {"true", nullptr, "invalid type: boolean `true`, expected struct ExportJobRequest"},
      });
  expect_normaliser_cases(
      &normalise_request<ExportListRequest>,
      {
          {"{}", R"({"cursor":null,"limit":null})"},
          {R"({"limit":null,"cursor":null})", R"({"cursor":null,"limit":null})"},
          {R"(["c",0])", R"({"cursor":"c","limit":0})"},
          {R"({"offset":1})", nullptr, "unknown field `offset`, expected `cursor` or `limit`", "offset"},
          {R"(["c"])", nullptr, "invalid length 1, expected struct ExportListRequest with 2 elements"},
      });
}

TEST(ExportJobRequests, ReadRequest) {
  expect_normaliser_cases(
      &normalise_request<ExportReadRequest>,
      {
          {R"({"export_id":"e1","expected_revision":"r1"})",
           R"({"expected_revision":"r1","export_id":"e1","length":null,"offset":0})"},
          // The range is the service's to judge.
          {R"(["e1","r1",0,1000000])", R"({"expected_revision":"r1","export_id":"e1","length":1000000,"offset":0})"},
          {R"({"export_id":"e1","expected_revision":"r1","length":0})",
           R"({"expected_revision":"r1","export_id":"e1","length":0,"offset":0})"},
          {R"({"export_id":"e1","expected_revision":"r1","offset":null})", nullptr,
           "invalid type: null, expected usize", "offset"},
          {R"({"export_id":"e1","expected_revision":"r1","offset":-1})", nullptr,
           "invalid value: integer `-1`, expected usize", "offset"},
          {R"(["e1","r1"])", nullptr, "invalid length 3, expected struct ExportReadRequest with 4 elements"},
          {R"({"export_id":"e1","format":"pdf"})", nullptr,
           "unknown field `format`, expected one of `export_id`, `expected_revision`, `offset`, `length`", "format"},
          {R"({"offset":0})", nullptr, "missing field `export_id`"},
      });
}

TEST(ExportOperations, DescriptorsAndSchemas) {
  const std::vector<OperationDescriptor> ops = build_export_operations();
  const auto read = [](const char* id, const char* target, ResultKind kind, const char* in, const char* out) {
    return test_support::DescriptorCase{id,   target, Effect::Read, kind, std::nullopt, MemoCitationEffect::None,
                                        true, false,  0,            in,   out};
  };
  test_support::expect_descriptor_cases(
      ops, {
               read("documents.export", "live_memo", ResultKind::Export, "PresselRequest", "ExportSnapshot"),
               read("exports.start", "export", ResultKind::ExportJob, "PresselRequest", "ExportJobSnapshot"),
               read("exports.status", "export", ResultKind::ExportJob, "ExportJobRequest", "ExportJobSnapshot"),
               read("exports.list", "export", ResultKind::ExportJobPage, "ExportListRequest", "ExportJobPage"),
               read("exports.release", "export", ResultKind::ExportRelease, "ExportJobRequest",
                    "ExportReleaseResult"),
               read("exports.get", "export", ResultKind::ExportRead, "ExportReadRequest", "ExportReadResult"),
           });
  EXPECT_EQ(ops[5].cli_command, "qlt exports get");
  EXPECT_EQ(ops[5].tool_name, "exports_get");
  EXPECT_EQ(ops[0].description.size(), 807u);

  const json::Json& get = ops[5].input_schema;
  EXPECT_EQ(get["type"], "object");
  EXPECT_EQ(get["additionalProperties"], false);
  EXPECT_EQ(get["required"], json::Json::array({"export_id", "expected_revision"}));
  EXPECT_EQ(get["properties"]["offset"]["default"], 0);
  EXPECT_EQ(get["properties"]["length"]["minimum"], 1);
  EXPECT_EQ(get["properties"]["length"]["maximum"], 262144);
  EXPECT_FALSE(ops[3].input_schema.contains("required"));

  const json::Json& job = ops[1].output_schema;
  EXPECT_EQ(job["required"].size(), 6u);
  EXPECT_TRUE(job["$defs"].contains("ApiError"));
  EXPECT_EQ(ops[0].output_schema["required"].size(), 9u);
}

TEST(ExportResults, ReadAndReleaseRoundTrip) {
  const ExportSnapshot artifact{"e", "r", ExportFormat::Pdf, "a.pdf", "application/pdf", 9, "h", "t", 2, "d"};
  test_support::expect_round_trip(ExportReadResult{artifact, 4, 5, "YWJjZGU=", "c", true});
  test_support::expect_round_trip(ExportReleaseResult{true});
}

}  // namespace
}  // namespace quillet::application_api_types
