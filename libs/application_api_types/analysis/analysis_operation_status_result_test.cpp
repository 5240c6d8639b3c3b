#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/operation_results/operation_status.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

using test_support::decode_case;
using test_support::expect_value_and_content_refusals;

const std::string kCompleted =
    R"("coverage":"given sources","operation_id":"op","result":{"summary":"s"},"sources":[],"status":"completed")";

TEST(AnalysisOperationStatusResult, ReadsTheCompletedResultAndPassesOverOtherKeys) {
  const auto status =
      decode_case<AnalysisOperationStatusResult>(R"({"editor_delivery":"applied","note":5,)" + kCompleted + "}");
  EXPECT_EQ(status.editor_delivery, EditorDeliveryStatus::Applied);
  EXPECT_EQ(status.result.operation_id, "op");
  EXPECT_EQ(status.result.coverage, "given sources");
  EXPECT_TRUE(status.result.inputs.empty());
}

TEST(AnalysisOperationStatusResult, RefusesAnIncompleteOrUndeliveredResult) {
  std::string running = "{" + kCompleted + R"(,"editor_delivery":"applied"})";
  running.replace(running.find(R"("completed")"), 11, R"("running")");
  expect_value_and_content_refusals<AnalysisOperationStatusResult>({
      {"{}", "missing field `editor_delivery`", "."},
      {R"({"editor_delivery":"applied"})", "missing field `status`", "."},
      {"{" + kCompleted + "}", "missing field `editor_delivery`", "."},
      // The completed result's members stand in the record's object: their failures are reported at their keys.
      {running, "unknown variant `running`, expected `completed`", "status"},
      {R"(["completed","op","c",[],[],null,"applied"])",
       "invalid type: sequence, expected struct AnalysisOperationStatusResult", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
