#include "agent_task/interp/committed_calls.h"

#include <utility>
#include <vector>

#include "core/crypto.h"
#include "core/json/members.h"
#include "core/json/write.h"
#include "core/text.h"

namespace quillet::agent_task::interp {

using application_api_types::ResultKind;

const OperationDescriptor* find_operation_descriptor(std::span<const OperationDescriptor> catalogue,
                                                     std::string_view tool_name) {
  for (const OperationDescriptor& d : catalogue) {
    if (d.tool_name == tool_name) return &d;
  }
  return nullptr;
}

Json canonical_json_copy(const Json& value) {
  Json out;
  std::vector<std::pair<const Json*, Json*>> todo{{&value, &out}};
  while (!todo.empty()) {
    auto [from, to] = todo.back();
    todo.pop_back();
    if (from->is_array()) {
      auto& items = (*to = Json::array()).get_ref<Json::array_t&>();
      items.resize(from->size());
      for (std::size_t k = 0; k < items.size(); ++k) todo.emplace_back(&(*from)[k], &items[k]);
    } else if (from->is_object()) {
      auto& members = (*to = Json::object()).get_ref<Json::object_t&>();
      for (const auto& [key, member] : from->get_ref<const Json::object_t&>())
        todo.emplace_back(&member, &members[key]);
    } else {
      *to = *from;
    }
  }
  return out;
}

std::optional<std::string> request_intent_fingerprint(const OperationDescriptor& operation, const Json& request) {
  if (!request.is_object()) return std::nullopt;
  // Written member by member instead of from an edited copy: the compact writer walks any depth without
  // recursion, and the program's objects already hold their members in canonical order.
  std::string text = "[";
  core::json::append_escaped(text, operation.id);
  text += ",{";
  bool first = true;
  for (const auto& [key, member] : request.get_ref<const Json::object_t&>()) {
    if (operation.requires_idempotency && key == "idempotency_key") continue;
    if (!first) text += ',';
    first = false;
    core::json::append_escaped(text, key);
    text += ':';
    core::json::append_compact(text, member);
  }
  text += "}]";
  return core::sha256_hex(text);
}

namespace {

const OperationDescriptor* tool_operation(const ScopeVar& var, std::span<const OperationDescriptor> catalogue) {
  const auto* tool = std::get_if<ToolSource>(&var.source);
  if (tool == nullptr) return nullptr;
  return find_operation_descriptor(catalogue, tool->name);
}

// The first candidate of one scope value that names the started run, by the table of start operations and
// result kinds.
const Json* run_candidate(const Json& value, ResultKind kind, std::string_view start_operation, std::string_view id_key,
                          std::string_view started_id) {
  const auto names_run = [&](const Json* candidate) {
    if (candidate == nullptr) return false;
    const std::string* id = core::json::find_string_member(*candidate, id_key);
    return id != nullptr && *id == started_id;
  };
  const auto member = [&](std::string_view key) { return core::json::find_member(value, key); };
  if (start_operation == "capture.start") {
    if (kind != ResultKind::Capture) return nullptr;
    const Json* capture = member("capture");
    return names_run(capture) ? capture : nullptr;
  }
  if (start_operation != "assistant.voice_start") return nullptr;
  switch (kind) {
    case ResultKind::AssistantVoice:
      return names_run(&value) ? &value : nullptr;
    case ResultKind::AssistantVoiceText: {
      const Json* voice = member("voice");
      return names_run(voice) ? voice : nullptr;
    }
    case ResultKind::AssistantVoices: {
      const Json* items = member("items");
      if (items == nullptr || !items->is_array()) return nullptr;
      for (const Json& item : *items) {
        if (names_run(&item)) return &item;
      }
      return nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace

bool committed_call_acknowledged(const std::map<std::string, ScopeVar>& vars, const CommittedApplicationCall& call,
                                 std::span<const OperationDescriptor> catalogue) {
  auto var = vars.find(call.out);
  if (var == vars.end()) return false;
  const OperationDescriptor* operation = tool_operation(var->second, catalogue);
  if (operation == nullptr || operation->id != call.operation) return false;
  const std::string* status = core::json::find_string_member(var->second.value, "status");
  if (status == nullptr || *status != "committed") return false;
  const std::string* operation_id = core::json::find_string_member(var->second.value, "operation_id");
  return operation_id != nullptr && *operation_id == call.operation_id;
}

bool same_plan_occurrence(const std::map<std::string, std::string>& first,
                          const std::map<std::string, std::string>& second) {
  auto plan = first.find("plan_id");
  if (plan == first.end()) return false;
  auto other_plan = second.find("plan_id");
  if (other_plan == second.end() || other_plan->second != plan->second) return false;
  auto date = first.find("instance_date");
  auto other_date = second.find("instance_date");
  if (date == first.end() || other_date == second.end()) return date == first.end() && other_date == second.end();
  return date->second == other_date->second;
}

std::optional<RunObservation> latest_run_observation(const Scope& scope, const ScopeVar& start,
                                                     std::string_view start_operation, std::string_view id_key,
                                                     std::string_view started_id,
                                                     std::span<const OperationDescriptor> catalogue) {
  std::optional<RunObservation> latest;
  for (const std::string& name : scope.order) {
    auto var = scope.vars.find(name);
    if (var == scope.vars.end() || var->second.written_at <= start.written_at) continue;
    const OperationDescriptor* operation = tool_operation(var->second, catalogue);
    if (operation == nullptr) continue;
    const Json* match = run_candidate(var->second.value, operation->result_kind, start_operation, id_key, started_id);
    if (match == nullptr) continue;
    if (!latest || var->second.written_at >= latest->written_at) latest = RunObservation{match, var->second.written_at};
  }
  return latest;
}

bool observed_run_ended(std::string_view state_key, std::string_view start_operation, const Json& observation) {
  const std::string* state = core::json::find_string_member(observation, state_key);
  if (state == nullptr ||
      (*state != "completed" && *state != "cancelled" && *state != "interrupted" && *state != "failed"))
    return false;
  if (start_operation != "capture.start") return true;
  auto microphone = observation.find("microphone_active");
  return microphone != observation.end() && microphone->is_boolean() && !microphone->get<bool>();
}

bool is_produced_output_variable(const Scope& scope, std::string_view name) {
  for (const auto& [key, output] : scope.produced_outputs) {
    if (output.variable == name) return true;
  }
  return false;
}

bool produced_outputs_current(const Scope& scope) {
  for (const auto& [key, output] : scope.produced_outputs) {
    auto var = scope.vars.find(output.variable);
    if (var == scope.vars.end() || var->second.written_at != output.generation) return false;
  }
  return true;
}

const WaveCheckpoint* matching_wave_checkpoint(std::span<const WaveCheckpoint> checkpoints,
                                               const std::function<std::string()>& step_plan_key) {
  if (checkpoints.empty() || checkpoints.front().format != 3) return nullptr;
  if (checkpoints.front().plan_key != step_plan_key()) return nullptr;
  return &checkpoints.front();
}

std::string committed_dataflow_message(std::optional<std::string_view> operation) {
  return core::concat({"Committed producer dataflow requires operation ", operation.value_or("return"),
                       " with its original argument/input bindings and declared output before another effect. "
                       "Complete this wave, then continue its remaining plan; do not change the observed count, "
                       "query or owner."});
}

}  // namespace quillet::agent_task::interp
