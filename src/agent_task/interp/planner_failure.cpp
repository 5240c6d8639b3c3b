#include "agent_task/interp/planner_failure.h"

#include "core/text.h"

namespace quillet::agent_task::interp {

std::string PlannerFailure::display() const {
  switch (kind_) {
    case Kind::ContextWindowExceeded:
      return "Model input exceeds its context window";
    case Kind::OutputAllowanceExceeded:
      return "model_output_limit: The previous response exceeded the output allowance and was discarded without "
             "executing it. Return a smaller decision. Group fewer calls or shorter content; retain the remaining "
             "work for later decisions and reuse acknowledged results.";
    case Kind::UnsupportedResponseConfiguration:
      return core::concat({"Model response configuration is unsupported: ", detail_});
    case Kind::LlmCallFailed:
      return core::concat({"planner LLM call failed: ", detail_});
    case Kind::MalformedJson:
      return core::concat({"planner returned malformed JSON: ", detail_});
    case Kind::InvalidDecision:
      return core::concat({"planner returned an invalid decision: ", detail_});
    case Kind::RetriesExhausted:
      return "planner exhausted retries without producing a valid step";
  }
  return {};
}

}  // namespace quillet::agent_task::interp
