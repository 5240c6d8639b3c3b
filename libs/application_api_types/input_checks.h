// What stands between the catalogue and a running operation: the published transfer limits, the input check
// before dispatch, the idempotency key rule, the descriptions of the discovery domains and the reader of help
// citation tokens.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "application_api_types/operation_descriptor.h"
#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct ApiLimits {
  core::json::Size frame_bytes;
  core::json::Size page_size;
  core::json::Size binary_chunk_bytes;
  std::optional<core::json::Size> document_codec_bytes;
  bool operator==(const ApiLimits&) const = default;
};
const core::json::RecordSpec& describe(const ApiLimits*);

// The limits app.capabilities publishes.
ApiLimits published_limits();

// Runs the request through the descriptor's normaliser and returns the canonical request. A descriptor without
// one refuses every request with CAPABILITY_UNAVAILABLE (retryable). When the normaliser refuses the request with
// INVALID_ARGUMENT and the input contract is a plain object schema, the error's details also list, under
// "missing_fields", the required top-level fields that the request object lacks.
std::expected<nlohmann::json, core::ApiError> check_required_input_fields(const OperationDescriptor& descriptor,
                                                                          nlohmann::json request);

// The key, or INVALID_ARGUMENT "A nonempty idempotency key is required" when it is missing or empty.
std::expected<std::string, core::ApiError> require_idempotency_key(std::optional<std::string> key);

// The fixed description of a discovery domain; every other id gets the general one.
std::string_view domain_description(std::string_view domain);

// The section id (a UUID in lower case) that a "[[help:<id>|<label>]]" citation token names, or none.
std::optional<std::string> help_citation_section_id(std::string_view token);

}  // namespace quillet::application_api_types
