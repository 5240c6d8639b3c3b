// Reading the arguments of a front-end command: each argument is one member of the call's JSON object, decoded
// by the codec layer, and a refusal names the member and the command in the command layer's words.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/codec.h"
#include "core/text.h"

namespace quillet::core {

// The refusal of a command's arguments: "invalid args `<key>` for command `<command>`: <reason>".
inline std::string invalid_command_args(std::string_view key, std::string_view command, std::string_view reason) {
  return concat({"invalid args `", key, "` for command `", command, "`: ", reason});
}

// The refusal of a missing required argument: the reason is "command <command> missing required key <key>".
inline std::string missing_command_arg(std::string_view key, std::string_view command) {
  return invalid_command_args(key, command, concat({"command ", command, " missing required key ", key}));
}

template <class T>
inline constexpr bool is_optional_command_arg = false;
template <class T>
inline constexpr bool is_optional_command_arg<std::optional<T>> = true;

// Reads the member `key` of the call's arguments as T; an optional T may be missing. A missing required member and
// a value that does not decode (with the decoder's message as the reason) are refused as above.
template <class T>
std::expected<T, std::string> read_command_arg(const nlohmann::json& args, std::string_view command,
                                               std::string_view key) {
  const nlohmann::json* value = nullptr;
  if (args.is_object()) {
    if (auto it = args.find(std::string(key)); it != args.end()) value = &*it;
  }
  if (value == nullptr) {
    if constexpr (is_optional_command_arg<T>) return T();
    return std::unexpected(missing_command_arg(key, command));
  }
  auto decoded = json::decode_value<T>(*value);
  if (!decoded) return std::unexpected(invalid_command_args(key, command, decoded.error().message));
  return std::move(*decoded);
}

}  // namespace quillet::core
