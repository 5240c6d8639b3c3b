#include "application_api/generic_read.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "application_api/failure_conversion.h"
#include "application_api/reads/read_dispatch.h"
#include "db/db.h"

namespace quillet::application_api {

namespace {

// The storage phase of a read: the storage gate with nothing to prepare.
core::Result<void> pass_storage_gate() {
  return db::with_storage([](core::Connection&) -> core::Result<void> { return {}; });
}

}  // namespace

core::Result<nlohmann::json> generic_read_operation(const ApiRequestContext& context, std::string_view operation,
                                                    nlohmann::json arguments) {
  {
    auto hold = authorize_api_client(context.client_id);
    if (!hold) return std::unexpected(std::move(hold).error());
    if (auto prepared = pass_storage_gate(); !prepared) return api_failure_from_error(std::move(prepared).error());
  }
  auto hold = authorize_api_client(context.client_id);
  if (!hold) return std::unexpected(std::move(hold).error());
  if (!db::app_database().document_store_ready()) return api_failure_from_error(core::Error(db::kStorageBlocked));
  auto outcome = reads::dispatch_read_operation(context, operation, arguments);
  if (!outcome) return api_failure_from_error(std::move(outcome).error());
  return outcome;
}

}  // namespace quillet::application_api
