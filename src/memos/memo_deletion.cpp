#include "memos/memo_deletion.h"

#include "core/sqlite.h"
#include "memo_files/storage.h"
#include "memos/selections/selection_rows.h"

namespace quillet::memos {

core::Result<bool> delete_memo_cascade(core::Connection& c, std::string_view memo_id,
                                       const DeleteVectorChunks& delete_vector_chunks) {
  QUILLET_TRY(reassign_retained_memo_files(c, {std::string(memo_id)}));
  return delete_memo_rows(c, memo_id, delete_vector_chunks);
}

core::Result<void> reassign_retained_memo_files(core::Connection& c, const std::vector<std::string>& memo_ids) {
  const std::vector<memo_files::AttachmentHandover> handover =
      QUILLET_TRY(memo_files::plan_attachment_handover(c, memo_ids));
  if (handover.empty()) return {};
  core::Statement update = QUILLET_TRY(c.prepare("UPDATE memo_files SET memo_id = ?1 WHERE id = ?2"));
  for (const memo_files::AttachmentHandover& step : handover) {
    update.reset();
    QUILLET_TRY(update.bind_all(step.new_owner, step.attachment_id));
    QUILLET_TRY(update.step());
  }
  return {};
}

core::Result<bool> delete_memo_rows(core::Connection& c, std::string_view memo_id,
                                    const DeleteVectorChunks& delete_vector_chunks) {
  const SelectionKeys connected = QUILLET_TRY(connected_selections(c, {std::string(memo_id)}, ConnectedBy::memo));

  (void)delete_vector_chunks(c, memo_id);
  if (auto meta = c.prepare("DELETE FROM memo_embedding_meta WHERE memo_id = ?1")) {
    if (meta->bind_all(memo_id)) (void)meta->step();
  }

  core::Statement remove = QUILLET_TRY(c.prepare("DELETE FROM memos WHERE id = ?1"));
  QUILLET_TRY(remove.bind_all(memo_id));
  QUILLET_TRY(remove.step());
  const bool deleted = c.changes() > 0;

  QUILLET_TRY(remove_unreferenced_selections(c, connected));
  return deleted;
}

}  // namespace quillet::memos
