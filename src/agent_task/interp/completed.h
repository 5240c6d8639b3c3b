// Pieces of the one-line summaries the interpreter keeps of the steps a run has done: the brief rendering of a
// JSON value, the member entries of a result object, and the prefix of a failed step's line with the rewrite of
// such lines once a later attempt succeeds. Pure functions of their arguments; any thread may call them.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::agent_task::interp {

using Json = nlohmann::json;

// A short text for a summary: "null"; "true" or "false"; a number as JSON writes it; a string between "«" and
// "»"; an array as "[<count> items]" (one element included); an object as its compact JSON text.
std::string json_value_brief(const Json& value);

// The entries "<key>=<brief value>" of an object's members in ascending byte order of their keys, leaving out
// the members "citations" and "reason", at most as many as the count given. Borrows the object, which must
// outlive the iterator; a value that is not an object has no entries.
class ResultMemberEntries {
 public:
  ResultMemberEntries(const Json& object, std::size_t count);
  // The next entry, or none. Each call lowers the remaining count while it is above zero; at zero it returns
  // none without moving on.
  std::optional<std::string> next();

 private:
  const Json* object_;
  Json::const_iterator at_;
  std::size_t remaining_;
};

// The start of the summary line of a failed tool or agent step: "FAILED (tool <name>, out=<output name as a JSON
// string>): ", with "agent" in place of "tool <name>" when there is no tool name. Both the line's writer and the
// rewrite below build it, so they meet byte for byte.
std::string failed_step_prefix(std::optional<std::string_view> tool_name, std::string_view output_name);

// After a tool step (its tool name) or an agent step (none) succeeded with a non-empty output name: every line
// that starts with that step's failed prefix becomes "RECOVERED", the prefix without "FAILED", and a note that a
// later attempt succeeded; the line's error text is dropped. An empty output name changes nothing.
void relabel_failed_attempts(std::vector<std::string>& lines, std::optional<std::string_view> tool_name,
                             std::string_view output_name);

}  // namespace quillet::agent_task::interp
