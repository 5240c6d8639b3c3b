// Schema step v34 -> v35: selections anchored in memo text become rows of memo_selections, links between them
// rows of memo_selection_links, and a plan points at its selection through memo_plans.selection_id.
//
// Up to v34 a selection lived only in memo text, as an annotation span whose attribute block named its plan
// (data-plan) and the selection in another memo it linked to (data-linked-memo, data-linked-annotation); a
// plan aimed at a selection through memo_plans.target = 'selection'. The step reads every such anchor of every
// memo's three text layers, makes the rows, binds the plans, removes the legacy attributes from the texts and
// rebuilds memo_plans without `target` and `sub_memo_markdown`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

// Does nothing on a database that already has the v35 tables; migrates one whose memo_plans still has its v34
// columns `target` and `sub_memo_markdown`; otherwise fails with "cannot migrate memo selections: memo_plans is
// not canonical v34". The move runs in one transaction with foreign keys off, which are switched on again
// whatever happens; any failure rolls it all back. Foreign-key violations found after the commit fail with
// "memo selection migration left {n} broken foreign keys" (the migrated data stays).
core::Result<void> migrate_persistent_selections(core::Connection& c);

// `text` with the legacy attributes data-plan, data-linked-memo and data-linked-annotation removed from every
// attribute block that holds ".memo-annotation"; everything else stays byte for byte.
std::string strip_legacy_annotation_attributes(std::string_view text);

// The memo of a selection row, or none when there is no such row.
core::Result<std::optional<std::string>> find_selection_memo(core::Connection& c, std::string_view selection_id);

// The number of foreign-key violations in the whole database.
core::Result<std::int64_t> count_foreign_key_violations(core::Connection& c);

}  // namespace quillet::memos
