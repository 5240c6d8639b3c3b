#include "application_api_types/imports/document_import.h"

#include <gtest/gtest.h>

#include "application_api_types/catalogue.h"
#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "application_api_types/uploads/retained_file_request.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

constexpr const char* kEmptyImport =
    R"({"as_drafts":false,"idempotency_key":"k","parent_folder_id":null,"sources":[]})";

TEST(DocumentImportRequests, Accepted) {
  expect_normaliser_cases(
      &normalise_request<DocumentImportRequest>,
      {
          {R"({"sources":[],"idempotency_key":"k"})", kEmptyImport},
          {R"({"sources":[],"idempotency_key":"k","parent_folder_id":null})", kEmptyImport},
          {R"([[],null,true,"k"])",
           R"({"as_drafts":true,"idempotency_key":"k","parent_folder_id":null,"sources":[]})"},
          {R"({"sources":[{"document":["u1","r1"]}],"idempotency_key":"","parent_folder_id":""})",
           R"({"as_drafts":false,"idempotency_key":"","parent_folder_id":"",
               "sources":[{"assets":[],"document":{"expected_revision":"r1","upload_id":"u1"}}]})"},
          {R"({"sources":[[["u1","r1"],[["img.png",["u2","r2"]]]]],"idempotency_key":"k"})",
           R"({"as_drafts":false,"idempotency_key":"k","parent_folder_id":null,
               "sources":[{"assets":[{"reference":"img.png","upload":{"expected_revision":"r2","upload_id":"u2"}}],
                           "document":{"expected_revision":"r1","upload_id":"u1"}}]})"},
      });
}

TEST(DocumentImportRequests, Refused) {
  expect_normaliser_cases(
      &normalise_request<DocumentImportRequest>,
      {
          {R"({"sources":[],"idempotency_key":"k","as_drafts":null})", nullptr,
           "invalid type: null, expected a boolean", "as_drafts"},
          {R"({"idempotency_key":"k"})", nullptr, "missing field `sources`"},
          {R"({"sources":[{"document":{"upload_id":"u"}}],"idempotency_key":"k"})", nullptr,
           "missing field `expected_revision`", "sources[0].document"},
          // An unknown member is reported at the record that holds it.
          {R"({"sources":[],"idempotency_key":"k","title":"t"})", nullptr,
           "unknown field `title`, expected one of `sources`, `parent_folder_id`, `as_drafts`, `idempotency_key`"},
          {R"({"a":1})", nullptr,
           "unknown field `a`, expected one of `sources`, `parent_folder_id`, `as_drafts`, `idempotency_key`"},
          // Members are met in key order.
          {R"({"sources":[],"idempotency_key":5,"zz":1})", nullptr, "invalid type: integer `5`, expected a string",
           "idempotency_key"},
          {R"({"sources":{},"idempotency_key":"k"})", nullptr, "invalid type: map, expected a sequence", "sources"},
          {R"({"sources":7,"idempotency_key":"k"})", nullptr, "invalid type: integer `7`, expected a sequence",
           "sources"},
          {R"({"sources":[{"document":["u","r"]},{"document":["u","r"],"assets":[{"reference":"x","upload":["u","r"],
               "alt":"a"}]}],"idempotency_key":"k"})",
           nullptr, "unknown field `alt`, expected `reference` or `upload`", "sources[1].assets[0]"},
          {R"({"sources":[{"document":["u1"]}],"idempotency_key":"k"})", nullptr,
           "invalid length 1, expected struct UploadedFilePrecondition with 2 elements", "sources[0].document"},
          {"[[]]", nullptr, "invalid length 1, expected struct DocumentImportRequest with 4 elements"},
          {"[[],null]", nullptr, "invalid length 3, expected struct DocumentImportRequest with 4 elements"},
          {"[[],null,false]", nullptr, "invalid length 3, expected struct DocumentImportRequest with 4 elements"},
          {R"([[],null,false,"k",1])", nullptr, "invalid length 5, expected fewer elements in array"},
          {"7", nullptr, "invalid type: integer `7`, expected struct DocumentImportRequest"},
      });
  const auto refused = normalise_request<DocumentImportRequest>(
      json::Json{{"sources", json::Json::array()}, {"idempotency_key", "k"}, {std::string(300, 'q'), 1}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().details["argument_error"].get<std::string>().size(), 256u);
}

TEST(DocumentImportSchemas, ImportJoinsTheCatalogue) {
  const OperationDescriptor* import = search_operation_table("documents.import");
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->input_schema["title"], "DocumentImportRequest");
  EXPECT_EQ(import->output_schema["title"], "DocumentImportResult");
  EXPECT_EQ(import->normalise(*json::parse(R"({"sources":[],"idempotency_key":"k"})")).value(),
            *json::parse(kEmptyImport));
}

TEST(DocumentImportSchemas, RequestResultAndWarning) {
  const json::Json request = json::root_schema<DocumentImportRequest>();
  EXPECT_EQ(request["required"], json::Json::array({"sources", "idempotency_key"}));
  EXPECT_EQ(request["properties"]["as_drafts"]["default"], false);
  EXPECT_EQ(request["$defs"]["DocumentImportSource"]["properties"]["assets"]["default"], json::Json::array());
  EXPECT_EQ(request["$defs"]["DocumentImportSource"]["required"], json::Json::array({"document"}));

  const json::Json result = json::root_schema<DocumentImportResult>();
  EXPECT_EQ(result["additionalProperties"], false);
  EXPECT_EQ(result["required"].size(), 6u);
  const json::Json& warning = result["$defs"]["ImportWarning"]["oneOf"];
  ASSERT_EQ(warning.size(), 1u);
  EXPECT_EQ(warning[0]["required"], json::Json::array({"kind", "memo_id", "reference"}));
  EXPECT_EQ(warning[0]["properties"]["kind"]["const"], "missing_asset");

  DocumentImportResult imported{"op", "applied", {MutationMemo{}}, {"m"}, {ResourceVersion{"m", "r", "memo"}},
                                {MissingAssetWarning{"m", "img.png"}}};
  test_support::expect_round_trip(imported);
  EXPECT_EQ(json::to_value(imported)["warnings"][0]["kind"], "missing_asset");
}

TEST(RetainedFileRequests, TaggedByOperation) {
  const json::Json schema = json::root_schema<RetainedFileRequest>();
  EXPECT_EQ(schema["description"], "Retain metadata/handles needed for cold file retries, never binary chunks.");
  ASSERT_EQ(schema["oneOf"].size(), 3u);
  const char* names[] = {"documents.import", "uploads.begin", "uploads.commit"};
  for (std::size_t k = 0; k < 3; ++k) {
    // The codec publishes the tag as a one-value enum, which admits exactly what a const would.
    EXPECT_EQ(schema["oneOf"][k]["properties"]["operation"]["enum"], json::Json::array({names[k]}));
    EXPECT_EQ(schema["oneOf"][k]["required"], json::Json::array({"operation", "arguments"}));
    EXPECT_EQ(schema["oneOf"][k]["additionalProperties"], false);
  }
  for (const char* name : {"DocumentImportRequest", "UploadBeginRequest", "UploadCommitRequest", "MemoPrecondition"})
    EXPECT_TRUE(schema["$defs"].contains(name)) << name;

  const RetainedFileRequest commit =
      UploadCommitRequest{"u", "r", MemoPrecondition{"m", "mr"}, TextLayer::Source, "k"};
  test_support::expect_round_trip(commit);
  EXPECT_EQ(json::to_value(commit)["operation"], "uploads.commit");
  EXPECT_FALSE(json::decode_value<RetainedFileRequest>(
                   *json::parse(R"({"operation":"uploads.write","arguments":{"upload_id":"u"}})"))
                   .has_value());
}

}  // namespace
}  // namespace quillet::application_api_types
