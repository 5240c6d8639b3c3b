#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/reports/report_records.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

constexpr const char* kCapabilitiesKeys =
    "unknown field `x`, expected one of `can_edit`, `can_create_reminder`, `can_create_agent_plan`, "
    "`can_select_text_layer`";

TEST(MutationResultForms, BareResultWritesEveryKey) {
  const auto bare = decode_case<MutationResult>(R"({"operation_id":"o","affected_ids":[],"status":"committed"})");
  EXPECT_EQ(json::write_compact(json::to_value(bare)),
            R"({"affected_ids":[],"memo":null,"operation_id":"o","resources":[],"status":"committed","warnings":[]})");
  EXPECT_EQ(decode_case<MutationResult>(R"({"operation_id":"o","affected_ids":[],"status":"committed","memo":null})"),
            bare);
  EXPECT_EQ(decode_case<MutationResult>(R"(["o",[],null,"committed"])"), bare);
  // Unknown keys are skipped at the top and in the memo; the status is any text.
  const auto full = decode_case<MutationResult>(
      R"({"operation_id":"o","affected_ids":["m"],"status":"accepted","extra":{"a":1},)"
      R"("memo":{"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":{"saved":null},"pinned":1,)"
      R"("capabilities":[true,false,true]},)"
      R"("warnings":[["DESTINATION_MISSING","f"]],"resources":[{"resource_id":"m","revision":"r","kind":"memo"}]})");
  ASSERT_TRUE(full.memo.has_value());
  EXPECT_EQ(full.status, "accepted");
  EXPECT_EQ(full.memo->lifecycle, Lifecycle::Saved);
  EXPECT_FALSE(full.memo->expires_at.has_value());
  EXPECT_FALSE(full.memo->capabilities.can_select_text_layer);
  EXPECT_EQ(full.warnings.at(0), MutationWarning(DestinationMissingWarning{"f"}));
  test_support::expect_round_trip(full);
  test_support::expect_names_round_trip<Lifecycle>();
}

TEST(MutationResultForms, Refusals) {
  test_support::expect_refusals<MutationResult>({
      {R"(["o",[],null])", "invalid length 3, expected struct MutationResult with 6 elements", "."},
      {R"(["o",[],null,"s",[],[],1])", "invalid length 7, expected fewer elements in array", "."},
      {R"({"operation_id":"o","status":"s"})", "missing field `affected_ids`", "."},
      {R"({"operation_id":"o","affected_ids":[1],"status":"s"})", "invalid type: integer `1`, expected a string",
       "affected_ids[0]"},
      {R"({"operation_id":"o","affected_ids":[],"status":"s","warnings":{}})",
       "invalid type: map, expected a sequence", "warnings"},
      {R"(1)", "invalid type: integer `1`, expected struct MutationResult", "."},
  });
  test_support::expect_refusals<MutationMemo>({
      {R"({"memo_id":"m","revision":"r","title":"t","source":"s","lifecycle":{},"capabilities":[true,true,true]})",
       "invalid value: map, expected map with a single key", "lifecycle"},
      {R"({"memo_id":"m","revision":"r","title":"t","source":"s","lifecycle":"Saved","capabilities":[true,true,true]})",
       "unknown variant `Saved`, expected `draft` or `saved`", "lifecycle"},
      {R"({"memo_id":"m","revision":"r","title":"t","source":"s","lifecycle":1,"capabilities":[true,true,true]})",
       "invalid type: integer `1`, expected string or map", "lifecycle"},
      {R"("m")", "invalid type: string \"m\", expected struct MutationMemo", "."},
  });
  test_support::expect_refusals<ObjectCapabilities>({
      {R"({"can_edit":true,"can_create_reminder":true,"can_create_agent_plan":true,"x":1})", kCapabilitiesKeys, "x"},
      {R"([true,true])", "invalid length 2, expected struct ObjectCapabilities with 4 elements", "."},
      {R"([true,true,true,true,true])", "invalid length 5, expected fewer elements in array", "."},
      {R"({"can_edit":1})", "invalid type: integer `1`, expected a boolean", "can_edit"},
  });
  test_support::expect_refusals<MutationWarning>({
      {R"({"kind":"DESTINATION_MISSING","folder_id":"f"})", "missing field `code`", "."},
      {R"({"code":"destination_missing","folder_id":"f"})",
       "unknown variant `destination_missing`, expected `DESTINATION_MISSING`", "code"},
      {R"({"code":"DESTINATION_MISSING","folder_id":"f","x":1})", "unknown field `x`, expected `folder_id`", "."},
      {R"({"code":1,"folder_id":"f"})", "invalid type: integer `1`, expected variant identifier", "code"},
      {R"([])", "missing field `code`", "."},
      {R"(["DESTINATION_MISSING"])",
       "invalid length 0, expected struct variant MutationWarning::DestinationMissing with 1 element", "."},
      {R"(["DESTINATION_MISSING","f","g"])", "invalid length 2, expected 1 element in sequence", "."},
  });
  test_support::expect_refusals<ResourceVersion>({
      {R"(["a","r","k",1])", "invalid length 4, expected fewer elements in array", "."},
      {R"(null)", "invalid type: null, expected struct ResourceVersion", "."},
  });
}

TEST(MutationResultForms, ReportDeletionResult) {
  const auto deleted = decode_case<ReportDeletionResult>(
      R"({"operation_id":"o","status":"committed","report_id":"r","removed_notification_count":2,)"
      R"("affected_ids":[],"x":1})");
  EXPECT_EQ(deleted, decode_case<ReportDeletionResult>(R"(["o","committed","r",2,[]])"));
  EXPECT_EQ(json::write_compact(json::to_value(deleted)),
            R"({"affected_ids":[],"operation_id":"o","removed_notification_count":2,"report_id":"r",)"
            R"("status":"committed"})");
  test_support::expect_refusals<ReportDeletionResult>({
      {R"(["o","committed","r",2])", "invalid length 4, expected struct ReportDeletionResult with 5 elements", "."},
      {R"(["o","committed","r",-2,[]])", "invalid value: integer `-2`, expected usize", "[3]"},
      {R"(["o","committed","r",2.5,[]])", "invalid type: floating point `2.5`, expected usize", "[3]"},
      {R"(false)", "invalid type: boolean `false`, expected struct ReportDeletionResult", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
