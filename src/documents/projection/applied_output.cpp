#include "documents/projection/applied_output.h"

#include "core/sqlite.h"
#include "documents/memo_loading.h"

namespace quillet::documents {

core::Result<AppliedOutputMemo> load_applied_output_memo(core::Connection& db,
                                                         const std::optional<std::string>& memo_id,
                                                         std::string_view completed_at) {
  if (!memo_id) return core::fail("Processing output has not been applied");
  core::Statement st =
      QUILLET_TRY(db.prepare("SELECT COALESCE(is_fast_record,0)<>0,source_type FROM memos WHERE id=?1"));
  QUILLET_TRY(st.bind_all(*memo_id));
  std::optional<AppliedOutputMemo> memo = QUILLET_TRY(st.query_one([&](const core::Statement& row) {
    AppliedOutputMemo out;
    out.memo_id = *memo_id;
    out.completed_at = std::string(completed_at);
    out.is_fast_record = row.column_int64(0) != 0;
    if (!row.is_null(1)) out.source_type = row.column_text(1);
    return out;
  }));
  if (!memo) return core::fail("Query returned no rows");
  return std::move(*memo);
}

bool memo_revision_matches(std::string_view revision, const Document& document) {
  const core::Result<std::string> checksum = document_stable_checksum(document);
  if (!checksum) return false;
  return revision.starts_with("doc:") && revision.substr(4) == *checksum;
}

}  // namespace quillet::documents
