// The contract of a request or result type declared on the codec, for the operation catalogue. Include this in
// the .cpp files that register contracts, not in headers.
#pragma once

#include <nlohmann/json.hpp>

#include "application_api_types/operation_descriptor.h"
#include "core/api_args.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {

// The root contract of T with the catalogue's schema settings (a fresh schema document).
template <class T>
nlohmann::json root_contract() {
  return core::json::root_schema<T>();
}

template <class T>
nlohmann::json fresh_contract() {
  return finish_root_contract(root_contract<T>());
}

// The finished root contract of T as the catalogue publishes it: generated on the first call, then kept for the
// process and shared by every descriptor that names T.
template <class T>
const SchemaDocument& published_contract() {
  static const SchemaDocument schema{finish_root_contract(root_contract<T>())};
  return schema;
}

template <class T>
std::expected<nlohmann::json, core::ApiError> normalise_request(const nlohmann::json& request) {
  return core::normalize_arguments<T>(request);
}

template <class T>
Contract request_contract() {
  return Contract{core::json::Codec<T>::schema_name(), &published_contract<T>, &normalise_request<T>, &fresh_contract<T>};
}

template <class T>
Contract result_contract() {
  return Contract{core::json::Codec<T>::schema_name(), &published_contract<T>, nullptr, &fresh_contract<T>};
}

}  // namespace quillet::application_api_types
