// Schema step v33 -> v34: a memo's single plan becomes a row of memo_plans; and the repair of a database
// that reached v34 without the plan-keyed instance-open table.
#pragma once

#include <cstdint>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

// Makes the plan 'plan_main_' || memo id for every memo with plan data (due date, AI assignment, alerts,
// recurrence, completions or opened occurrences), re-keys the side tables, agent reports and notifications by
// plan id, and drops the memo-keyed tables and columns. One transaction; nothing to do (and nothing printed)
// when memo_plans exists and no legacy remnant is left.
core::Result<void> migrate_one_to_many_plans(core::Connection& c);

// Moves memo_instance_opens into memo_plan_instance_opens on a database that has every other v34 plan table
// and no other legacy remnant. Refuses, changing nothing, when an opened occurrence has no matching plan.
core::Result<void> repair_partial_v34_instance_opens(core::Connection& c);

// The memo_instance_opens rows whose memo has no 'plan_main_' plan.
core::Result<std::int64_t> count_unmatched_instance_opens(core::Connection& c);

}  // namespace quillet::memos
