// Strict reading of an application operation's JSON arguments into its request record.
#pragma once

#include <expected>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/api_args.h"
#include "core/api_error.h"

namespace quillet::application_api {

// Reads `arguments` as the request record T: an object (or an array of all the fields in order), required
// fields present, optional ones absent or null, no unknown or repeated key, every value of its field's type.
// The first failure gives INVALID_ARGUMENT "Arguments do not match the operation schema" with the reader's
// message and the path of the failing value, each cut to 256 characters. Whether an unknown member is
// reported at its key or at the record that holds it is declared by each request record.
template <class T>
std::expected<T, core::ApiError> parse_operation_arguments(nlohmann::json arguments) {
  return core::decode_arguments<T>(std::move(arguments));
}

}  // namespace quillet::application_api
