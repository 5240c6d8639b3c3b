// The requests with which the catalogue describes itself (app.capabilities, schema.get, operations.get,
// operations.find) and the identity answer of app.identity.
#pragma once

#include <expected>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The request of operations without input: an object without members, or an empty array.
struct Empty {
  bool operator==(const Empty&) const = default;
};
const core::json::RecordSpec& describe(const Empty*);

// schema.get for one operation.
struct SchemaRequestSingle {
  std::string operation;
  bool operator==(const SchemaRequestSingle&) const = default;
};
const core::json::RecordSpec& describe(const SchemaRequestSingle*);

// schema.get for a batch of operations, in the order wanted.
struct SchemaRequestBatch {
  std::vector<std::string> operations;
  bool operator==(const SchemaRequestBatch&) const = default;
};
const core::json::RecordSpec& describe(const SchemaRequestBatch*);

using SchemaRequest = std::variant<SchemaRequestSingle, SchemaRequestBatch>;

// Reads a schema.get request: only a JSON object, holding exactly `operation` or exactly `operations`; any
// other request fails with "data did not match any variant of untagged enum SchemaRequest" at ".".
std::expected<SchemaRequest, core::ApiError> read_schema_request(const nlohmann::json& request);
std::expected<nlohmann::json, core::ApiError> normalise_schema_request(const nlohmann::json& request);
// The root contract of SchemaRequest: "anyOf" the two alternatives in place.
nlohmann::json schema_request_contract();
// The limits schema.get applies beyond the decoder: 1 to 16 distinct ids.
std::expected<void, core::ApiError> check_schema_request_ids(const SchemaRequestBatch& batch);

// operations.get and resources.operation: the id an earlier call returned.
struct OperationRequest {
  std::string operation_id;
  bool operator==(const OperationRequest&) const = default;
};
const core::json::RecordSpec& describe(const OperationRequest*);

// operations.find: the earlier write and its idempotency key.
struct OperationKeyRequest {
  std::string operation;
  std::string idempotency_key;
  bool operator==(const OperationKeyRequest&) const = default;
};
const core::json::RecordSpec& describe(const OperationKeyRequest*);

// The result of app.identity.
struct AppConnectionIdentity {
  std::uint32_t api_version = 0;
  std::string profile_id;
  std::string instance_id;
  bool operator==(const AppConnectionIdentity&) const = default;
};
const core::json::RecordSpec& describe(const AppConnectionIdentity*);

// The root contract of the schema.get result: one descriptor, or a page of them.
nlohmann::json schema_response_contract();

}  // namespace quillet::application_api_types
