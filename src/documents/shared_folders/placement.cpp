#include "documents/shared_folders/placement.h"

#include <algorithm>
#include <vector>

#include "core/sqlite.h"

namespace quillet::documents {

namespace {

bool is_connected(const Registry& registry, std::string_view id) {
  return std::any_of(registry.folders.begin(), registry.folders.end(),
                     [&](const SharedFolder& f) { return f.connected && f.id == id; });
}

bool has_local_sync_folder(const Registry& registry) {
  return std::any_of(registry.folders.begin(), registry.folders.end(),
                     [](const SharedFolder& f) { return f.connected && f.sync_local; });
}

bool routes_local_origin(std::string_view path) {
  return path.starts_with("notes/") || path.starts_with("folders/") || path.starts_with("runs/");
}

}  // namespace

core::Result<SharedFolderPlacement> load_shared_folder_placement(core::Connection& c) {
  SharedFolderPlacement placement;
  placement.registry = QUILLET_TRY(load_shared_folder_registry(c));

  auto origins = QUILLET_TRY(c.prepare("SELECT document_path,origin_id FROM document_origins ORDER BY document_path"));
  QUILLET_TRY(origins.for_each_row([&](const core::Statement& row) -> core::Result<void> {
    std::string path = QUILLET_TRY(row.read<std::string>(0));
    std::string origin = QUILLET_TRY(row.read<std::string>(1));
    placement.origins.insert_or_assign(std::move(path), std::move(origin));
    return {};
  }));

  auto assigned = QUILLET_TRY(c.prepare(
      "SELECT document_path,shared_folder_id FROM document_shared_folders ORDER BY document_path,shared_folder_id"));
  QUILLET_TRY(assigned.for_each_row([&](const core::Statement& row) -> core::Result<void> {
    std::string path = QUILLET_TRY(row.read<std::string>(0));
    std::string folder = QUILLET_TRY(row.read<std::string>(1));
    placement.assignments[std::move(path)].insert(std::move(folder));
    return {};
  }));
  return placement;
}

std::set<std::string> linked_folder_closure(const Registry& registry, std::string_view folder_id) {
  std::set<std::string> result;
  if (!is_connected(registry, folder_id)) return result;
  result.emplace(folder_id);
  std::vector<std::string> stack{std::string(folder_id)};
  while (!stack.empty()) {
    const std::string x = std::move(stack.back());
    stack.pop_back();
    for (const SharedFolderLink& link : registry.links) {
      const std::string* other = link.first == x ? &link.second : link.second == x ? &link.first : nullptr;
      if (other == nullptr || !is_connected(registry, *other) || result.contains(*other)) continue;
      result.insert(*other);
      stack.push_back(*other);
    }
  }
  return result;
}

std::set<std::string> effective_document_shared_folders(const SharedFolderPlacement& placement, std::string_view path,
                                                        std::optional<std::string_view> origin) {
  const Registry& registry = placement.registry;
  std::set<std::string> assigned;
  if (auto found = placement.assignments.find(std::string(path)); found != placement.assignments.end())
    assigned = found->second;
  if (origin == kLocalAssignment && routes_local_origin(path) && has_local_sync_folder(registry))
    assigned.emplace(kLocalAssignment);

  std::set<std::string> folders;
  for (const std::string& id : assigned) {
    if (id == kLocalAssignment) {
      for (const SharedFolder& f : registry.folders) {
        if (f.connected && f.sync_local) folders.merge(linked_folder_closure(registry, f.id));
      }
    } else {
      folders.merge(linked_folder_closure(registry, id));
    }
  }
  if (auto excluded = registry.excluded_paths.find(std::string(path)); excluded != registry.excluded_paths.end()) {
    for (const std::string& id : excluded->second) folders.erase(id);
  }
  return folders;
}

}  // namespace quillet::documents
