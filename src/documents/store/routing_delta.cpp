#include "documents/store/routing_delta.h"

#include "core/json/codec_io.h"
#include "core/sqlite.h"

namespace quillet::documents {

const core::json::RecordSpec& describe(const RoutingAssignment*) {
  static const auto spec = core::json::record<RoutingAssignment>("RoutingAssignment", core::json::closed)
                               .field<&RoutingAssignment::document_path>("document_path")
                               .field<&RoutingAssignment::folder_ids>("folder_ids")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const RoutingDelta*) {
  static const auto spec = core::json::record<RoutingDelta>("RoutingDelta", core::json::closed)
                               .field<&RoutingDelta::registry>("registry")
                               .field<&RoutingDelta::assignments>("assignments")
                               .field<&RoutingDelta::origins>("origins")
                               .build();
  return spec;
}

core::Result<RoutingDelta> collect_routing_delta(core::Connection& c) {
  RoutingDelta delta;
  std::vector<std::string> paths;
  {
    auto marks = QUILLET_TRY(c.prepare("SELECT path FROM document_routing_dirty ORDER BY path"));
    QUILLET_TRY(marks.for_each_row([&](const core::Statement& row) -> core::Result<void> {
      paths.push_back(QUILLET_TRY(row.read<std::string>(0)));
      return {};
    }));
  }
  auto folders = QUILLET_TRY(c.prepare(
      "SELECT shared_folder_id FROM document_shared_folders WHERE document_path=?1 ORDER BY shared_folder_id"));
  auto origin = QUILLET_TRY(c.prepare("SELECT origin_id FROM document_origins WHERE document_path=?1"));
  for (const std::string& path : paths) {
    if (path.empty()) {
      delta.registry = QUILLET_TRY(load_shared_folder_registry(c));
      continue;
    }
    RoutingAssignment assignment{path, {}};
    QUILLET_TRY(folders.bind_all(path));
    QUILLET_TRY(folders.for_each_row([&](const core::Statement& row) -> core::Result<void> {
      assignment.folder_ids.push_back(QUILLET_TRY(row.read<std::string>(0)));
      return {};
    }));
    folders.reset();
    delta.assignments.push_back(std::move(assignment));
    QUILLET_TRY(origin.bind_all(path));
    auto found = QUILLET_TRY(origin.query_one([](const core::Statement& row) { return row.read<std::string>(0); }));
    origin.reset();
    if (found) delta.origins.emplace(path, QUILLET_TRY(std::move(*found)));
  }
  return delta;
}

core::Result<void> apply_routing_delta(core::Connection& c, const RoutingDelta& delta) {
  if (delta.registry) {
    auto save = QUILLET_TRY(c.prepare(
        "INSERT INTO sync_local(key,value) VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value"));
    QUILLET_TRY(save.bind_all(kSharedFolderRegistryKey, core::json::to_text(*delta.registry)));
    QUILLET_TRY(save.step());
  }
  auto clear = QUILLET_TRY(c.prepare("DELETE FROM document_shared_folders WHERE document_path=?1"));
  auto assign = QUILLET_TRY(c.prepare(
      "INSERT INTO document_shared_folders(document_path,shared_folder_id) VALUES(?1,?2) ON CONFLICT DO NOTHING"));
  for (const RoutingAssignment& assignment : delta.assignments) {
    QUILLET_TRY(clear.bind_all(assignment.document_path));
    QUILLET_TRY(clear.step());
    clear.reset();
    for (const std::string& folder : assignment.folder_ids) {
      QUILLET_TRY(assign.bind_all(assignment.document_path, folder));
      QUILLET_TRY(assign.step());
      assign.reset();
    }
  }
  auto origin = QUILLET_TRY(
      c.prepare("INSERT INTO document_origins(document_path,origin_id) VALUES(?1,?2) ON CONFLICT DO NOTHING"));
  for (const auto& [path, origin_id] : delta.origins) {
    QUILLET_TRY(origin.bind_all(path, origin_id));
    QUILLET_TRY(origin.step());
    origin.reset();
  }
  return {};
}

}  // namespace quillet::documents
