#include "documents/store/file_batch.h"

#include "documents/store/pending.h"

namespace quillet::documents {

core::Result<void> commit_document_file_changes(const std::filesystem::path& root,
                                                const std::vector<DocumentFileChange>& changes) {
  if (changes.empty()) return {};
  PendingBatch batch = QUILLET_TRY(open_pending_batch(root));
  QUILLET_TRY(stage_file_changes(batch, changes));
  return commit_pending_batch(std::move(batch));
}

void append_write_queue(DocumentWriteQueue queue, std::vector<DocumentFileChange>& changes) {
  for (auto& [path, content] : queue) changes.push_back({std::move(path), std::move(content)});
}

core::Result<void> stage_file_changes(PendingBatch& batch, const std::vector<DocumentFileChange>& changes) {
  for (const DocumentFileChange& change : changes) {
    QUILLET_TRY(stage_file(batch, change.path,
                           change.content ? std::optional<std::string_view>(*change.content) : std::nullopt));
  }
  return {};
}

}  // namespace quillet::documents
