#include "documents/store/database_operations.h"

#include <cstdint>
#include <vector>

#include "core/sqlite.h"
#include "core/uuid.h"

namespace quillet::documents {

core::Result<void> delete_memo_vector_chunks(core::Connection& db, std::string_view memo_id) {
  std::vector<std::int64_t> rowids;
  {
    core::Statement select = QUILLET_TRY(db.prepare("SELECT vec_rowid FROM memo_vec_chunk WHERE memo_id = ?1"));
    QUILLET_TRY(select.bind_all(memo_id));
    QUILLET_TRY(select.for_each_row([&](const core::Statement& row) { rowids.push_back(row.column_int64(0)); }));
  }
  if (!rowids.empty()) {
    core::Statement remove = QUILLET_TRY(db.prepare("DELETE FROM vec_memo_chunks WHERE rowid = ?1"));
    for (const std::int64_t rowid : rowids) {
      QUILLET_TRY(remove.bind_all(rowid));
      QUILLET_TRY(remove.step());
      remove.reset();
    }
  }
  core::Statement remove_rows = QUILLET_TRY(db.prepare("DELETE FROM memo_vec_chunk WHERE memo_id = ?1"));
  QUILLET_TRY(remove_rows.bind_all(memo_id));
  QUILLET_TRY(remove_rows.step());
  return {};
}

core::Result<void> validate_shared_folder_document_path(std::string_view path) {
  const std::size_t slash = path.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view dir = path.substr(0, slash);
    const std::string_view file = path.substr(slash + 1);
    const std::string_view ending = (dir == "notes" || dir == "runs") ? ".md" : ".json";
    const bool known = dir == "notes" || dir == "runs" || dir == "folders" || dir == "labels";
    if (known && file.ends_with(ending) && file.find_first_of("/\\:") == std::string_view::npos) return {};
  }
  return core::fail("Invalid Shared folder document path");
}

core::Result<void> record_document_origin(core::Connection& db, std::string_view path, std::string_view origin) {
  QUILLET_TRY(validate_shared_folder_document_path(path));
  if (origin != "local") {
    if (auto parsed = core::Uuid::parse_lenient(origin); !parsed) {
      return core::fail(std::move(parsed).error().wrap("Invalid document origin"));
    }
  }
  auto insert = QUILLET_TRY(
      db.prepare("INSERT INTO document_origins(document_path,origin_id) VALUES(?1,?2) ON CONFLICT DO NOTHING"));
  QUILLET_TRY(insert.bind_all(path, origin));
  QUILLET_TRY(insert.step());
  if (db.changes() == 0) return {};
  auto mark = QUILLET_TRY(db.prepare("INSERT INTO document_routing_dirty(path) VALUES(?1) ON CONFLICT DO NOTHING"));
  QUILLET_TRY(mark.bind_all(path));
  QUILLET_TRY(mark.step());
  return {};
}

}  // namespace quillet::documents
