// The client gate, the failure conversion, the argument and identity digests and the operation record check in
// the smallest form the mutating pipeline needs: the entry and the API foundation give the full ones.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/api_error.h"
#include "core/error.h"

namespace quillet::application_api {

// A shared hold of the client access lock; nothing is held here.
struct ClientAccessHold {};

// Callers inside the program ("internal:" ids) pass; every other client is refused with FORBIDDEN "Client access
// is disabled or revoked", since no access grant is read here.
std::expected<ClientAccessHold, core::ApiError> authorize_api_client(std::string_view client_id);

// A carried ApiError unchanged; any other failure the generic IO_ERROR "The application could not complete this
// operation", not retryable, after one WARN line "Application API operation failed".
core::ApiError api_error_from_error(core::Error error);

// SHA-256 of the value's compact JSON text, as 64 lower-case hexadecimal digits.
std::expected<std::string, core::ApiError> arguments_digest(const nlohmann::json& value);

// SHA-256 of the compact JSON text of [client id, operation id, idempotency key].
std::string operation_identity_digest(std::string_view client_id, std::string_view operation_id,
                                      std::string_view idempotency_key);

// Answers that no operation record is stored under `operation_id`: no record is read here.
core::Result<std::optional<nlohmann::json>> check_idempotency_receipt(std::string_view operation_id,
                                                                       std::string_view client_id,
                                                                       const std::vector<std::string>& accepted_digests);

}  // namespace quillet::application_api
