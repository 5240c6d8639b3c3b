// The failure of resolving a planned call's arguments or the text of a final answer against the task's scope:
// reading variables, following JSON pointers, slicing arrays and filling format templates. Its display text is
// shown to the model when the interpreter asks for a repair and in the reviewer's prompt, so each names the
// offending variable or template and, for the two template kinds, says what to do instead.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quillet::agent_task::interp {

struct InvalidExplicitBindings {
  std::string detail;
};
struct ScopeVariableNotFound {
  std::string name;
};
struct NotAnArray {
  std::string variable;
  std::string found;  // names what the variable holds
};
struct SliceOutOfBounds {
  std::string variable;
  std::uint64_t length = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};
struct PointerUnresolved {
  std::string pointer;
  std::string variable;
  std::string hint;  // empty, or a text that begins with its own separator
};
struct UnfilledPlaceholders {
  std::string placeholders;
};
struct UnusedArguments {
  std::string arguments;
};

// The seven kinds in their fixed order.
using ScopeBindingError = std::variant<InvalidExplicitBindings, ScopeVariableNotFound, NotAnArray, SliceOutOfBounds,
                                       PointerUnresolved, UnfilledPlaceholders, UnusedArguments>;

// Exactly the kind's text: the literal pieces joined by the values it carries, nothing added between them;
// integers in decimal without grouping; the dashes are em dashes (U+2014) with a space on each side.
std::string display(const ScopeBindingError& error);

}  // namespace quillet::agent_task::interp
