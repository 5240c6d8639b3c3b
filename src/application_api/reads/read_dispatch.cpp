#include "application_api/reads/read_dispatch.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "application_api/reads/memo_query_reads.h"
#include "application_api/reads/memo_snapshots.h"
#include "application_api/reads/self_description_reads.h"
#include "application_api_types/core_types/write_requests.h"
#include "core/api_args.h"
#include "core/api_error.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "db/db.h"

namespace quillet::application_api::reads {

namespace api = application_api_types;
using nlohmann::json;

namespace {

struct RouteRow {
  std::string_view name;  // an exact id, or a prefix when it ends in "."
  ReadRoute route;
};

constexpr std::array kRouteRows = {
    RouteRow{"references.", ReadRoute::References},
    RouteRow{"memos.neighbors", ReadRoute::References},
    RouteRow{"memos.list", ReadRoute::MemoQuery},
    RouteRow{"memos.search", ReadRoute::MemoQuery},
    RouteRow{"memos.count", ReadRoute::MemoQuery},
    RouteRow{"conflicts.", ReadRoute::Conflicts},
    RouteRow{"recovery.", ReadRoute::Recovery},
    RouteRow{"reports.", ReadRoute::Reports},
    RouteRow{"plans.", ReadRoute::Plans},
    RouteRow{"memo_options.get", ReadRoute::MemoOptions},
    RouteRow{"plan_options.get", ReadRoute::PlanOptions},
    RouteRow{"folders.", ReadRoute::Folders},
    RouteRow{"links.list", ReadRoute::Links},
    RouteRow{"links.backlinks", ReadRoute::Links},
    RouteRow{"memos.delete_preview", ReadRoute::MemoDeletePreview},
    RouteRow{"selections.", ReadRoute::Selections},
    RouteRow{"comments.", ReadRoute::Selections},
    RouteRow{"tags.", ReadRoute::Labels},
    RouteRow{"categories.", ReadRoute::Labels},
    RouteRow{"notifications.list", ReadRoute::Notifications},
    RouteRow{"notifications.get", ReadRoute::Notifications},
    RouteRow{"attachments.list", ReadRoute::Attachments},
    RouteRow{"attachments.get", ReadRoute::Attachments},
    RouteRow{"drawings.get", ReadRoute::Attachments},
    RouteRow{"uploads.get", ReadRoute::Uploads},
    RouteRow{"assistant.", ReadRoute::Assistant},
    RouteRow{"memos.get", ReadRoute::MemoRead},
    RouteRow{"drafts.get", ReadRoute::MemoRead},
    RouteRow{"drafts.list", ReadRoute::DraftList},
    RouteRow{"schema.get", ReadRoute::SelfDescription},
    RouteRow{"app.identity", ReadRoute::SelfDescription},
    RouteRow{"app.capabilities", ReadRoute::SelfDescription},
    RouteRow{"operations.get", ReadRoute::SelfDescription},
    RouteRow{"operations.find", ReadRoute::SelfDescription},
    RouteRow{"documents.read", ReadRoute::DocumentReads},
    RouteRow{"documents.read_range", ReadRoute::DocumentReads},
    RouteRow{"documents.validate", ReadRoute::DocumentReads},
    RouteRow{"shared_folders.list", ReadRoute::SharedFolders},
};

core::Result<json> self_description_read(const automation_access::ApiRequestContext& context,
                                         std::string_view operation, const json& arguments) {
  if (operation == "schema.get") return read_schema(context, arguments);
  if (operation == "app.identity") return read_app_identity(context, arguments);
  if (operation == "app.capabilities") return read_app_capabilities(context, arguments);
  if (operation == "operations.get") return read_operation_receipt(context, arguments);
  return find_operation_receipt(context, arguments);
}

// memos.get answers saved memos only, drafts.get live review drafts only.
core::Result<json> memo_read(core::Connection& c, std::string_view operation, const json& arguments) {
  auto request = core::decode_arguments<api::MemoRequest>(arguments);
  if (!request) return std::unexpected(core::into_error(std::move(request).error()));
  const memos::GroupMap groups = QUILLET_TRY(memos::load_memo_groups(c));
  const api::MemoSnapshot snapshot = QUILLET_TRY(read_memo_snapshot(c, request->memo_id, groups));
  if (operation == "memos.get" && snapshot.lifecycle == api::Lifecycle::Draft)
    return core::api_failure(core::ErrorCode::RequiresSavedMemo, "This operation requires an explicitly saved memo");
  if (operation == "drafts.get" && snapshot.lifecycle == api::Lifecycle::Saved)
    return core::api_failure(core::ErrorCode::NotADraft, "This memo is already saved; use memos.get");
  return core::json::to_value(snapshot);
}

bool needs_database(ReadRoute route) { return route != ReadRoute::SelfDescription; }

}  // namespace

std::optional<ReadRoute> read_route_of(std::string_view operation) {
  for (const RouteRow& row : kRouteRows) {
    const bool prefix = row.name.ends_with('.');
    if (prefix ? operation.starts_with(row.name) : operation == row.name) return row.route;
  }
  return std::nullopt;
}

core::Result<json> dispatch_read_operation(core::Connection& c, const automation_access::ApiRequestContext& context,
                                           std::string_view operation, const json& arguments) {
  const std::optional<ReadRoute> route = read_route_of(operation);
  if (!route) return core::api_failure(core::ErrorCode::Forbidden, "Unknown read operation");
  switch (*route) {
    case ReadRoute::SelfDescription:
      return self_description_read(context, operation, arguments);
    case ReadRoute::MemoQuery:
      return run_memo_query_operation(c, operation, arguments);
    case ReadRoute::MemoRead:
      return memo_read(c, operation, arguments);
    default:
      return core::fail(core::concat({"No handler serves the read operation ", operation}));
  }
}

core::Result<json> dispatch_read_operation(const automation_access::ApiRequestContext& context,
                                           std::string_view operation, const json& arguments) {
  const std::optional<ReadRoute> route = read_route_of(operation);
  if (!route) return core::api_failure(core::ErrorCode::Forbidden, "Unknown read operation");
  if (!needs_database(*route)) return self_description_read(context, operation, arguments);
  return db::with_storage(
      [&](core::Connection& c) { return dispatch_read_operation(c, context, operation, arguments); });
}

}  // namespace quillet::application_api::reads
