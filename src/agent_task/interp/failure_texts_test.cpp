// The display texts of planner failures and scope binding errors, which the model and the reviewer read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agent_task/interp/planner_failure.h"
#include "agent_task/interp/scope_binding_error.h"

namespace quillet::agent_task::interp {
namespace {

// U+2014 EM DASH as UTF-8 bytes.
constexpr const char* kEmDash = "\xe2\x80\x94";

TEST(PlannerFailureText, EveryKind) {
  using K = PlannerFailure::Kind;
  const std::string allowance =
      "model_output_limit: The previous response exceeded the output allowance and was discarded without executing "
      "it. Return a smaller decision. Group fewer calls or shorter content; retain the remaining work for later "
      "decisions and reuse acknowledged results.";
  struct Row {
    PlannerFailure failure;
    std::string text;
  };
  const std::vector<Row> rows = {
      {PlannerFailure(K::ContextWindowExceeded), "Model input exceeds its context window"},
      {PlannerFailure(K::OutputAllowanceExceeded), allowance},
      {PlannerFailure(K::UnsupportedResponseConfiguration, "json_schema"),
       "Model response configuration is unsupported: json_schema"},
      {PlannerFailure(K::LlmCallFailed, "timeout"), "planner LLM call failed: timeout"},
      {PlannerFailure(K::MalformedJson, ""), "planner returned malformed JSON: "},
      {PlannerFailure(K::InvalidDecision, "no calls. "), "planner returned an invalid decision: no calls. "},
      {PlannerFailure(K::RetriesExhausted), "planner exhausted retries without producing a valid step"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.failure.display(), row.text);
  }
  EXPECT_EQ(allowance.size(), 254u);
}

TEST(ScopeBindingErrorText, EveryKind) {
  struct Row {
    const char* name;
    ScopeBindingError error;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"explicit bindings", InvalidExplicitBindings{"expected an object"},
       "Invalid explicit JSON bindings: expected an object"},
      {"variable not found", ScopeVariableNotFound{"rows"}, "scope variable not found: rows"},
      {"not an array", NotAnArray{"rows", "object"},
       std::string("variable rows is not an array (got object) ") + kEmDash + " cannot slice"},
      {"slice", SliceOutOfBounds{"rows", 3, 2, 5}, "slice out of bounds for rows: len=3, requested 2..5"},
      {"slice of large numbers", SliceOutOfBounds{"r", 18446744073709551615u, 1000000, 0},
       "slice out of bounds for r: len=18446744073709551615, requested 1000000..0"},
      {"pointer without hint", PointerUnresolved{"/a/0", "memo", ""}, "json pointer /a/0 did not resolve in memo"},
      {"pointer with hint", PointerUnresolved{"/a/0", "memo", "; keys: b, c"},
       "json pointer /a/0 did not resolve in memo; keys: b, c"},
      {"unfilled placeholders", UnfilledPlaceholders{"{name}"},
       std::string("fmt template has placeholders with nothing to put in them: {name} ") + kEmDash +
           " pass them in args (positionally, as {0}, {1}) or as named args, or compute the values in an earlier "
           "step; never leave a placeholder in the answer the user reads"},
      {"unused arguments", UnusedArguments{"count"},
       std::string("fmt arguments are not used in its template: count ") + kEmDash +
           " include their placeholders in the template or remove the unused arguments; supplied memo references "
           "must be rendered with a bare placeholder"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(display(row.error), row.text);
  }
}

}  // namespace
}  // namespace quillet::agent_task::interp
