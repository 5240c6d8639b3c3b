// The acknowledgement with which a web front end answers a bridge request: the request answered, the view that
// answers, and the outcome, a JSON object with exactly one key, "Ok" with the reply's payload or "Err" with the
// ApiError the front end reports. The waiting operation gets the outcome unchanged.
#pragma once

#include <string>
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

template <class Payload>
struct BridgeAcknowledgement {
  std::string request_id;  // the `requestId` of the event answered
  std::string view_id;     // the view that answers
  BridgeOutcome<Payload> outcome;
  bool operator==(const BridgeAcknowledgement&) const = default;
};

// The declaration of BridgeAcknowledgement<Payload>, named `name` in texts; its keys are camel case.
template <class Payload>
core::json::RecordSpec bridge_acknowledgement(std::string_view name) {
  namespace json = core::json;
  using A = BridgeAcknowledgement<Payload>;
  return json::record<A>(name, json::closed)
      .template field<&A::request_id>("requestId")
      .template field<&A::view_id>("viewId")
      .template field<&A::outcome>("outcome")
      .build();
}

}  // namespace quillet::application_api_types
