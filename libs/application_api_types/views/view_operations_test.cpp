#include "application_api_types/views/view_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

TEST(ViewOperations, FourDescriptorsInBuildOrder) {
  const std::vector<OperationDescriptor> ops = build_view_operations();
  const auto none = MemoCitationEffect::None;
  const auto view = ResourceKind::ViewScope;
  test_support::expect_descriptor_cases(
      ops, {
               {"navigation.open", "view_scope", Effect::Write, ResultKind::ViewOperation, view, none, true, true, 1,
                "NavigationOpenRequest", "ViewOperationResult"},
               {"views.list", "view_scope", Effect::Read, ResultKind::Views, view, none, false, false, 0,
                "ViewsListRequest", "ViewsPage"},
               {"views.get", "view_scope", Effect::Read, ResultKind::View, view, none, false, false, 0,
                "ViewGetRequest", "ViewSnapshot"},
               {"views.update", "view_scope", Effect::Write, ResultKind::ViewOperation, view, none, true, true, 1,
                "ViewUpdateRequest", "ViewOperationResult"},
           });
  const std::size_t lengths[] = {430, 161, 266, 377};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(ops[i].id);
    EXPECT_EQ(ops[i].description.size(), lengths[i]);
    EXPECT_EQ(ops[i].guidance.domain, "context");
  }
  for (const std::size_t write : {0u, 3u}) {
    const ResourcePrecondition& p = ops[write].preconditions[0];
    EXPECT_EQ(p.kind, ResourceKind::ViewScope);
    EXPECT_EQ(p.id_path, "/scope_id");
    EXPECT_EQ(p.revision_path, "/expected_revision");
    EXPECT_EQ(p.owner_path, std::nullopt);
    EXPECT_EQ(ops[write].guidance.related_operations, (std::vector<std::string>{"views.list", "views.get"}));
    EXPECT_EQ(ops[write].input_schema["required"],
              *core::json::parse(R"(["scope_id","expected_revision",")" +
                                 std::string(write == 0 ? "target" : "action") + R"(","idempotency_key"])"));
  }
  EXPECT_EQ(ops[3].cli_command, "qlt views update");
  EXPECT_EQ(ops[0].cli_command, "qlt navigation open");
  EXPECT_EQ(ops[1].guidance.use_when, ops[1].description);
  EXPECT_NE(ops[3].guidance.use_when, ops[3].description);
  ASSERT_EQ(ops[3].guidance.examples.size(), 1u);
  // The worked examples are accepted by their operations (the memo target's canonical form adds its nulls).
  EXPECT_EQ(ops[3].normalise(ops[3].guidance.examples[0]).value(), ops[3].guidance.examples[0]);
  EXPECT_EQ(ops[0].normalise(ops[0].guidance.examples[0]).value()["target"]["plan_id"], nullptr);
  EXPECT_EQ(ops[0].output_schema, ops[3].output_schema);
  EXPECT_TRUE(ops[2].output_schema["$defs"].contains("ViewState"));
  EXPECT_FALSE(ops[1].input_schema.contains("$defs"));
}

}  // namespace
}  // namespace quillet::application_api_types
