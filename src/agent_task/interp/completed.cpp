#include "agent_task/interp/completed.h"

#include <fmt/format.h>

#include "core/json/write.h"
#include "core/text.h"

namespace quillet::agent_task::interp {

std::string json_value_brief(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::string:
      return core::concat({"«", value.get_ref<const std::string&>(), "»"});
    case Json::value_t::array:
      return fmt::format("[{} items]", value.size());
    default:
      return core::json::write_compact(value);
  }
}

ResultMemberEntries::ResultMemberEntries(const Json& object, std::size_t count)
    : object_(object.is_object() ? &object : nullptr), remaining_(count) {
  if (object_ != nullptr) at_ = object_->cbegin();
}

std::optional<std::string> ResultMemberEntries::next() {
  if (remaining_ == 0) return std::nullopt;
  --remaining_;
  if (object_ == nullptr) return std::nullopt;
  for (; at_ != object_->cend(); ++at_) {
    const std::string& key = at_.key();
    if (key == "citations" || key == "reason") continue;
    std::string entry = core::concat({key, "=", json_value_brief(at_.value())});
    ++at_;
    return entry;
  }
  return std::nullopt;
}

std::string failed_step_prefix(std::optional<std::string_view> tool_name, std::string_view output_name) {
  std::string prefix = "FAILED (";
  if (tool_name) {
    prefix += "tool ";
    prefix += *tool_name;
  } else {
    prefix += "agent";
  }
  prefix += ", out=";
  core::json::append_escaped(prefix, output_name);
  prefix += "): ";
  return prefix;
}

void relabel_failed_attempts(std::vector<std::string>& lines, std::optional<std::string_view> tool_name,
                             std::string_view output_name) {
  if (output_name.empty()) return;
  const std::string prefix = failed_step_prefix(tool_name, output_name);
  const std::string recovered =
      core::concat({"RECOVERED", std::string_view(prefix).substr(6),
                    "a later native execution succeeded; original failed attempt retained in history."});
  for (std::string& line : lines) {
    if (line.starts_with(prefix)) line = recovered;
  }
}

}  // namespace quillet::agent_task::interp
