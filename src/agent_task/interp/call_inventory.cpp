#include "agent_task/interp/call_inventory.h"

#include <variant>

#include "application_api_types/catalogue.h"

namespace quillet::agent_task::interp {

namespace {

void add_catalogue_tool_name(std::string_view name, std::vector<std::string_view>& names) {
  if (const auto* operation = application_api_types::find_operation_descriptor(name))
    names.push_back(operation->tool_name);
}

}  // namespace

std::vector<std::string_view> successful_call_tool_names(std::span<const StepRecord> history, const Scope& scope) {
  std::vector<std::string_view> names;
  for (const StepRecord& step : history) {
    const auto* tool = std::get_if<ToolStep>(&step.kind);
    if (tool && !step.error && !step.result_full.is_null()) add_catalogue_tool_name(tool->tool, names);
  }
  for (const std::string& name : scope.order) {
    const auto var = scope.vars.find(name);
    if (var == scope.vars.end() || var->second.value.is_null()) continue;
    if (const auto* source = std::get_if<ToolSource>(&var->second.source)) add_catalogue_tool_name(source->name, names);
  }
  return names;
}

}  // namespace quillet::agent_task::interp
