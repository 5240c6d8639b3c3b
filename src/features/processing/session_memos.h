// Clean-up of the memos of a processing session.
#pragma once

#include <string_view>

#include "core/error.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::features::processing {

// Through the storage gate of `database`: deletes the memos of session `session_id` that stayed empty (no
// content, no source text, no processed text), keeping fast-record text memos.
core::Result<void> delete_empty_session_memos(db::AppDatabase& database, std::string_view session_id);

}  // namespace quillet::features::processing
