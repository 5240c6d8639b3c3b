// Reading the rows of the memo search statement. A row that cannot be read costs that row only: the fault is
// logged and the next row is read.
#pragma once

#include <optional>

#include "documents/memo_loading.h"

namespace quillet::core {
class Statement;
}

namespace quillet::memo_search {

// The next row of a statement whose fourteen columns are, in order: id, content, title, created_at,
// config_json, is_fast_record, source_type, pipeline_session_id, is_viewed, is_pinned, audio_file_path,
// memo_completed_at, error_message, custom_action_text, read by documents::read_memo_row: source_text and
// processed_text are left empty and last_text_layer "source".
//
// A row that fails to read is logged at ERROR ("[Memos] Error parsing memo row: ...") and skipped; a failing
// step is logged the same way and ends the rows. None when there is no further row.
std::optional<documents::MemoRow> next_memo_row(core::Statement& st);

}  // namespace quillet::memo_search
