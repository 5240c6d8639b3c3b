// Schema steps v35 -> v39. Each tests its own preconditions, so running one again on a database that already
// has its effect changes nothing (v35->v36 reconciles the group tree again). None prints a line.
#pragma once

#include <string_view>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

// v35 -> v36, in one transaction: final names for the group and selection-link tables, the table
// memo_connections, and the group contents reconciled with the memos and groups that exist.
core::Result<void> migrate_group_and_connection_tables(core::Connection& c);

// v36 -> v37: memos gains custom_action_text and use_custom_action_text.
core::Result<void> add_memo_custom_action_columns(core::Connection& c);

// v37 -> v38: memo_plans gains custom_action_text (empty for every plan); memos.use_custom_action_text goes.
core::Result<void> migrate_plan_custom_action_text(core::Connection& c);

// v38 -> v39: recurrence end dates stored with a time keep only their date part YYYY-MM-DD.
core::Result<void> normalize_recurrence_end_dates(core::Connection& c);

// Runs `sql`, which must take exactly one parameter, with the current legacy version bound as ?1.
core::Result<void> execute_with_schema_version(core::Connection& c, std::string_view sql);

}  // namespace quillet::memos
