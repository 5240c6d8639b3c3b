#include "documents/shared_folders/placement.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/members.h"
#include "core/sqlite.h"
#include "documents/codec/document.h"
#include "documents/codec/verified_loading.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

bool is_connected(const Registry& registry, std::string_view id) {
  return std::any_of(registry.folders.begin(), registry.folders.end(),
                     [&](const SharedFolder& f) { return f.connected && f.id == id; });
}

bool has_local_sync_folder(const std::vector<SharedFolder>& folders) {
  return std::any_of(folders.begin(), folders.end(), [](const SharedFolder& f) { return f.connected && f.sync_local; });
}

bool routes_local_origin(std::string_view path) {
  return path.starts_with("notes/") || path.starts_with("folders/") || path.starts_with("runs/");
}

// The string member `key` of the object member `holder` of the metadata, or null.
const std::string* nested_string(const json& metadata, const char* holder, const char* key) {
  const json* object = core::json::find_member(metadata, holder);
  return object != nullptr ? core::json::find_string_member(*object, key) : nullptr;
}

// The note path of the memo that owns a run, when its "memo_id" is a string.
std::optional<std::string> owner_note_path(const Document& document) {
  if (document.kind != "run") return std::nullopt;
  const std::string* memo_id = core::json::find_string_member(document.metadata, "memo_id");
  if (memo_id == nullptr) return std::nullopt;
  return document_relative_path("note", *memo_id);
}

// Whether the assignment of `path` is set aside because the run follows its note, which is in the map.
bool follows_its_note(const DocumentMap& documents, const Document& document) {
  const std::optional<std::string> note = owner_note_path(document);
  return note && documents.contains(*note);
}

// Note path -> its runs in path order, device-only runs left out unless kept.
std::map<std::string, std::vector<std::string>> runs_by_note(const DocumentMap& documents, bool keep_device_only) {
  std::map<std::string, std::vector<std::string>> runs;
  for (const auto& [path, document] : documents) {
    if (!keep_device_only && is_device_only_document(document)) continue;
    if (std::optional<std::string> note = owner_note_path(document)) runs[*note].push_back(path);
  }
  return runs;
}

// The routing dependencies of a document: its parent folder; for a note its labels (tags, then categories, in
// array order) and its runs.
std::vector<std::string> routing_dependencies(const Document& document, std::string_view path,
                                              const std::map<std::string, std::vector<std::string>>& runs) {
  std::vector<std::string> out;
  if (const std::string* parent = nested_string(document.metadata, "placement", "parent");
      parent != nullptr && *parent != "group_root") {
    out.push_back(document_relative_path("folder", *parent));
  }
  if (document.kind != "note") return out;
  for (const char* key : {"tags", "categories"}) {
    const json* labels = core::json::find_member(document.metadata, key);
    if (labels == nullptr || !labels->is_array()) continue;
    for (const json& label : *labels) {
      if (label.is_string()) out.push_back(document_relative_path("label", label.get_ref<const std::string&>()));
    }
  }
  if (auto found = runs.find(std::string(path)); found != runs.end()) {
    out.insert(out.end(), found->second.begin(), found->second.end());
  }
  return out;
}

void closure_with_runs(const DocumentMap& documents, const std::map<std::string, std::vector<std::string>>& runs,
                       std::set<std::string>& paths, bool keep_device_only) {
  std::vector<std::string> stack(paths.begin(), paths.end());
  while (!stack.empty()) {
    const std::string path = std::move(stack.back());
    stack.pop_back();
    const auto found = documents.find(path);
    if (found == documents.end()) continue;
    if (!keep_device_only && is_device_only_document(found->second)) {
      paths.erase(path);
      continue;
    }
    for (std::string& dependency : routing_dependencies(found->second, path, runs)) {
      if (documents.contains(dependency) && paths.insert(dependency).second) stack.push_back(std::move(dependency));
    }
  }
}

}  // namespace

core::Result<std::set<std::string>> document_shared_folder_ids(core::Connection& c, std::string_view path) {
  auto st = QUILLET_TRY(
      c.prepare("SELECT shared_folder_id FROM document_shared_folders WHERE document_path=?1 ORDER BY shared_folder_id"));
  QUILLET_TRY(st.bind_text(1, path));
  std::set<std::string> ids;
  QUILLET_TRY(st.for_each_row([&](const core::Statement& row) -> core::Result<void> {
    ids.insert(QUILLET_TRY(row.read<std::string>(0)));
    return {};
  }));
  return ids;
}

core::Result<AssignmentMap> load_shared_folder_assignments(core::Connection& c) {
  auto st = QUILLET_TRY(c.prepare(
      "SELECT document_path,shared_folder_id FROM document_shared_folders ORDER BY document_path,shared_folder_id"));
  AssignmentMap assignments;
  QUILLET_TRY(st.for_each_row([&](const core::Statement& row) -> core::Result<void> {
    std::string path = QUILLET_TRY(row.read<std::string>(0));
    std::string folder = QUILLET_TRY(row.read<std::string>(1));
    assignments[std::move(path)].insert(std::move(folder));
    return {};
  }));
  return assignments;
}

core::Result<OriginMap> load_document_origins(core::Connection& c) {
  auto st = QUILLET_TRY(c.prepare("SELECT document_path,origin_id FROM document_origins ORDER BY document_path"));
  OriginMap origins;
  QUILLET_TRY(st.for_each_row([&](const core::Statement& row) -> core::Result<void> {
    std::string path = QUILLET_TRY(row.read<std::string>(0));
    std::string origin = QUILLET_TRY(row.read<std::string>(1));
    origins.insert_or_assign(std::move(path), std::move(origin));
    return {};
  }));
  return origins;
}

AssignmentMap mark_local_sync_assignments(const std::vector<SharedFolder>& folders, AssignmentMap assignments,
                                          const OriginMap& origins) {
  if (!has_local_sync_folder(folders)) return assignments;
  for (const auto& [path, origin] : origins) {
    if (origin == kLocalAssignment && routes_local_origin(path)) assignments[path].emplace(kLocalAssignment);
  }
  return assignments;
}

core::Result<EffectiveAssignments> load_effective_assignments(core::Connection& c) {
  EffectiveAssignments effective;
  effective.registry = QUILLET_TRY(load_shared_folder_registry(c));
  AssignmentMap stored = QUILLET_TRY(load_shared_folder_assignments(c));
  const OriginMap origins = QUILLET_TRY(load_document_origins(c));
  effective.assignments = mark_local_sync_assignments(effective.registry.folders, std::move(stored), origins);
  return effective;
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

bool is_path_excluded(const std::map<std::string, std::vector<std::string>>& excluded_paths, std::string_view path,
                      std::string_view folder_id) {
  const auto found = excluded_paths.find(std::string(path));
  return found != excluded_paths.end() &&
         std::find(found->second.begin(), found->second.end(), folder_id) != found->second.end();
}

std::set<std::string> effective_folder_ids(const Registry& registry, std::string_view path,
                                           const std::set<std::string>& assigned) {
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
  std::erase_if(folders, [&](const std::string& f) { return is_path_excluded(registry.excluded_paths, path, f); });
  return folders;
}

bool is_device_only_document(const Document& document) {
  if (document.kind == "note") return marks_fast_record(document);
  if (document.kind == "run") return core::json::find_string_member(document.metadata, "assistantChatId") != nullptr;
  return false;
}

void routing_closure(const DocumentMap& documents, std::set<std::string>& paths, bool keep_device_only) {
  closure_with_runs(documents, runs_by_note(documents, keep_device_only), paths, keep_device_only);
}

FolderContents shared_folder_contents(const Registry& registry, const AssignmentMap& assignments,
                                      const DocumentMap& documents) {
  FolderContents contents;
  for (const SharedFolder& f : registry.folders) {
    if (f.connected) contents[f.id];
  }
  for (const auto& [path, assigned] : assignments) {
    const auto found = documents.find(path);
    if (found == documents.end() || follows_its_note(documents, found->second)) continue;
    for (const std::string& folder : effective_folder_ids(registry, path, assigned)) contents[folder].insert(path);
  }
  const auto runs = runs_by_note(documents, false);
  for (auto& [folder, paths] : contents) {
    closure_with_runs(documents, runs, paths, false);
    std::erase_if(paths, [&](const std::string& p) { return is_path_excluded(registry.excluded_paths, p, folder); });
  }
  return contents;
}

core::Result<AssignmentMap> routed_folder_ids_by_document(core::Connection& c, const DocumentMap& documents) {
  const EffectiveAssignments effective = QUILLET_TRY(load_effective_assignments(c));
  AssignmentMap paths_by_id;
  for (const auto& [path, assigned] : effective.assignments) {
    const auto found = documents.find(path);
    if (found == documents.end() || follows_its_note(documents, found->second)) continue;
    for (const std::string& id : assigned) paths_by_id[id].insert(path);
  }
  const auto runs = runs_by_note(documents, false);
  AssignmentMap routed;
  for (auto& [id, paths] : paths_by_id) {
    closure_with_runs(documents, runs, paths, false);
    for (const std::string& path : paths) routed[path].insert(id);
  }
  return routed;
}

core::Result<SharedFolderPlacement> load_shared_folder_placement(core::Connection& c) {
  SharedFolderPlacement placement;
  placement.registry = QUILLET_TRY(load_shared_folder_registry(c));
  placement.origins = QUILLET_TRY(load_document_origins(c));
  placement.assignments = QUILLET_TRY(load_shared_folder_assignments(c));
  return placement;
}

std::set<std::string> effective_document_shared_folders(const SharedFolderPlacement& placement, std::string_view path,
                                                        std::optional<std::string_view> origin) {
  std::set<std::string> assigned;
  if (auto found = placement.assignments.find(std::string(path)); found != placement.assignments.end())
    assigned = found->second;
  if (origin == kLocalAssignment && routes_local_origin(path) && has_local_sync_folder(placement.registry.folders))
    assigned.emplace(kLocalAssignment);
  return effective_folder_ids(placement.registry, path, assigned);
}

}  // namespace quillet::documents
