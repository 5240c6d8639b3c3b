// Schema step v34 -> v35: selections anchored in memo text become rows of memo_selections, links between them
// rows of memo_selection_links, and a plan points at its selection through memo_plans.selection_id.
#pragma once

#include <functional>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

// Decides whether the step has work: none on a database that already has the v35 tables; the move when
// memo_plans still has its v34 columns `target` and `sub_memo_markdown` (through `move`, or
// migrate_v34_to_v35 when `move` is empty); otherwise "cannot migrate memo selections: memo_plans is not
// canonical v34".
core::Result<void> migrate_persistent_selections(
    core::Connection& c, const std::function<core::Result<void>(core::Connection&)>& move = {});

// The move itself: reads the legacy anchors of every memo's text layers, makes the selection and link rows,
// binds the plans, strips the legacy attributes from the texts and rebuilds memo_plans. It needs the
// annotation markup of the memo model, which is not built yet: for now it fails with "Selection migration is
// not available" and changes nothing.
core::Result<void> migrate_v34_to_v35(core::Connection& c);

}  // namespace quillet::memos
