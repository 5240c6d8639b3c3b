#include "view_bridge/view_scopes.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "view_bridge/view_registry.h"

namespace quillet::view_bridge {

using application_api_types::ViewSummary;

namespace {

struct ViewScopeRegistry {
  std::mutex mutex;
  std::map<std::string, ViewSummary, std::less<>> scopes;
};

ViewScopeRegistry& view_scope_registry() {
  static ViewScopeRegistry registry;
  return registry;
}

}  // namespace

void automation_view_scopes(std::string_view label, std::string_view view_id, std::vector<ViewSummary> scopes) {
  if (attached_view_id(label) != view_id) return;
  ViewScopeRegistry& registry = view_scope_registry();
  std::lock_guard guard(registry.mutex);
  std::erase_if(registry.scopes, [&](const auto& entry) { return entry.second.view_id == view_id; });
  for (auto& scope : scopes) {
    if (scope.view_id != view_id) continue;
    std::string key = scope.scope_id;
    registry.scopes.insert_or_assign(std::move(key), std::move(scope));
  }
}

std::vector<ViewSummary> list_view_summaries() {
  ViewIdSet live = collect_attached_views();
  ViewScopeRegistry& registry = view_scope_registry();
  std::lock_guard guard(registry.mutex);
  std::vector<ViewSummary> summaries;
  for (const auto& [scope_id, scope] : registry.scopes) {
    if (live.contains(scope.view_id)) summaries.push_back(scope);
  }
  return summaries;
}

std::optional<ViewSummary> find_view_scope(std::string_view scope_id) {
  ViewScopeRegistry& registry = view_scope_registry();
  std::lock_guard guard(registry.mutex);
  auto it = registry.scopes.find(scope_id);
  if (it == registry.scopes.end()) return std::nullopt;
  return it->second;
}

void remove_view_scopes(std::string_view view_id) {
  ViewScopeRegistry& registry = view_scope_registry();
  std::lock_guard guard(registry.mutex);
  std::erase_if(registry.scopes, [&](const auto& entry) { return entry.second.view_id == view_id; });
}

}  // namespace quillet::view_bridge
