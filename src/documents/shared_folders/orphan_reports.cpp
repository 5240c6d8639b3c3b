#include "documents/shared_folders/orphan_reports.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/sqlite.h"
#include "documents/store/paths.h"
#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/placement.h"

namespace quillet::documents {

core::Result<RoutingDelta> route_orphan_reports(core::Connection& c, const std::vector<std::string>& memo_ids) {
  std::map<std::string, std::string> owners;  // report id -> owner memo id
  {
    auto st = QUILLET_TRY(c.prepare("SELECT id FROM agent_reports WHERE memo_id=?1"));
    for (const std::string& memo_id : memo_ids) {
      st.reset();
      QUILLET_TRY(st.bind_text(1, memo_id));
      QUILLET_TRY(st.for_each_row([&](const core::Statement& row) -> core::Result<void> {
        owners.insert_or_assign(QUILLET_TRY(row.read<std::string>(0)), memo_id);
        return {};
      }));
    }
  }
  {
    auto st = QUILLET_TRY(c.prepare("SELECT report_id,owner_id FROM document_orphan_reports"));
    QUILLET_TRY(st.for_each_row([&](const core::Statement& row) -> core::Result<void> {
      std::string report = QUILLET_TRY(row.read<std::string>(0));
      owners.insert_or_assign(std::move(report), QUILLET_TRY(row.read<std::string>(1)));
      return {};
    }));
  }

  Registry registry = QUILLET_TRY(load_shared_folder_registry(c));
  const Registry unchanged = registry;
  RoutingDelta delta;
  for (const auto& [report_id, owner_id] : owners) {
    std::string run_path = document_relative_path("run", report_id);
    const std::string note_path = document_relative_path("note", owner_id);

    // Assignment rows of a folder the registry no longer names route nowhere; copying them would make the
    // assignment refuse the whole delta, and with it the deletion of the memo.
    std::set<std::string> folders;
    for (const std::string& id : QUILLET_TRY(document_shared_folder_ids(c, note_path))) {
      const bool known = std::any_of(registry.folders.begin(), registry.folders.end(),
                                     [&](const SharedFolder& f) { return f.id == id; });
      if (known) folders.insert(id);
    }

    if (auto excluded = registry.excluded_paths.find(note_path); excluded != registry.excluded_paths.end()) {
      const std::vector<std::string>& from_note = excluded->second;  // map insertions keep it valid
      std::vector<std::string>& run_excluded = registry.excluded_paths[run_path];
      std::set<std::string> merged(run_excluded.begin(), run_excluded.end());
      merged.insert(from_note.begin(), from_note.end());
      run_excluded.assign(merged.begin(), merged.end());
    }
    if (std::optional<std::string> origin = QUILLET_TRY(lookup_document_origin(c, note_path))) {
      delta.origins.insert_or_assign(run_path, std::move(*origin));
    }
    delta.assignments.push_back(Assignment{std::move(run_path), std::move(folders)});
  }
  if (registry != unchanged) {
    registry.routing_revision += 1;
    delta.registry = std::move(registry);
  }
  return delta;
}

}  // namespace quillet::documents
