#include "core/api_args.h"

#include <fmt/format.h>

#include "core/json/parse.h"

namespace quillet::core {

std::expected<nlohmann::json, ApiError> parse_arguments(std::string_view text, std::size_t max_bytes) {
  if (text.size() > max_bytes) {
    return std::unexpected(argument_error(json::DecodeError{
        fmt::format("arguments of {} bytes are longer than the limit of {} bytes", text.size(), max_bytes), "."}));
  }
  auto value = json::parse(text);
  if (!value) return std::unexpected(argument_error(json::DecodeError{value.error().text(), "."}));
  return std::move(*value);
}

}  // namespace quillet::core
