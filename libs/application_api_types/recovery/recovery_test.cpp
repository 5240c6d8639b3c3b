#include "application_api_types/recovery/recovery.h"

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

const RetainedDraftSnapshot kDraft{"m", "c", "editing:x", "r", "b", TextLayer::Processed, "T", "u", 3, "d"};

TEST(RecoveryRecords, RoundTripsAndWrittenForms) {
  test_support::expect_round_trip(kDraft);
  test_support::expect_round_trip(RecoveryText{kDraft, "abc", 4, 7});
  test_support::expect_round_trip(RecoveryDiscardResult{"o", "discarded", "m", "c"});
  test_support::expect_round_trip(
      RecoveryContinueRequest{EditorMutationTarget{"m", TextLayer::Processed, "e", "d", "r"}, "c", "cr", "k"});
  const json::Json page = json::to_value(RecoveryPage{});
  EXPECT_EQ(page["items"], json::Json::array());
  EXPECT_TRUE(page.contains("next_cursor") && page["next_cursor"].is_null());
  const json::Json text = json::to_value(RecoveryText{kDraft, "", 0, std::nullopt});
  EXPECT_TRUE(text.contains("next_offset") && text["next_offset"].is_null());
}

TEST(RecoveryRequests, ListGetAndRead) {
  expect_normaliser_cases(
      &normalise_request<RecoveryListRequest>,
      {
          {R"({"memo_id":"m"})", R"({"cursor":null,"limit":50,"memo_id":"m"})"},
          {R"({"memo_id":"m","limit":0})", R"({"cursor":null,"limit":0,"memo_id":"m"})"},
          {R"(["m",10,null])", R"({"cursor":null,"limit":10,"memo_id":"m"})"},
          {R"({"memo_id":"m","limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"memo_id":"m","limit":2.5})", nullptr, "invalid type: floating point `2.5`, expected usize", "limit"},
          {R"({"memo_id":"m","limit":"10"})", nullptr, "invalid type: string \"10\", expected usize", "limit"},
          {R"({"memo_id":"m","limit":null})", nullptr, "invalid type: null, expected usize", "limit"},
          // The defaulted limit is passed over, the optional cursor is not.
          {R"(["m"])", nullptr, "invalid length 2, expected struct RecoveryListRequest with 3 elements"},
          {R"(["m",10])", nullptr, "invalid length 2, expected struct RecoveryListRequest with 3 elements"},
          {R"(["m",10,null,1])", nullptr, "invalid length 4, expected fewer elements in array"},
          {R"({"memo_id":"m","reason":"x"})", nullptr,
           "unknown field `reason`, expected one of `memo_id`, `limit`, `cursor`", "reason"},
          {"1", nullptr, "invalid type: integer `1`, expected struct RecoveryListRequest"},
      });
  expect_normaliser_cases(
      &normalise_request<RecoveryGetRequest>,
      {
          {R"({"memo_id":"m","recovery_id":"c"})", R"({"expected_revision":null,"memo_id":"m","recovery_id":"c"})"},
          {R"({"memo_id":"m","recovery_id":"c","expected_revision":null})",
           R"({"expected_revision":null,"memo_id":"m","recovery_id":"c"})"},
          {R"(["m","c"])", nullptr, "invalid length 2, expected struct RecoveryGetRequest with 3 elements"},
      });
  expect_normaliser_cases(
      &normalise_request<RecoveryReadRequest>,
      {
          {R"({"memo_id":"m","recovery_id":"c","expected_revision":"r"})",
           R"({"expected_revision":"r","length":null,"memo_id":"m","offset":0,"recovery_id":"c"})"},
          {R"({"memo_id":"m","recovery_id":"c"})", nullptr, "missing field `expected_revision`"},
          {R"(["m","c","r"])", nullptr, "invalid length 4, expected struct RecoveryReadRequest with 5 elements"},
          {R"(["m","c","r",0])", nullptr, "invalid length 4, expected struct RecoveryReadRequest with 5 elements"},
      });
}

TEST(RecoveryRequests, DiscardAndContinue) {
  expect_normaliser_cases(
      &normalise_request<RecoveryDiscardRequest>,
      {
          {R"(["m","c","r","k"])",
           R"({"expected_revision":"r","idempotency_key":"k","memo_id":"m","recovery_id":"c"})"},
          {R"({"memo_id":"m","recovery_id":"c"})", nullptr, "missing field `expected_revision`"},
          {R"(["m","c"])", nullptr, "invalid length 2, expected struct RecoveryDiscardRequest with 4 elements"},
      });
  expect_normaliser_cases(
      &normalise_request<RecoveryContinueRequest>,
      {
          {R"({"target":["m","source","e","d","r"],"recovery_id":"c","expected_recovery_revision":"cr",)"
           R"("idempotency_key":"k"})",
           R"({"expected_recovery_revision":"cr","idempotency_key":"k","recovery_id":"c","target":{)"
           R"("editor_session_id":"e","expected_draft_revision":"d","expected_revision":"r","memo_id":"m",)"
           R"("text_layer":"source"}})"},
          {R"({"target":{"memo_id":"m"},"recovery_id":"c","expected_recovery_revision":"cr","idempotency_key":"k"})",
           nullptr, "missing field `editor_session_id`", "target"},
          {R"({"target":["m","source","e","d","r"],"recovery_id":"c","expected_recovery_revision":"cr",)"
           R"("idempotency_key":"k","reason":"x"})",
           nullptr,
           "unknown field `reason`, expected one of `target`, `recovery_id`, `expected_recovery_revision`, "
           "`idempotency_key`",
           "reason"},
      });
}

TEST(RecoverySchemas, RequiredLists) {
  struct Case {
    json::Json schema;
    const char* required;
  };
  const Case cases[] = {
      {json::root_schema<RetainedDraftSnapshot>(),
       R"(["memo_id","recovery_id","conflict_id","revision","baseline_revision","text_layer","title","updated_at",)"
       R"("body_bytes","content_digest"])"},
      {json::root_schema<RecoveryListRequest>(), R"(["memo_id"])"},
      {json::root_schema<RecoveryGetRequest>(), R"(["memo_id","recovery_id"])"},
      {json::root_schema<RecoveryReadRequest>(), R"(["memo_id","recovery_id","expected_revision"])"},
      {json::root_schema<RecoveryPage>(), R"(["items"])"},
      {json::root_schema<RecoveryText>(), R"(["recovery","markdown","offset"])"},
      {json::root_schema<RecoveryDiscardRequest>(),
       R"(["memo_id","recovery_id","expected_revision","idempotency_key"])"},
      {json::root_schema<RecoveryDiscardResult>(), R"(["operation_id","status","memo_id","recovery_id"])"},
      {json::root_schema<RecoveryContinueRequest>(),
       R"(["target","recovery_id","expected_recovery_revision","idempotency_key"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schema["title"].get<std::string>());
    EXPECT_EQ(c.schema["required"], *json::parse(c.required));
    EXPECT_EQ(c.schema["additionalProperties"], false);
    // No description anywhere in these schemas.
    EXPECT_EQ(c.schema.dump().find("description"), std::string::npos);
  }
  EXPECT_EQ(json::root_schema<RecoveryListRequest>()["properties"]["limit"]["default"], 50);
  EXPECT_EQ(json::root_schema<RecoveryReadRequest>()["properties"]["offset"]["default"], 0);
  EXPECT_TRUE(json::root_schema<RecoveryText>()["$defs"].contains("RetainedDraftSnapshot"));
}

}  // namespace
}  // namespace quillet::application_api_types
