// One pending batch of file changes under the store's root, staged in the order given and made final together.
#pragma once

#include <filesystem>
#include <vector>

#include "core/error.h"
#include "documents/projection/change_tests.h"
#include "documents/store/pending.h"
#include "documents/store/store.h"

namespace quillet::documents {

// Opens a pending batch under `root`, stages every change in order (a change without content removes its file) and
// commits the batch. The errors of open_pending_batch, stage_file and commit_pending_batch come back as they are;
// before the ready list is written nothing of the store has changed. No changes: nothing is opened or written.
core::Result<void> commit_document_file_changes(const std::filesystem::path& root,
                                                const std::vector<DocumentFileChange>& changes);

// Appends the queued writes (path, content) to `changes`, in queue order.
void append_write_queue(DocumentWriteQueue queue, std::vector<DocumentFileChange>& changes);

// Stages `changes` in the open `batch`, in order (a change without content removes its file). Fails with the
// staging's error ("Unsafe document path" among them).
core::Result<void> stage_file_changes(PendingBatch& batch, const std::vector<DocumentFileChange>& changes);

}  // namespace quillet::documents
