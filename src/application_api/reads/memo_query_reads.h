// memos.list, memos.search and memos.count: the saved live memos that match a full-text query and the native
// filters, paged newest first under a cursor bound to the query, or counted with a revision of the whole
// matching set.
//
// They run on the caller's connection, inside the caller's hold on the database, and write nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/memo_queries/memo_queries.h"
#include "core/error.h"
#include "documents/memo_loading.h"

namespace quillet::core {
class Connection;
}

namespace quillet::application_api::reads {

// Every saved live memo that matches, newest first (creation times compared as instants), equal times by id
// ascending, memos whose creation time does not parse last by id. Refusals, in the order checked
// (INVALID_ARGUMENT unless noted): "Created time bounds require RFC3339 instants", "Created time bounds are empty
// or reversed", "Supply both due calendar bounds", "Due bounds require YYYY-MM-DD calendar days", "Due calendar
// bounds are reversed", NOT_FOUND "Live label not found" for a tag or category id without a row, NOT_FOUND "Live
// folder not found; ..." for a parent folder without a row.
core::Result<std::vector<documents::MemoRecord>> query_matching_memos(
    core::Connection& c, const std::optional<std::string>& query,
    const application_api_types::MemoQueryFilters& filters);

// Runs "memos.list", "memos.search" or "memos.count" with the request's arguments. Arguments that do not read
// fail with the standard argument error; a page limit outside 1..200 with "limit must be between 1 and 200"; a
// cursor that is malformed or belongs to another query with "Cursor does not belong to this query".
core::Result<nlohmann::json> run_memo_query_operation(core::Connection& c, std::string_view operation,
                                                      const nlohmann::json& arguments);

}  // namespace quillet::application_api::reads
