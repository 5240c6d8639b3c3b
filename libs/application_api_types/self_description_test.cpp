#include "application_api_types/self_description.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(SelfDescriptionRequests, Empty) {
  expect_normaliser_cases(
      &normalise_request<Empty>,
      {
          {"{}", "{}"},
          {"[]", "{}"},
          {R"({"verbose":true})", nullptr, "unknown field `verbose`, there are no fields", "verbose"},
          {"[1]", nullptr, "invalid length 1, expected fewer elements in array"},
          {R"("x")", nullptr, R"(invalid type: string "x", expected struct Empty)"},
          {"null", nullptr, "invalid type: null, expected struct Empty"},
      });
  const json::Json root = root_contract<Empty>();
  EXPECT_EQ(root, json::Json({{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                              {"additionalProperties", false},
                              {"title", "Empty"},
                              {"type", "object"}}));
}

TEST(SelfDescriptionRequests, SchemaRequest) {
  constexpr const char* kNoVariant = "data did not match any variant of untagged enum SchemaRequest";
  expect_normaliser_cases(
      &normalise_schema_request,
      {
          {R"({"operation":"memos.count"})", R"({"operation":"memos.count"})"},
          {R"({"operations":["memos.count","memos.get"]})", R"({"operations":["memos.count","memos.get"]})"},
          // The decoder leaves the item limits to schema.get.
          {R"({"operations":[]})", R"({"operations":[]})"},
          {R"({"operation":"memos.count","operations":["memos.get"]})", nullptr, kNoVariant},
          {"{}", nullptr, kNoVariant},
          {R"(["memos.count"])", nullptr, kNoVariant},
          {R"({"operation":5})", nullptr, kNoVariant},
          {R"("memos.count")", nullptr, kNoVariant},
      });

  std::vector<std::string> seventeen;
  for (int k = 0; k < 17; ++k) seventeen.push_back("op." + std::to_string(k));
  const std::string limits =
      "operations must contain 1..16 distinct canonical IDs; group several schema_get calls when more are needed";
  EXPECT_EQ(check_schema_request_ids({{}}).error().message, limits);
  EXPECT_EQ(check_schema_request_ids({seventeen}).error().message, limits);
  EXPECT_EQ(check_schema_request_ids({{"a", "b", "a"}}).error().message, limits);
  seventeen.pop_back();
  EXPECT_TRUE(check_schema_request_ids({seventeen}).has_value());

  const json::Json root = schema_request_contract();
  EXPECT_EQ(root["title"], "SchemaRequest");
  EXPECT_FALSE(root.contains("$defs"));
  ASSERT_EQ(root["anyOf"].size(), 2u);
  EXPECT_EQ(
      root["anyOf"][0],
      json::Json(
          {{"type", "object"},
           {"additionalProperties", false},
           {"properties",
            {{"operation",
              {{"type", "string"},
               {"description", "Canonical dotted operation ID, for example `memos.count`, not its MCP tool name."}}}}},
           {"required", {"operation"}}}));
  const json::Json& operations = root["anyOf"][1]["properties"]["operations"];
  EXPECT_EQ(operations["minItems"], 1);
  EXPECT_EQ(operations["maxItems"], 16);
  EXPECT_EQ(operations["uniqueItems"], true);
  EXPECT_FALSE(operations.contains("minLength"));
  EXPECT_FALSE(root["anyOf"][1].contains("title"));
}

TEST(SelfDescriptionRequests, OperationRequests) {
  expect_normaliser_cases(
      &normalise_request<OperationRequest>,
      {
          {R"({"operation_id":"x"})", R"({"operation_id":"x"})"},
          {R"(["x"])", R"({"operation_id":"x"})"},
          {R"({"operation_id":"x","extra":1})", nullptr, "unknown field `extra`, expected `operation_id`", "extra"},
          {"{}", nullptr, "missing field `operation_id`"},
          {"[]", nullptr, "invalid length 0, expected struct OperationRequest with 1 element"},
          {R"(["x","y"])", nullptr, "invalid length 2, expected fewer elements in array"},
          {"7", nullptr, "invalid type: integer `7`, expected struct OperationRequest"},
          {R"({"operation_id":7})", nullptr, "invalid type: integer `7`, expected a string", "operation_id"},
      });
  expect_normaliser_cases(
      &normalise_request<OperationKeyRequest>,
      {
          {R"(["memos.update","k"])", R"({"idempotency_key":"k","operation":"memos.update"})"},
          {R"({"operation":"memos.update","idempotency_key":""})",
           R"({"idempotency_key":"","operation":"memos.update"})"},
          {R"({"idempotency_key":"k"})", nullptr, "missing field `operation`"},
          {"{}", nullptr, "missing field `operation`"},
          {R"({"key":"k"})", nullptr, "unknown field `key`, expected `operation` or `idempotency_key`", "key"},
          {"[]", nullptr, "invalid length 0, expected struct OperationKeyRequest with 2 elements"},
          {R"(["memos.update"])", nullptr, "invalid length 1, expected struct OperationKeyRequest with 2 elements"},
          {R"(["a","b","c"])", nullptr, "invalid length 3, expected fewer elements in array"},
          {"true", nullptr, "invalid type: boolean `true`, expected struct OperationKeyRequest"},
      });

  const json::Json key = root_contract<OperationKeyRequest>();
  EXPECT_EQ(key["required"], json::Json::array({"operation", "idempotency_key"}));
  EXPECT_EQ(key["properties"]["idempotency_key"]["description"],
            "The original request's key. This read lookup does not generate a new retry key.");
  EXPECT_EQ(root_contract<OperationRequest>()["properties"], json::Json({{"operation_id", {{"type", "string"}}}}));
}

TEST(SelfDescriptionResults, IdentityAndSchemaResponse) {
  const json::Json identity = root_contract<AppConnectionIdentity>();
  EXPECT_EQ(identity["required"], json::Json::array({"api_version", "profile_id", "instance_id"}));
  EXPECT_FALSE(identity.contains("additionalProperties"));
  EXPECT_EQ(identity["properties"]["api_version"]["format"], "uint32");

  const json::Json response = schema_response_contract();
  EXPECT_EQ(response["title"], "SchemaResponse");
  EXPECT_EQ(response["anyOf"],
            json::Json::array({{{"$ref", "#/$defs/OperationDescriptor"}}, {{"$ref", "#/$defs/SchemaPage"}}}));
  const json::Json& descriptor = response["$defs"]["OperationDescriptor"];
  ASSERT_EQ(descriptor["required"].size(), 15u);
  EXPECT_EQ(descriptor["required"][6], "result_kind");
  EXPECT_EQ(descriptor["required"][7], "memo_citation_effect");
  EXPECT_FALSE(descriptor.contains("additionalProperties"));
  EXPECT_EQ(descriptor["properties"]["input_schema"], true);
  EXPECT_EQ(descriptor["properties"]["result_resource_kind"]["anyOf"][1], json::Json({{"type", "null"}}));
  EXPECT_EQ(response["$defs"]["SchemaPage"]["additionalProperties"], false);
  for (const char* name : {"OperationGuidance", "Effect", "ResultKind", "ResourceKind", "MemoCitationEffect",
                           "ResourcePrecondition", "RevisionRole"})
    EXPECT_TRUE(response["$defs"].contains(name)) << name;
  EXPECT_EQ(response["$defs"]["OperationGuidance"]["properties"]["examples"],
            json::Json({{"type", "array"},
                        {"items", true},
                        {"description", "Schema-valid examples use illustrative placeholders, never live targets."}}));
}

}  // namespace
}  // namespace quillet::application_api_types
