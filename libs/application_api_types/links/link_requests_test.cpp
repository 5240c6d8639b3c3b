#include "application_api_types/links/link_requests.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

constexpr const char* kEnds = R"("source":{"memo_id":"a","expected_revision":"ra"},"target":["b","s","rb"])";

TEST(LinkRequests, Create) {
  expect_normaliser_cases(
      &normalise_request<LinkCreateRequest>,
      {
          {R"([["a",null,"ra"],["b","s","rb"],""])",
           R"({"idempotency_key":"","source":{"expected_revision":"ra","memo_id":"a","selection_id":null},
               "target":{"expected_revision":"rb","memo_id":"b","selection_id":"s"}})"},
          {R"({"source":{"memo_id":1,"expected_revision":"r"},"target":["b",null,"rb"],"idempotency_key":"k"})",
           nullptr, "invalid type: integer `1`, expected a string", "source.memo_id"},
          {R"({"source":["a",null,"ra"],"target":{"memo_id":"b","expected_revision":"r","revision":"x"},
               "idempotency_key":"k"})",
           nullptr, "unknown field `revision`, expected one of `memo_id`, `selection_id`, `expected_revision`",
           "target.revision"},
          {R"({"source":{"memo_id":"a"},"target":["b",null,"rb"],"idempotency_key":"k"})", nullptr,
           "missing field `expected_revision`", "source"},
          {R"({"source":["a",null,"ra"],"target":["b",null,"rb"]})", nullptr, "missing field `idempotency_key`"},
          {R"([["a",null,"ra"],["b",null,"rb"]])", nullptr,
           "invalid length 2, expected struct LinkCreateRequest with 3 elements"},
      });
  expect_normaliser_cases(
      &normalise_request<LinkCreateManyRequest>,
      {
          {R"({"sources":[["a","ra"],["a","ra"]],"target":["t","rt"],"idempotency_key":"k"})",
           R"({"idempotency_key":"k","sources":[{"expected_revision":"ra","memo_id":"a"},
               {"expected_revision":"ra","memo_id":"a"}],"target":{"expected_revision":"rt","memo_id":"t"}})"},
          {R"({"sources":[],"target":["t","rt"],"idempotency_key":"k"})",
           R"({"idempotency_key":"k","sources":[],"target":{"expected_revision":"rt","memo_id":"t"}})"},
          {R"({"sources":[["a","ra"],["b","rb"],["c",3]],"target":["t","rt"],"idempotency_key":"k"})", nullptr,
           "invalid type: integer `3`, expected a string", "sources[2][1]"},
          {R"({"sources":{},"target":["t","rt"],"idempotency_key":"k"})", nullptr,
           "invalid type: map, expected a sequence", "sources"},
      });
}

TEST(LinkRequests, Remove) {
  expect_normaliser_cases(
      &normalise_request<LinkRemoveRequest>,
      {
          {(std::string("{") + kEnds + R"(,"expected_revision":"","idempotency_key":"k"})").c_str(),
           R"({"expected_revision":"","idempotency_key":"k",
               "source":{"expected_revision":"ra","memo_id":"a","selection_id":null},
               "target":{"expected_revision":"rb","memo_id":"b","selection_id":"s"}})"},
          {(std::string("{") + kEnds + R"(,"expected_revision":null,"idempotency_key":"k"})").c_str(), nullptr,
           "invalid type: null, expected a string", "expected_revision"},
          {(std::string("{") + kEnds + R"(,"expected_revision":"r","idempotency_key":"k","link_id":"l"})").c_str(),
           nullptr,
           "unknown field `link_id`, expected one of `source`, `target`, `expected_revision`, `idempotency_key`",
           "link_id"},
          {"{}", nullptr, "missing field `source`"},
          {R"([["a",null,"ra"],["b",null,"rb"],"r"])", nullptr,
           "invalid length 3, expected struct LinkRemoveRequest with 4 elements"},
          {R"([["a",null,"ra"],["b",null,"rb"],"r","k",1])", nullptr,
           "invalid length 5, expected fewer elements in array"},
          {"null", nullptr, "invalid type: null, expected struct LinkRemoveRequest"},
      });
  expect_normaliser_cases(
      &normalise_request<LinkRemoveManyRequest>,
      {
          {R"({"items":[],"idempotency_key":"k"})", R"({"idempotency_key":"k","items":[]})"},
          {R"({"items":[["l",["a",null,"ra"],["b",null,"rb"],"r"],["l",["a",null,"ra"],["b",null,"rb"],"r",{}]],
               "idempotency_key":"k"})",
           nullptr, "invalid length 5, expected fewer elements in array", "items[1]"},
          {R"({"items":[{"link_id":"l","extra":1}],"idempotency_key":"k"})", nullptr,
           "unknown field `extra`, expected one of `link_id`, `source`, `target`, `expected_revision`",
           "items[0].extra"},
          {R"({"items":["l"],"idempotency_key":"k"})", nullptr,
           "invalid type: string \"l\", expected struct LinkRemoval", "items[0]"},
          {R"({"items":[]})", nullptr, "missing field `idempotency_key`"},
          {R"({"idempotency_key":"k","zzz":1})", nullptr, "unknown field `zzz`, expected `items` or `idempotency_key`",
           "zzz"},
      });
}

TEST(LinkRequests, Schemas) {
  const json::Json create = json::root_schema<LinkCreateRequest>();
  EXPECT_EQ(create["$defs"]["LinkEndpointPrecondition"]["required"],
            json::Json::array({"memo_id", "expected_revision"}));
  const json::Json many = json::root_schema<LinkRemoveManyRequest>();
  EXPECT_EQ(many["properties"]["items"]["minItems"], 1);
  EXPECT_FALSE(many["properties"]["idempotency_key"].contains("minLength"));
  EXPECT_TRUE(many["$defs"].contains("LinkRemoval"));
  EXPECT_FALSE(json::root_schema<LinkCreateManyRequest>()["properties"]["sources"].contains("minItems"));
}

}  // namespace
}  // namespace quillet::application_api_types
