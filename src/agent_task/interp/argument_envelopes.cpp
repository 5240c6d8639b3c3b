#include "agent_task/interp/argument_envelopes.h"

#include <vector>

#include "agent_task/interp/tool_advice.h"
#include "application_api_types/input_checks.h"
#include "core/json/members.h"
#include "core/json/write.h"

namespace quillet::agent_task::interp {

namespace {

constexpr std::size_t kEnvelopeBudget = 768;
constexpr int kMostReferenceLinks = 15;

bool is_string_equal(const Json* value, std::string_view text) {
  return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == text;
}

// A closed object schema: "type" "object" and "additionalProperties" false.
bool is_closed_object(const Json& schema) {
  const Json* additional = core::json::find_member(schema, "additionalProperties");
  return is_string_equal(core::json::find_member(schema, "type"), "object") && additional != nullptr &&
         additional->is_boolean() && !additional->get<bool>();
}

// A non-negative integer keyword's value, written as an integer.
std::optional<std::uint64_t> count_keyword(const Json& schema, std::string_view key) {
  const Json* value = core::json::find_member(schema, key);
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  if (!value->is_number_unsigned() && value->get<std::int64_t>() < 0) return std::nullopt;
  return value->get<std::uint64_t>();
}

bool passes_input_check(const application_api_types::OperationDescriptor& operation, const Json& request) {
  return application_api_types::check_required_input_fields(operation, request).has_value();
}

}  // namespace

bool fits_envelope_budget(const Json& value) {
  return value.is_object() && core::json::compact_len(value) <= kEnvelopeBudget;
}

std::map<std::string, Json> collect_undeclared_entries(const Json& arguments, const Json& properties) {
  std::map<std::string, Json> undeclared;
  if (!arguments.is_object()) return undeclared;
  for (const auto& [key, value] : arguments.items()) {
    if (!properties.is_object() || !properties.contains(key)) undeclared.emplace(key, value);
  }
  return undeclared;
}

const Json* resolve_schema_refs(const Json& schema, const Json& root) {
  const Json* at = &schema;
  for (int links = 0;; ++links) {
    const Json* ref = core::json::find_member(*at, "$ref");
    if (ref == nullptr || !ref->is_string()) return at;
    if (links == kMostReferenceLinks) return nullptr;
    const std::string& text = ref->get_ref<const std::string&>();
    if (text.empty() || text.front() != '#') return nullptr;
    at = resolve_json_pointer(root, std::string_view(text).substr(1));
    if (at == nullptr) return nullptr;
  }
}

bool has_undeclared_key(const std::map<std::string, Json>& undeclared, const Json& target) {
  const Json* properties = core::json::find_member(target, "properties");
  if (properties == nullptr || !properties->is_object() || properties->empty()) return true;
  for (const auto& [key, value] : undeclared) {
    if (!properties->contains(key)) return true;
  }
  return false;
}

bool any_required_missing(const Json& required, const Json& candidate) {
  if (!required.is_array()) return false;
  for (const Json& key : required) {
    if (key.is_string() && !(candidate.is_object() && candidate.contains(key.get_ref<const std::string&>())))
      return true;
  }
  return false;
}

std::optional<Json> build_argument_envelope(const application_api_types::OperationDescriptor& operation,
                                            const Json& arguments) {
  if (!fits_envelope_budget(arguments)) return std::nullopt;
  if (passes_input_check(operation, arguments)) return std::nullopt;
  const Json& root = operation.input_schema.get();
  const Json* schema = resolve_schema_refs(root, root);
  if (schema == nullptr || !is_closed_object(*schema)) return std::nullopt;
  const Json* properties = core::json::find_member(*schema, "properties");
  if (properties == nullptr || !properties->is_object()) return std::nullopt;
  const auto undeclared = collect_undeclared_entries(arguments, *properties);
  if (undeclared.empty()) return std::nullopt;
  const Json* required = core::json::find_member(*schema, "required");
  if (required == nullptr || !required->is_array()) return std::nullopt;

  std::vector<Json> kept;
  for (const Json& key_value : *required) {
    if (!key_value.is_string()) continue;
    const std::string& key = key_value.get_ref<const std::string&>();
    if (arguments.contains(key)) continue;
    const Json* property = core::json::find_member(*properties, key);
    if (property == nullptr) return std::nullopt;
    property = resolve_schema_refs(*property, root);
    if (property == nullptr) return std::nullopt;
    const Json* target = property;
    bool wrap_in_array = false;
    if (is_string_equal(core::json::find_member(*property, "type"), "array")) {
      const Json* items = core::json::find_member(*property, "items");
      if (items == nullptr) return std::nullopt;
      target = resolve_schema_refs(*items, root);
      if (target == nullptr) return std::nullopt;
      if (auto min = count_keyword(*property, "minItems"); min && *min > 1) continue;
      if (auto max = count_keyword(*property, "maxItems"); max && *max == 0) continue;
      wrap_in_array = true;
    }
    if (!is_closed_object(*target) || has_undeclared_key(undeclared, *target)) continue;
    Json candidate = Json::object();
    for (const auto& [name, value] : arguments.items()) {
      if (!undeclared.contains(name)) candidate[name] = value;
    }
    Json wrapped = Json::object();
    for (const auto& [name, value] : undeclared) wrapped[name] = value;
    candidate[key] = wrap_in_array ? Json::array({std::move(wrapped)}) : std::move(wrapped);
    const bool placeholder = operation.requires_idempotency && !candidate.contains("idempotency_key");
    if (placeholder) candidate["idempotency_key"] = "runtime-owned-key";
    if (any_required_missing(*required, candidate)) continue;
    if (!passes_input_check(operation, candidate)) continue;
    if (placeholder) candidate.erase("idempotency_key");
    kept.push_back(std::move(candidate));
  }
  if (kept.size() != 1) return std::nullopt;
  return std::move(kept.front());
}

std::optional<std::string> find_id_by_uuid(std::set<std::string>::const_iterator& at,
                                           std::set<std::string>::const_iterator end, const core::Uuid& uuid) {
  while (at != end) {
    const std::string& id = *at++;
    auto parsed = core::Uuid::parse_lenient(id);
    if (parsed && *parsed == uuid) return id;
  }
  return std::nullopt;
}

}  // namespace quillet::agent_task::interp
