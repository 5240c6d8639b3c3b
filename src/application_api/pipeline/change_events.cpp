#include "application_api/pipeline/change_events.h"

#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "view_bridge/app_handle.h"
#include "core/json/members.h"
#include "core/json/write.h"
#include "platform/shell.h"

namespace quillet::application_api {

namespace {

using Json = nlohmann::json;

using core::json::find_member;
using core::json::find_string_member;

void write_strings(core::json::TextWriter& writer, const auto& strings) {
  writer.begin_array();
  for (const std::string& text : strings) writer.string(text);
  writer.end_array();
}

}  // namespace

std::vector<std::string> result_strings(const nlohmann::json& result, std::string_view key) {
  std::vector<std::string> strings;
  const Json* listed = find_member(result, key);
  if (listed == nullptr || !listed->is_array()) return strings;
  for (const Json& element : *listed) {
    if (element.is_string()) strings.push_back(element.get<std::string>());
  }
  return strings;
}

void emit_change_event(std::string_view name) { view_bridge::emit_app_event(name); }

void emit_memo_files_changed(const nlohmann::json& result) {
  const Json* memo = find_member(result, "memo");
  const std::string* memo_id = memo != nullptr ? find_string_member(*memo, "memo_id") : nullptr;
  if (memo_id == nullptr) return;
  view_bridge::emit_app_event("memo-files-changed", Json{{"memoId", *memo_id}});
}

std::optional<std::string> documents_changed_payload(const nlohmann::json& result) {
  const std::string* operation_id = find_string_member(result, "operation_id");
  if (operation_id == nullptr) return std::nullopt;

  std::vector<std::string> resolved;
  for (std::string& id : result_strings(result, "resolved_conflict_ids")) {
    if (id.starts_with("editing:")) resolved.push_back(std::move(id));
  }
  bool labels_changed = false;
  std::vector<std::string> deleted_list = result_strings(result, "deleted_memo_ids");
  std::set<std::string> deleted(deleted_list.begin(), deleted_list.end());
  if (const Json* resources = find_member(result, "resources"); resources != nullptr && resources->is_array()) {
    for (const Json& resource : *resources) {
      const std::string* kind = find_string_member(resource, "kind");
      if (kind == nullptr) continue;
      if (*kind == "category" || *kind == "tag") labels_changed = true;
      const std::string* revision = find_string_member(resource, "revision");
      const std::string* resource_id = find_string_member(resource, "resource_id");
      if (*kind == "memo" && revision != nullptr && *revision == "deleted" && resource_id != nullptr) {
        deleted.insert(*resource_id);
      }
    }
  }

  core::json::TextWriter writer;
  writer.begin_object();
  writer.key("resolvedEditingConflicts");
  write_strings(writer, resolved);
  writer.key("labelsChanged");
  writer.boolean(labels_changed);
  writer.key("deletedMemoIds");
  write_strings(writer, deleted);
  writer.key("operationId");
  writer.string(*operation_id);
  writer.key("affectedIds");
  write_strings(writer, result_strings(result, "affected_ids"));
  if (const Json* memo = find_member(result, "memo")) {
    const std::string* memo_id = find_string_member(*memo, "memo_id");
    const std::string* revision = find_string_member(*memo, "revision");
    if (memo_id != nullptr && revision != nullptr) {
      writer.key("memo");
      writer.begin_object();
      writer.key("memoId");
      writer.string(*memo_id);
      writer.key("revision");
      writer.string(*revision);
      writer.end_object();
    }
  }
  writer.end_object();
  return writer.take();
}

void emit_documents_changed(const nlohmann::json& result) {
  auto app = view_bridge::global_app_handle();
  if (!app) return;
  if (auto payload = documents_changed_payload(result)) (void)app->emit("automation-documents-changed", *payload);
}

}  // namespace quillet::application_api
