#include "agent_task/interp/call_inventory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::agent_task::interp {
namespace {

StepRecord tool_call_step(std::string tool, Json result_full, std::optional<std::string> error = std::nullopt) {
  StepRecord step;
  step.kind = ToolStep{std::move(tool)};
  step.result_full = std::move(result_full);
  step.error = std::move(error);
  return step;
}

ScopeVar scope_value(ValueSource source, Json value) {
  ScopeVar var;
  var.source = std::move(source);
  var.value = std::move(value);
  return var;
}

using Names = std::vector<std::string_view>;

TEST(CallInventory, EmptyRunCalledNothing) { EXPECT_TRUE(successful_call_tool_names({}, Scope{}).empty()); }

TEST(CallInventory, SuccessfulStepsThenScopeValues) {
  StepRecord agent_step;
  agent_step.kind = AgentStep{};
  agent_step.result_full = Json{{"answer", 1}};
  const std::vector<StepRecord> history = {
      tool_call_step("memos_get", Json{{"memo_id", "m"}}),
      tool_call_step("memos_list", Json{{"items", Json::array()}}, "failed"),
      tool_call_step("memos_list", nullptr),
      tool_call_step("no_such_tool", Json{{"ok", true}}),
      agent_step,
      tool_call_step("memos_get", Json::array()),
  };
  Scope scope;
  scope.vars["listed"] = scope_value(ToolSource{"memos_list"}, Json{{"items", Json::array()}});
  scope.vars["nothing"] = scope_value(ToolSource{"memos_search"}, nullptr);
  scope.vars["typed"] = scope_value(UserInputSource{}, "text");
  scope.vars["unknown"] = scope_value(ToolSource{"no_such_tool"}, 1);
  scope.order = {"removed", "listed", "nothing", "typed", "unknown"};
  EXPECT_EQ(successful_call_tool_names(history, scope), (Names{"memos_get", "memos_get", "memos_list"}));
}

}  // namespace
}  // namespace quillet::agent_task::interp
