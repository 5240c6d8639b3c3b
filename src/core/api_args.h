// Strict reading of an operation's JSON arguments into its typed request, and their canonical form.
#pragma once

#include <expected>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/json/codec_io.h"

namespace quillet::core {

// Decodes the arguments value into T; a failure is the INVALID_ARGUMENT refusal with the decoder's text and
// the path of the failing value. Where an unknown member is reported is declared by each record.
template <class T>
std::expected<T, ApiError> decode_arguments(const nlohmann::json& arguments) {
  auto decoded = json::decode_value<T>(arguments);
  if (!decoded) return std::unexpected(argument_error(decoded.error()));
  return std::move(*decoded);
}

// As above, consuming the arguments: their strings and nested values move into the request.
template <class T>
std::expected<T, ApiError> decode_arguments(nlohmann::json&& arguments) {
  auto decoded = json::decode_value<T>(std::move(arguments));
  if (!decoded) return std::unexpected(argument_error(decoded.error()));
  return std::move(*decoded);
}

// The canonical arguments: decoded strictly, then written back as a JSON value with every declared field,
// defaults filled in and enumerations and unions in their one written form. Normalising canonical arguments
// gives them back unchanged.
template <class T>
std::expected<nlohmann::json, ApiError> normalize_arguments(const nlohmann::json& arguments) {
  auto decoded = decode_arguments<T>(arguments);
  if (!decoded) return std::unexpected(std::move(decoded).error());
  return json::to_value(*decoded);
}

}  // namespace quillet::core
