#include "application_api_types/screen/screen_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

TEST(ScreenOperations, ThreeReadsInBuildOrder) {
  const std::vector<OperationDescriptor> ops = build_screen_operations();
  const auto none = MemoCitationEffect::None;
  const auto view = ResourceKind::ViewScope;
  test_support::expect_descriptor_cases(
      ops, {
               {"app.context", "view_scope", Effect::Read, ResultKind::AppContext, view, none, false, false, 0,
                "AppContextRequest", "AppContextSnapshot"},
               {"screen.read_document", "view_scope", Effect::Read, ResultKind::VisibleDocument, view, none, false,
                false, 0, "ScreenDocumentRequest", "VisibleMarkdownPage"},
               {"screen.capture", "view_scope", Effect::Read, ResultKind::ScreenCapture, view, none, false, false, 0,
                "ScreenCaptureRequest", "ScreenCaptureResult"},
           });
  const std::size_t lengths[] = {619, 455, 407};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(ops[i].id);
    EXPECT_EQ(ops[i].description.size(), lengths[i]);
    EXPECT_EQ(ops[i].guidance.domain, "context");
    EXPECT_FALSE(ops[i].input_schema.contains("required"));
    EXPECT_EQ(ops[i].input_schema["additionalProperties"], false);
  }
  EXPECT_EQ(ops[0].cli_command, "qlt call app.context --input REQUEST.json");
  EXPECT_EQ(ops[1].cli_command, "qlt screen read-document");
  EXPECT_EQ(ops[2].cli_command, "qlt screen capture");
  EXPECT_EQ(ops[1].e2e_case_ids, (std::vector<std::string>{"mcp.screen.read_document"}));
  EXPECT_EQ(ops[0].guidance.use_when.substr(0, ops[0].description.size()), ops[0].description);
  EXPECT_EQ(ops[0].guidance.related_operations,
            (std::vector<std::string>{"screen.read_document", "editor.get_draft", "memos.get", "plans.list",
                                      "memos.neighbors"}));
  ASSERT_EQ(ops[0].guidance.examples.size(), 1u);
  EXPECT_EQ(ops[0].guidance.examples[0], *core::json::parse(R"({"metadata_groups":["labels"]})"));
  EXPECT_EQ(ops[1].guidance.use_when, ops[1].description);
  EXPECT_TRUE(ops[2].guidance.related_operations.empty());
  EXPECT_EQ(ops[0].input_schema["$defs"].size(), 1u);
  EXPECT_FALSE(ops[1].input_schema.contains("$defs"));
  EXPECT_FALSE(ops[2].input_schema.contains("$defs"));
}

}  // namespace
}  // namespace quillet::application_api_types
