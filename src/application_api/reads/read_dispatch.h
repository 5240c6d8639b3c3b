// The read operation dispatcher: the one entry for every read operation of the application API that is not
// served by a dedicated handler. It picks what answers an operation from its id alone, by exact name or by a
// domain prefix ending in "."; names are compared byte for byte. An id that matches no route fails with
// FORBIDDEN "Unknown read operation" and its arguments are dropped.
//
// Served here: the memo reads (memos.get, drafts.get), the memo queries (memos.list, memos.search, memos.count)
// and the self-description reads (schema.get, app.identity, app.capabilities, operations.get,
// operations.find). A routed operation of a domain whose handler this program does not carry fails with a plain
// error, which the API entry reports as an I/O error.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "automation_access/request_context.h"
#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::application_api::reads {

// What answers a read operation.
enum class ReadRoute {
  References,
  MemoQuery,
  Conflicts,
  Recovery,
  Reports,
  Plans,
  MemoOptions,
  PlanOptions,
  Folders,
  Links,
  MemoDeletePreview,
  Selections,
  Labels,
  Notifications,
  Attachments,
  Uploads,
  Assistant,
  MemoRead,
  DraftList,
  SelfDescription,
  DocumentReads,
  SharedFolders,
};

// The route of an operation id; none for an id that matches no route.
std::optional<ReadRoute> read_route_of(std::string_view operation);

// Runs a read operation on a connection the caller holds (inside the storage gate).
core::Result<nlohmann::json> dispatch_read_operation(core::Connection& c,
                                                     const automation_access::ApiRequestContext& context,
                                                     std::string_view operation, const nlohmann::json& arguments);

// Runs a read operation; the reads that need the application database pass the storage gate
// (db::with_storage) for the call, so the caller must not hold the database lock. The self-description reads
// need no database.
core::Result<nlohmann::json> dispatch_read_operation(const automation_access::ApiRequestContext& context,
                                                     std::string_view operation, const nlohmann::json& arguments);

}  // namespace quillet::application_api::reads
