#include "features/processing/session_memos.h"

#include "db/db.h"

namespace quillet::features::processing {

core::Result<void> delete_empty_session_memos(db::AppDatabase& database, std::string_view session_id) {
  return database.with_storage([&](core::Connection& c) -> core::Result<void> {
    auto remove = QUILLET_TRY(c.prepare(
        "DELETE FROM memos WHERE pipeline_session_id=?1 AND content='' AND source_text='' AND processed_text='' "
        "AND NOT (is_fast_record=1 AND COALESCE(source_type,'')='text')"));
    QUILLET_TRY(remove.bind_all(session_id));
    QUILLET_TRY(remove.step());
    return {};
  });
}

}  // namespace quillet::features::processing
