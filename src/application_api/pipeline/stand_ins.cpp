#include "application_api/pipeline/stand_ins.h"

#include <nlohmann/json.hpp>

#include "automation_access/request_context.h"
#include "core/crypto.h"
#include "core/json/write.h"
#include "core/log.h"

namespace quillet::application_api {

std::expected<ClientAccessHold, core::ApiError> authorize_api_client(std::string_view client_id) {
  if (automation_access::is_internal_client_id(client_id)) return ClientAccessHold{};
  return std::unexpected(
      core::ApiError::make(core::ErrorCode::Forbidden, "Client access is disabled or revoked", false));
}

core::ApiError api_error_from_error(core::Error error) {
  if (const core::ApiError* carried = core::find_api_error(error)) return *carried;
  QUILLET_LOG_WARN("quillet::application_api", "Application API operation failed");
  return core::ApiError::make(core::ErrorCode::IoError, "The application could not complete this operation", false);
}

std::expected<std::string, core::ApiError> arguments_digest(const nlohmann::json& value) {
  return core::sha256_hex(core::json::write_compact(value));
}

std::string operation_identity_digest(std::string_view client_id, std::string_view operation_id,
                                      std::string_view idempotency_key) {
  nlohmann::json identity = nlohmann::json::array({client_id, operation_id, idempotency_key});
  return core::sha256_hex(core::json::write_compact(identity));
}

core::Result<std::optional<nlohmann::json>> check_idempotency_receipt(std::string_view, std::string_view,
                                                                       const std::vector<std::string>&) {
  return std::optional<nlohmann::json>();
}

}  // namespace quillet::application_api
