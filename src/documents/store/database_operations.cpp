#include "documents/store/database_operations.h"

#include <cstdint>
#include <vector>

#include "core/sqlite.h"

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

}  // namespace quillet::documents
