// The failure of one planning step of the agent, and its display text: the text the interpreter renders for it
// wherever it is shown, logged or put into a prompt. The output-allowance text is worded as an instruction to the
// model, which reads it in the next prompt.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace quillet::agent_task::interp {

class PlannerFailure {
 public:
  // In their fixed order. The kinds marked "+ detail" carry a text inserted as it is at the end of theirs.
  enum class Kind : std::uint8_t {
    ContextWindowExceeded,             // "Model input exceeds its context window"
    OutputAllowanceExceeded,           // "model_output_limit: The previous response exceeded ..." (254 characters)
    UnsupportedResponseConfiguration,  // "Model response configuration is unsupported: " + detail
    LlmCallFailed,                     // "planner LLM call failed: " + detail
    MalformedJson,                     // "planner returned malformed JSON: " + detail
    InvalidDecision,                   // "planner returned an invalid decision: " + detail
    RetriesExhausted,                  // "planner exhausted retries without producing a valid step"
  };

  // A kind without a detail (the other kinds get an empty one).
  explicit PlannerFailure(Kind kind) : kind_(kind) {}
  PlannerFailure(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  // Exactly the kind's text, nothing added after it.
  std::string display() const;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace quillet::agent_task::interp
