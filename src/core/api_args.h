// Strict reading of an operation's JSON arguments into its typed request, and their canonical form.
#pragma once

#include <cstddef>
#include <expected>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/json/codec_io.h"

namespace quillet::core {

// The largest arguments text an operation reads.
inline constexpr std::size_t kMaxArgumentBytes = std::size_t{16} << 20;

// Reads an operation's arguments from JSON text into a value. Text longer than `max_bytes` is refused before it is
// parsed, so its value (which takes many times the text) is never built; that and text that is not JSON are the
// INVALID_ARGUMENT refusal of decode_arguments, with the reason as its text and "." as its path.
std::expected<nlohmann::json, ApiError> parse_arguments(std::string_view text,
                                                        std::size_t max_bytes = kMaxArgumentBytes);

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
