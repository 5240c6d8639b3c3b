#include "application_api/reads/memo_snapshots.h"

#include <string>

#include "core/api_error.h"
#include "core/text.h"

namespace quillet::application_api::reads {

namespace api = application_api_types;

bool is_review_draft(const documents::MemoRow& memo) {
  return memo.is_fast_record && (!memo.memo_completed_at || core::is_blank(*memo.memo_completed_at));
}

std::string memo_parent_folder(const memos::GroupMap& groups, std::string_view memo_id) {
  const std::string key = core::concat({"memo_", memo_id});
  for (const auto& [id, group] : groups) {
    if (id == memos::kRootGroupId) continue;
    for (const std::string& item : group.content)
      if (item == key) return id;
  }
  return std::string(memos::kRootGroupId);
}

api::MemoSnapshot memo_snapshot_of(const documents::MemoRecord& record, const memos::GroupMap& groups) {
  const documents::MemoRow& memo = record.memo;
  const bool draft = is_review_draft(memo);
  api::MemoSnapshot snapshot;
  snapshot.memo_id = memo.id;
  snapshot.revision = record.document_revision.value_or("");
  snapshot.title = memo.title;
  snapshot.source = memo.source_type.value_or("manual");
  snapshot.lifecycle = draft ? api::Lifecycle::Draft : api::Lifecycle::Saved;
  snapshot.created_at = memo.created_at;
  snapshot.pinned = memo.is_pinned;
  for (const documents::MemoLabelRow& tag : record.tags) snapshot.tag_ids.push_back(std::to_string(tag.id));
  for (const documents::MemoLabelRow& category : record.categories)
    snapshot.category_ids.push_back(std::to_string(category.id));
  snapshot.parent_folder_id = memo_parent_folder(groups, memo.id);
  snapshot.capabilities.can_edit = true;
  snapshot.capabilities.can_create_reminder = !draft;
  snapshot.capabilities.can_create_agent_plan = !draft;
  snapshot.capabilities.can_select_text_layer = draft && !memo.processed_text.empty();
  if (!draft) snapshot.read_document = api::saved_document_read(memo.id);
  return snapshot;
}

core::Result<api::MemoSnapshot> read_memo_snapshot(core::Connection& c, std::string_view memo_id,
                                                   const memos::GroupMap& groups) {
  auto record = documents::load_memo_with_revision(c, memo_id, true);
  if (!record) return std::unexpected(std::move(record).error());
  if (!*record) return core::api_failure(core::ErrorCode::NotFound, "Live memo not found");
  if (!(*record)->document_revision) return core::fail("Memo projection missing");
  return memo_snapshot_of(**record, groups);
}

}  // namespace quillet::application_api::reads
