// Questions the schema migrations ask of the database, the guarded column addition they share, and their
// progress lines.
//
// Table and column names given to these checks are fixed names of the schema, never input: a column check
// puts the table name into the SQL text.
#pragma once

#include <string_view>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

// Whether a table of this name exists (virtual tables included; views and indexes not).
core::Result<bool> table_exists(core::Connection& c, std::string_view name);

// Whether `table` has a column of exactly this name; false when the table does not exist.
core::Result<bool> column_exists(core::Connection& c, std::string_view table, std::string_view column);

// Adds the column `column` with `definition` (its type and constraints) to `table` when the table lacks it. A
// table that does not exist is the SQLite error of the ALTER TABLE statement.
core::Result<void> add_column_if_missing(core::Connection& c, std::string_view table, std::string_view column,
                                         std::string_view definition);

// Whether the database has the device-state layout (any object named memo_local_state).
core::Result<bool> has_memo_local_state(core::Connection& c);

// Whether the database holds an object of the legacy layout (any object named memos, notes or schema_version).
core::Result<bool> has_legacy_objects(core::Connection& c);

// Whether the database has the plan tables and memo columns of version 14: the tables memos,
// memo_due_alerts, memo_recurrence and memo_completions, and the columns memos.due_date and
// memos.assign_to_ai, asked in this order.
core::Result<bool> has_v14_baseline(core::Connection& c);

// Whether the database holds a table other than schema_version and SQLite's own.
core::Result<bool> has_user_tables(core::Connection& c);

// Writes one migration progress line ("[Memos] ...") to standard output.
void print_progress(std::string_view line);

}  // namespace quillet::memos
