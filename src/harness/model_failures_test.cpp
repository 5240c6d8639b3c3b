#include "harness/model_failures.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillet::harness {
namespace {

TEST(ModelResponseFailure, DisplaysExactlyItsText) {
  struct Row {
    ModelResponseFailure failure;
    std::string text;
  };
  const std::vector<Row> rows = {
      {ModelResponseFailure::multiple_role_values(), "The model emitted more than one JSON response"},
      {ModelResponseFailure::model_tool_invocation(),
       "The model attempted tool execution instead of returning its JSON result"},
      {ModelResponseFailure::missing_role_submission(), "The model completed without its required role response"},
      {ModelResponseFailure::input_context_exceeded(), "The harness rejected the model input context"},
      {ModelResponseFailure::invalid_response("Reply is not JSON"), "Reply is not JSON"},
      {ModelResponseFailure::invalid_response(""), ""},
      {ModelResponseFailure::invalid_options("effort must be low, medium or high"),
       "effort must be low, medium or high"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.failure.display(), row.text);
    // Carried in the general error value, it keeps its type and its text.
    const core::Error carried = into_error(row.failure).wrap("Model call failed");
    const ModelResponseFailure* found = carried.find<ModelResponseFailure>();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind(), row.failure.kind());
    EXPECT_EQ(carried.cause()->message(), row.text);
  }
  EXPECT_EQ(core::Error("The model emitted more than one JSON response").find<ModelResponseFailure>(), nullptr);
}

}  // namespace
}  // namespace quillet::harness
