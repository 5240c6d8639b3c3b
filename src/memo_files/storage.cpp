#include "memo_files/storage.h"

#include <algorithm>

#include "core/sqlite.h"
#include "core/text.h"
#include "memo_files/attachment_references.h"

namespace quillet::memo_files {

core::Result<std::map<std::string, std::string>> find_referencing_memos(core::Connection& db,
                                                                        const std::set<std::string>& names,
                                                                        const std::vector<std::string>& left_out) {
  std::map<std::string, std::string> found;
  if (names.empty()) return found;
  const std::set<std::string> skipped(left_out.begin(), left_out.end());

  core::Statement st = QUILLET_TRY(db.prepare("SELECT id, content, source_text, processed_text FROM memos ORDER BY id"));
  for (;;) {
    if (QUILLET_TRY(st.step()) == core::Step::done) return found;
    std::string id = st.column_text(0);
    if (skipped.contains(id)) continue;
    std::vector<std::string> layers;  // the distinct layers of this memo already scanned
    for (int column = 1; column <= 3; ++column) {
      auto stored = st.read<std::optional<std::string>>(column);
      if (!stored) return core::fail("Invalid memo text layer");
      if (!*stored) continue;
      std::string layer = std::move(**stored);
      if (std::find(layers.begin(), layers.end(), layer) != layers.end()) continue;
      if (!core::is_valid_utf8(layer)) return core::fail("invalid UTF-8 sequence");
      for (const std::string& name : referenced_attachment_names(layer)) {
        if (names.contains(name)) found.try_emplace(name, id);
      }
      if (found.size() == names.size()) return found;
      layers.push_back(std::move(layer));
    }
  }
}

core::Result<std::vector<AttachmentHandover>> plan_attachment_handover(core::Connection& db,
                                                                       const std::vector<std::string>& memo_ids) {
  std::vector<AttachmentHandover> plan;
  if (memo_ids.empty()) return plan;
  const std::set<std::string> deleted(memo_ids.begin(), memo_ids.end());

  struct Row {
    std::string id;
    std::string filename;
  };
  std::vector<Row> rows;
  std::set<std::string> names;
  core::Statement st = QUILLET_TRY(db.prepare("SELECT id, memo_id, filename FROM memo_files ORDER BY id"));
  QUILLET_TRY(st.for_each_row([&](const core::Statement& row) {
    if (!deleted.contains(row.column_text(1))) return;
    rows.push_back({row.column_text(0), row.column_text(2)});
    names.insert(rows.back().filename);
  }));

  const std::map<std::string, std::string> owners = QUILLET_TRY(find_referencing_memos(db, names, memo_ids));
  for (Row& row : rows) {
    const auto owner = owners.find(row.filename);
    if (owner != owners.end()) plan.push_back({std::move(row.id), owner->second});
  }
  return plan;
}

}  // namespace quillet::memo_files
