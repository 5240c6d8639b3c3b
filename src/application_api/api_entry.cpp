#include "application_api/api_entry.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "application_api/dispatcher.h"
#include "application_api_types/catalogue.h"
#include "automation_access/access_grants.h"
#include "core/api_error.h"

namespace quillet::application_api {

core::Result<nlohmann::json> call_api_operation(const ApiRequestContext& context, std::string_view operation,
                                                nlohmann::json arguments) {
  auto descriptor = find_catalogue_operation(context.read_only, operation);
  if (!descriptor) return std::unexpected(std::move(descriptor).error());
  return dispatch_api_operation(context, operation, std::move(arguments), *descriptor);
}

core::Result<OperationDescriptor> find_catalogue_operation(bool read_only, std::string_view operation) {
  const OperationDescriptor* entry = application_api_types::search_operation_table(operation);
  if (entry == nullptr) {
    return core::api_failure(core::ErrorCode::Forbidden, "Operation is outside the public catalogue");
  }
  if (read_only && entry->effect != application_api_types::Effect::Read) {
    return core::api_failure(core::ErrorCode::Forbidden, "This client has read-only access");
  }
  return *entry;
}

core::Result<ClientGateHold> authorize_api_client(std::string_view client_id) {
  ClientGateHold hold = automation_access::client_access_lock().lock_shared();
  if (automation_access::is_internal_client_id(client_id)) return hold;
  auto grants = automation_access::load_access_grants();
  if (!grants) return core::api_failure(core::ErrorCode::Forbidden, "External access is unavailable");
  if (grants->enabled) {
    for (const automation_access::Grant& grant : grants->clients) {
      if (grant.client_id == client_id) return hold;
    }
  }
  return core::api_failure(core::ErrorCode::Forbidden, "Client access is disabled or revoked");
}

}  // namespace quillet::application_api
