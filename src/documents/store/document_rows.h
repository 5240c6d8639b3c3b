// Writing the database rows that a document describes: one generic upsert of a row from a JSON object, and the
// reading of a document's array members.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Inserts into `table`, or updates the row with the same `conflict_target` values, the columns of `columns` (names
// separated by "," and nothing else) that `row` has as members, in list order; columns the object lacks are
// neither written nor changed. Values: null as NULL, true/false as 1/0, integers as integers (an unsigned value
// beyond the signed 64-bit range as a real), other numbers as reals, strings as text. Fails with "Expected
// document object" when `row` is not an object, "Missing document fields" when it has none of the columns,
// "Unexpected structured value in <column>" for an array or object value (nothing written in those cases), and
// with the database error as it is. When every written column belongs to the conflict target an existing row
// stays unchanged. `table` and `conflict_target` go into the statement text as they are: fixed names only.
core::Result<void> upsert_document_row(core::Connection& db, std::string_view table, std::string_view columns,
                                       const nlohmann::json& row, std::string_view conflict_target);

// The member `key` of `value` when `value` is an object and the member an array; else "Missing <key>".
core::Result<const nlohmann::json*> json_array_field(const nlohmann::json& value, std::string_view key);

}  // namespace quillet::documents
