// The outcome that a web front end returns in a bridge acknowledgement: a JSON object with exactly one key,
// "Ok" with the reply's payload or "Err" with the ApiError the front end reports. The waiting operation gets it
// unchanged.
#pragma once

#include <string_view>
#include <variant>

#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

template <class Payload>
using BridgeOutcome = std::variant<Payload, core::ApiError>;

// The single-key declaration of BridgeOutcome<Payload>, named `name` in texts.
template <class Payload>
core::json::SingleKeySpec bridge_outcome(std::string_view name) {
  namespace json = core::json;
  return json::single_key<BridgeOutcome<Payload>>(
      name, {json::data_alternative<Payload>("Ok"), json::data_alternative<core::ApiError>("Err")});
}

}  // namespace quillet::application_api_types
