#include "agent_task/task_context.h"

#include "core/json/codec_io.h"

namespace quillet::agent_task {

namespace json = core::json;

const json::UnitEnumSpec& describe(const AgentTaskState*) {
  static const auto spec =
      json::unit_enum<AgentTaskState>("AgentTaskState", {"running", "waiting_for_user", "completed", "failed"});
  return spec;
}

const json::UnitEnumSpec& describe(const ActivityPhase*) {
  static const auto spec = json::unit_enum<ActivityPhase>("ActivityPhase", {"working", "checking"});
  return spec;
}

const json::UnitEnumSpec& describe(const ErrorReason*) {
  static const auto spec = json::unit_enum<ErrorReason>("ErrorReason", {"cancelled", "execution_failed"});
  return spec;
}

Json AgentTaskContext::empty_memo_refs() {
  return Json{{"read", Json::array()},
              {"created", Json::array()},
              {"edited", Json::array()},
              {"deleted", Json::array()},
              {"cited", Json::array()}};
}

// Members that may be missing take their empty value in both forms (`defaulted`), except `final_answer` and
// `error`, which a positional array must hold; the six members without an empty value are required.
const json::RecordSpec& describe(const AgentTaskContext*) {
  using C = AgentTaskContext;
  static const auto spec = json::record<C>("AgentTaskContext", json::open)
                               .field<&C::assistant_chat_id>("assistant_chat_id", json::defaulted, json::omit_none)
                               .field<&C::display_request>("display_request", json::defaulted, json::omit_none)
                               .field<&C::completion_review>("completion_review", json::defaulted, json::omit_none)
                               .field<&C::completion_disputes>("completion_disputes", json::defaulted)
                               .field<&C::review_repair_tools>("review_repair_tools", json::defaulted, json::omit_empty)
                               .field<&C::activity_phase>("activity_phase", json::defaulted, json::omit_none)
                               .field<&C::execution_backend>("execution_backend", json::defaulted, json::omit_none)
                               .field<&C::strategy>("strategy", json::defaulted, json::omit_none)
                               .field<&C::application_model>("application_model", json::defaulted, json::omit_none)
                               .field<&C::report_id>("report_id")
                               .field<&C::session_id>("session_id")
                               .field<&C::execution_id>("execution_id", json::defaulted, json::omit_none)
                               .field<&C::task_input>("task_input", json::defaulted, json::omit_none)
                               .field<&C::bound_target>("bound_target", json::defaulted, json::omit_none)
                               .field<&C::prepared_task>("prepared_task", json::defaulted, json::omit_none)
                               .field<&C::request_context>("request_context", json::defaulted, json::omit_none)
                               .field<&C::contract_knowledge>("contract_knowledge", json::defaulted, json::omit_empty)
                               .field<&C::previous_intent>("previous_intent", json::defaulted, json::omit_none)
                               .field<&C::obligations>("obligations", json::defaulted, json::omit_none)
                               .field<&C::pending_final>("pending_final", json::defaulted, json::omit_none)
                               .field<&C::repair_final>("repair_final", json::defaulted, json::omit_none)
                               .field<&C::objective_intent>("objective_intent", json::defaulted, json::omit_none)
                               .field<&C::task_input_progress>("task_input_progress", json::defaulted, json::omit_empty)
                               .field<&C::user_request>("user_request")
                               .field<&C::replan_after_user_input>("replan_after_user_input", json::defaulted,
                                                                   json::omit_false)
                               .field<&C::state>("state")
                               .field<&C::scope>("scope")
                               .field<&C::history>("history")
                               .field<&C::history_effects_applied>("history_effects_applied", json::defaulted,
                                                                   json::omit_none)
                               .field<&C::final_answer>("final_answer")
                               .field<&C::error>("error")
                               .field<&C::error_reason>("error_reason", json::defaulted, json::omit_none)
                               .field<&C::instance_date>("instance_date", json::defaulted, json::omit_none)
                               .field<&C::memo_refs>("memo_refs", json::defaulted)
                               .field<&C::completed>("completed", json::defaulted)
                               .field<&C::committed_waves>("committed_waves", json::defaulted)
                               .field<&C::committed_next>("committed_next", json::defaulted, json::omit_none)
                               .build();
  return spec;
}

core::Result<AgentTaskContext> decode_agent_task_context(std::string_view text) {
  auto decoded = json::decode_text<AgentTaskContext>(text);
  if (!decoded) return core::fail(std::move(decoded.error().message));
  return std::move(*decoded);
}

std::string encode_agent_task_context(const AgentTaskContext& context) { return json::to_text(context); }

std::optional<core::Result<std::string>> rewrite_stored_agent_task_context(std::string_view text) {
  auto context = decode_agent_task_context(text);
  if (!context) return std::nullopt;
  return core::Result<std::string>(encode_agent_task_context(*context));
}

}  // namespace quillet::agent_task
