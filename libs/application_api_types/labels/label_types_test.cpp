#include "application_api_types/labels/label_types.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::normalized_text;

TEST(LabelTypes, NormaliseToTheirCanonicalForms) {
  EXPECT_EQ(normalized_text<LabelRequest>(R"({"label_id":""})"), R"({"label_id":""})");
  EXPECT_EQ(normalized_text<LabelCreateRequest>(R"({"name":"n","idempotency_key":"k"})"),
            R"({"color":null,"idempotency_key":"k","name":"n"})");
  EXPECT_EQ(normalized_text<LabelCreateRequest>(R"(["n",null,"k"])"),
            R"({"color":null,"idempotency_key":"k","name":"n"})");
  const std::string kept = R"({"color":{"action":"keep"},"expected_revision":"r","idempotency_key":"k",)"
                           R"("label_id":"l","name":null})";
  EXPECT_EQ(normalized_text<LabelUpdateRequest>(R"({"label_id":"l","expected_revision":"r","idempotency_key":"k"})"),
            kept);
  EXPECT_EQ(normalized_text<LabelUpdateRequest>(R"(["l","r","k",null])"), kept);
  EXPECT_EQ(normalized_text<LabelUpdateRequest>(
                R"({"label_id":"l","expected_revision":"r","idempotency_key":"k","color":{"action":"clear"}})"),
            R"({"color":{"action":"clear"},"expected_revision":"r","idempotency_key":"k","label_id":"l","name":null})");
  EXPECT_EQ(normalized_text<AssignmentRequest>(
                R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","label_ids":["a","a","b"]})"),
            R"({"expected_revision":"r","idempotency_key":"k","label_ids":["a","a","b"],"memo_id":"m"})");
  EXPECT_EQ(normalized_text<AssignmentRequest>(R"(["m","r","k",[]])"),
            R"({"expected_revision":"r","idempotency_key":"k","label_ids":[],"memo_id":"m"})");
}

TEST(LabelTypes, Refusals) {
  test_support::expect_refusals<LabelRequest>({
      {R"({"label_id":"l","kind":"tag"})", "unknown field `kind`, expected `label_id`", "kind"},
      {R"(null)", "invalid type: null, expected struct LabelRequest", "."},
  });
  test_support::expect_refusals<LabelCreateRequest>({
      {R"({"name":"n"})", "missing field `idempotency_key`", "."},
      {R"(["n","k"])", "invalid length 2, expected struct LabelCreateRequest with 3 elements", "."},
  });
  test_support::expect_refusals<LabelUpdateRequest>({
      {R"({"label_id":"l","expected_revision":"r","idempotency_key":"k","color":null})",
       "invalid type: null, expected internally tagged enum FieldUpdate", "color"},
      // `kind` sorts before `label_id`, so the unknown key is met first.
      {R"({"label_id":5,"kind":"tag","expected_revision":"r","idempotency_key":"k"})",
       "unknown field `kind`, expected one of `label_id`, `expected_revision`, `idempotency_key`, `name`, `color`",
       "kind"},
      {R"({"label_id":5,"expected_revision":"r","idempotency_key":"k"})",
       "invalid type: integer `5`, expected a string", "label_id"},
      {R"(["l","r","k",null,{"action":"keep"},1])", "invalid length 6, expected fewer elements in array", "."},
  });
  test_support::expect_refusals<LabelDeleteRequest>({
      {R"({"label_id":"l","expected_revision":"r","idempotency_key":"k"})",
       "missing field `expected_assignments_revision`", "."},
  });
  test_support::expect_refusals<AssignmentRequest>({
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})", "missing field `label_ids`", "."},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","label_ids":null})",
       "invalid type: null, expected a sequence", "label_ids"},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","label_ids":["a",7]})",
       "invalid type: integer `7`, expected a string", "label_ids[1]"},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","label_ids":[],"label_id":"a"})",
       "unknown field `label_id`, expected one of `memo_id`, `expected_revision`, `idempotency_key`, `label_ids`",
       "label_id"},
      {R"(["m","r","k"])", "invalid length 3, expected struct AssignmentRequest with 4 elements", "."},
  });
}

TEST(LabelTypes, SchemasAndResults) {
  const json::Json snapshot = json::root_schema<LabelSnapshot>();
  EXPECT_EQ(snapshot["required"],
            json::Json::array({"label_id", "revision", "name", "assigned_memo_count", "assignments_revision"}));
  EXPECT_EQ(snapshot["additionalProperties"], false);
  EXPECT_EQ(snapshot["properties"]["assigned_memo_count"],
            (json::Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}}));
  const json::Json update = json::root_schema<LabelUpdateRequest>();
  EXPECT_EQ(update["properties"]["color"],
            (json::Json{{"$ref", "#/$defs/FieldUpdate"}, {"default", {{"action", "keep"}}}}));
  EXPECT_EQ(update["required"], json::Json::array({"label_id", "expected_revision", "idempotency_key"}));
  const json::Json result = json::root_schema<LabelMutationResult>();
  EXPECT_FALSE(result.contains("additionalProperties"));
  EXPECT_EQ(result["required"], json::Json::array({"operation_id", "affected_ids", "status"}));
  EXPECT_EQ(result["properties"]["label"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/LabelSnapshot"}}, {{"type", "null"}}}},
                        {"description", "Actual normalized name, color and version from the transaction."}}));
  const json::Json page = json::root_schema<LabelPage>();
  EXPECT_EQ(page["properties"]["items"],
            (json::Json{{"type", "array"}, {"items", {{"$ref", "#/$defs/LabelSnapshot"}}}}));
  EXPECT_EQ(page["additionalProperties"], false);

  const LabelSnapshot label{"l", "r", "n", std::nullopt, 2, "ar"};
  EXPECT_EQ(json::to_value(label)["color"], nullptr);
  const MutationResult receipt{"op", {"l"}, std::nullopt, "committed", {}, {}};
  EXPECT_FALSE(json::to_value(LabelMutationResult{receipt, std::nullopt}).contains("label"));
  quillet::test_support::expect_round_trip(LabelMutationResult{receipt, label});
  quillet::test_support::expect_round_trip(LabelPage{{label}, "c"});
}

}  // namespace
}  // namespace quillet::application_api_types
