#include "application_api_types/links/link_records.h"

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

constexpr const char* kFirstPage = R"({"cursor":null,"kind":null,"limit":50,"memo_id":"m","selection_id":null})";

TEST(LinkPageRequests, Normalise) {
  expect_normaliser_cases(
      &normalise_request<LinkPageRequest>,
      {
          {R"({"memo_id":"m"})", kFirstPage},
          {kFirstPage, kFirstPage},
          {R"({"memo_id":"","limit":1000,"kind":{"selection":null}})",
           R"({"cursor":null,"kind":"selection","limit":1000,"memo_id":"","selection_id":null})"},
          {R"(["m",null,null,20,null])", R"({"cursor":null,"kind":null,"limit":20,"memo_id":"m","selection_id":null})"},
          {R"({"memo_id":"m","limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"memo_id":"m","limit":2.5})", nullptr, "invalid type: floating point `2.5`, expected usize", "limit"},
          {R"({"memo_id":"m","limit":null})", nullptr, "invalid type: null, expected usize", "limit"},
          {R"({"memo_id":"m","kind":"Memo"})", nullptr, "unknown variant `Memo`, expected `memo` or `selection`",
           "kind"},
          {R"({"memo_id":"m","kind":{}})", nullptr, "invalid value: map, expected map with a single key", "kind"},
          {R"({"memo_id":"m","kind":1})", nullptr, "invalid type: integer `1`, expected string or map", "kind"},
          {R"({"memoId":"m"})", nullptr,
           "unknown field `memoId`, expected one of `memo_id`, `selection_id`, `kind`, `limit`, `cursor`", "memoId"},
          {"{}", nullptr, "missing field `memo_id`"},
          {R"(["m",null,null])", nullptr, "invalid length 4, expected struct LinkPageRequest with 5 elements"},
          {R"(["m"])", nullptr, "invalid length 1, expected struct LinkPageRequest with 5 elements"},
          {R"(["m",null,"x",50,null])", nullptr, "unknown variant `x`, expected `memo` or `selection`", "[2]"},
          {"null", nullptr, "invalid type: null, expected struct LinkPageRequest"},
      });
}

TEST(LinkRecords, SchemasAndRoundTrips) {
  const json::Json request = json::root_schema<LinkPageRequest>();
  EXPECT_EQ(request["required"], json::Json::array({"memo_id"}));
  EXPECT_EQ(request["properties"]["limit"]["default"], 50);
  const json::Json page = json::root_schema<LinkPage>();
  EXPECT_EQ(page["required"], json::Json::array({"items"}));
  EXPECT_FALSE(page["$defs"]["LinkOwner"].contains("additionalProperties"));
  EXPECT_EQ(page["$defs"]["LinkOwner"]["properties"]["anchor_present"]["type"],
            json::Json::array({"boolean", "null"}));

  const LinkSnapshot link{"l", "lr", LinkKind::Selection, {"m1", "s1", "r1", true}, {"m2", "s2", "r2", false}};
  test_support::expect_round_trip(link);
  test_support::expect_round_trip(LinkPage{{link}, "next"});
  // Open records admit members they do not declare.
  EXPECT_TRUE(json::decode_value<LinkOwner>(*json::parse(R"({"memo_id":"m","revision":"r","x":1})")).has_value());
}

}  // namespace
}  // namespace quillet::application_api_types
