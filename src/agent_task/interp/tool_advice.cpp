#include "agent_task/interp/tool_advice.h"

#include <algorithm>

#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::agent_task::interp {

namespace {

// The array index a reference token names, or none ("0", or digits without a leading zero).
std::optional<std::size_t> array_index(std::string_view token) {
  if (token.empty() || (token.size() > 1 && token[0] == '0') || token.size() > 19) return std::nullopt;
  std::size_t index = 0;
  for (char c : token) {
    if (!core::is_ascii_digit(c)) return std::nullopt;
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  return index;
}

std::optional<std::string> unescape_token(std::string_view token) {
  std::string out;
  out.reserve(token.size());
  for (std::size_t k = 0; k < token.size(); ++k) {
    if (token[k] != '~') {
      out += token[k];
      continue;
    }
    if (k + 1 == token.size() || (token[k + 1] != '0' && token[k + 1] != '1')) return std::nullopt;
    out += token[++k] == '0' ? '~' : '/';
  }
  return out;
}

}  // namespace

const Json* resolve_json_pointer(const Json& root, std::string_view pointer) {
  if (pointer.empty()) return &root;
  if (pointer.front() != '/') return nullptr;
  const Json* at = &root;
  std::size_t start = 1;
  for (;;) {
    const std::size_t end = std::min(pointer.find('/', start), pointer.size());
    const auto token = unescape_token(pointer.substr(start, end - start));
    if (!token) return nullptr;
    if (at->is_object()) {
      auto it = at->find(*token);
      if (it == at->end()) return nullptr;
      at = &*it;
    } else if (at->is_array()) {
      const auto index = array_index(*token);
      if (!index || *index >= at->size()) return nullptr;
      at = &(*at)[*index];
    } else {
      return nullptr;
    }
    if (end == pointer.size()) return at;
    start = end + 1;
  }
}

std::optional<std::string> resolve_pointer_pattern(const Json& arguments, std::span<const std::uint64_t> indices,
                                                   std::string_view pattern) {
  std::string pointer;
  std::size_t next_index = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(pattern.find('/', start), pattern.size());
    const std::string_view segment = pattern.substr(start, end - start);
    if (start > 0) pointer += '/';
    if (segment == "*") {
      if (next_index == indices.size()) return std::nullopt;
      pointer += std::to_string(indices[next_index++]);
    } else {
      pointer += segment;
    }
    if (end == pattern.size()) break;
    start = end + 1;
  }
  const Json* found = resolve_json_pointer(arguments, pointer);
  if (found == nullptr || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::vector<std::string> missing_contract_operations(
    std::span<const std::string_view> tool_names, std::span<const std::string_view> leave_out,
    std::span<const application_api_types::OperationDescriptor> catalogue) {
  std::vector<std::string> ids;
  for (std::string_view tool : tool_names) {
    auto found = std::find_if(catalogue.begin(), catalogue.end(), [&](const auto& d) { return d.tool_name == tool; });
    if (found == catalogue.end()) continue;
    if (std::find(leave_out.begin(), leave_out.end(), found->id) != leave_out.end()) continue;
    ids.push_back(found->id);
  }
  return ids;
}

std::string resource_kind_display(application_api_types::ResourceKind kind) {
  return core::json::detail::upper_camel(core::json::to_value(kind).get<std::string>());
}

std::string revision_role_display(application_api_types::RevisionRole role) {
  return core::json::detail::upper_camel(core::json::to_value(role).get<std::string>());
}

std::string sha256_hex_of_state(core::Sha256& state) { return core::hex_lower(state.finish()); }

}  // namespace quillet::agent_task::interp
