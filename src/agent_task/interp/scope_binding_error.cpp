#include "agent_task/interp/scope_binding_error.h"

#include "core/text.h"

namespace quillet::agent_task::interp {

namespace {

std::string text_of(const InvalidExplicitBindings& e) {
  return core::concat({"Invalid explicit JSON bindings: ", e.detail});
}
std::string text_of(const ScopeVariableNotFound& e) { return core::concat({"scope variable not found: ", e.name}); }
std::string text_of(const NotAnArray& e) {
  return core::concat({"variable ", e.variable, " is not an array (got ", e.found, ") \u2014 cannot slice"});
}
std::string text_of(const SliceOutOfBounds& e) {
  return core::concat({"slice out of bounds for ", e.variable, ": len=", std::to_string(e.length), ", requested ",
                       std::to_string(e.start), "..", std::to_string(e.end)});
}
std::string text_of(const PointerUnresolved& e) {
  return core::concat({"json pointer ", e.pointer, " did not resolve in ", e.variable, e.hint});
}
std::string text_of(const UnfilledPlaceholders& e) {
  return core::concat({"fmt template has placeholders with nothing to put in them: ", e.placeholders,
                       " \u2014 pass them in args (positionally, as {0}, {1}) or as named args, or compute the values "
                       "in an earlier step; never leave a placeholder in the answer the user reads"});
}
std::string text_of(const UnusedArguments& e) {
  return core::concat({"fmt arguments are not used in its template: ", e.arguments,
                       " \u2014 include their placeholders in the template or remove the unused arguments; supplied "
                       "memo references must be rendered with a bare placeholder"});
}

}  // namespace

std::string display(const ScopeBindingError& error) {
  return std::visit([](const auto& kind) { return text_of(kind); }, error);
}

}  // namespace quillet::agent_task::interp
