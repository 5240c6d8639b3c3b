#include "application_api/reads_stand_in.h"

#include <nlohmann/json.hpp>

#include "core/api_error.h"

namespace quillet::application_api::reads {

core::Result<nlohmann::json> dispatch_read_operation(const automation_access::ApiRequestContext&, std::string_view,
                                                     const nlohmann::json&) {
  return core::api_failure(core::ErrorCode::Forbidden, "Unknown read operation");
}

core::Result<nlohmann::json> handle_tools_search(const automation_access::ApiRequestContext&, std::string_view,
                                                 nlohmann::json) {
  return core::fail("Tool search is not available");
}

}  // namespace quillet::application_api::reads
