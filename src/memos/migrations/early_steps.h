// Migration steps of the legacy layout up to version 30, and the move from the oldest layout, in which memos
// were called notes.
//
// Each step prints its progress line first, then runs its statements one after the other, each committing by
// itself; none opens a transaction. A failing statement ends the step with the SQLite error, and statements
// already run stay applied; every schema change checks first, so a step can run again.
#pragma once

#include <string_view>

#include "core/error.h"
#include "memos/migrations/services.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

// notes -> memos: gives the tables and columns of the oldest layout their current names.
core::Result<void> migrate_legacy_notes_schema(core::Connection& c);

// v14 -> v15: rewrites every stored agent task context; one of the current format is written back by its own
// writer, any other JSON value becomes a small completed context, and a text that is no JSON becomes null.
core::Result<void> slim_agent_report_contexts(core::Connection& c, const RewriteAgentTaskContext& rewrite);
// v15 -> v16.
core::Result<void> add_memo_embeddings(core::Connection& c);
// v16 -> v17: per-passage vectors; every memo is embedded again.
core::Result<void> add_multi_chunk_vectors(core::Connection& c);
// v17 -> v18 and -> v24: recreates the vector table and discards every stored vector.
core::Result<void> reset_vector_table(core::Connection& c, std::string_view progress_line);
// v18 -> v19.
core::Result<void> add_memo_files(core::Connection& c);
// v19 -> v20.
core::Result<void> add_memo_links(core::Connection& c);
// -> v21: empties processed texts that merely mirror the source of memos the model never processed.
core::Result<void> clear_mirrored_processed_text(core::Connection& c);
// -> v22.
core::Result<void> add_last_text_layer(core::Connection& c);
// -> v23: sets memos.content to the text of each memo's active layer.
core::Result<void> sync_content_to_active_layer(core::Connection& c, const ContentForTextLayer& content_for_layer);
// v24 -> v25.
core::Result<void> add_last_opened_at(core::Connection& c);
// v25 -> v26: saved memos keep a single source layer; fast records keep all three layers.
core::Result<void> fold_saved_memo_layers(core::Connection& c);
// v26 -> v27: rebuilds the full-text index from the memos table, then flags the fast records. The index holds
// every memo throughout, fast records included, as its triggers keep it.
core::Result<void> add_fast_record_flag(core::Connection& c);
// v27 -> v28: memos take their history row id as id where it is free; dead tables and columns go.
core::Result<void> cleanup_dead_tables(core::Connection& c);
// v28 -> v29.
core::Result<void> add_last_edited_at(core::Connection& c);
// v29 -> v30.
core::Result<void> add_vector_chunk_text(core::Connection& c);

// Runs, in version order, every step above (from v14->v15) whose source version is `from_version` or later,
// through v29->v30. The v14->v15 step runs only when agent_reports exists.
core::Result<void> run_early_steps(core::Connection& c, int from_version, const MigrationServices& services);

}  // namespace quillet::memos
