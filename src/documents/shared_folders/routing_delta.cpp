#include "documents/shared_folders/routing_delta.h"

#include <set>

#include "core/sqlite.h"
#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/placement.h"

namespace quillet::documents {

const core::json::RecordSpec& describe(const Assignment*) {
  static const auto spec = core::json::record<Assignment>("Assignment", core::json::closed)
                               .field<&Assignment::document_path>("document_path")
                               .field<&Assignment::folder_ids>("folder_ids")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const RoutingDelta*) {
  static const auto spec = core::json::record<RoutingDelta>("RoutingDelta", core::json::closed)
                               .field<&RoutingDelta::registry>("registry", core::json::defaulted)
                               .field<&RoutingDelta::assignments>("assignments", core::json::defaulted)
                               .field<&RoutingDelta::origins>("origins", core::json::defaulted)
                               .build();
  return spec;
}

core::Result<RoutingDelta> collect_routing_delta(core::Connection& c) {
  std::vector<std::string> marks;
  {
    auto st = QUILLET_TRY(c.prepare("SELECT path FROM document_routing_dirty ORDER BY path"));
    QUILLET_TRY(st.for_each_row([&](const core::Statement& row) -> core::Result<void> {
      marks.push_back(QUILLET_TRY(row.read<std::string>(0)));
      return {};
    }));
  }
  RoutingDelta delta;
  for (std::string& path : marks) {
    if (path.empty()) {
      delta.registry = QUILLET_TRY(load_shared_folder_registry(c));
      continue;
    }
    if (std::optional<std::string> origin = QUILLET_TRY(lookup_document_origin(c, path))) {
      delta.origins.insert_or_assign(path, std::move(*origin));
    }
    std::set<std::string> ids = QUILLET_TRY(document_shared_folder_ids(c, path));
    delta.assignments.push_back(Assignment{std::move(path), std::move(ids)});
  }
  return delta;
}

core::Result<void> apply_routing_delta(const RoutingDelta& delta, core::Connection& c) {
  if (delta.registry) QUILLET_TRY(save_shared_folder_registry(c, *delta.registry));
  std::set<std::string_view> written;
  for (const Assignment& assignment : delta.assignments) {
    if (!written.insert(assignment.document_path).second) return core::fail("Duplicate routing assignment");
    QUILLET_TRY(assign_document_shared_folders(c, assignment.document_path, assignment.folder_ids));
  }
  for (const auto& [path, origin] : delta.origins) QUILLET_TRY(record_document_origin(c, path, origin));
  return {};
}

}  // namespace quillet::documents
