#include "application_api_types/self_description.h"

#include <set>

#include "application_api_types/operation_descriptor.h"
#include "core/api_args.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const Empty*) {
  static const auto spec = json::record<Empty>("Empty", json::closed).api_module("").build();
  return spec;
}

const json::RecordSpec& describe(const SchemaRequestSingle*) {
  static const auto spec =
      json::record<SchemaRequestSingle>("SchemaRequestSingle", json::closed)
          .api_module("")
          .field<&SchemaRequestSingle::operation>(
              "operation",
              json::doc("Canonical dotted operation ID, for example `memos.count`, not its MCP tool name."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const SchemaRequestBatch*) {
  static const auto spec =
      json::record<SchemaRequestBatch>("SchemaRequestBatch", json::closed)
          .api_module("")
          .field<&SchemaRequestBatch::operations>(
              "operations",
              json::doc("Distinct canonical dotted IDs for needed contracts, in desired result order. Loading "
                        "contracts grants no permission."),
              json::min_length(1), json::max_length(16))
          .build();
  return spec;
}

std::expected<SchemaRequest, core::ApiError> read_schema_request(const nlohmann::json& request) {
  if (request.is_object()) {
    if (auto single = json::decode_value<SchemaRequestSingle>(request)) return SchemaRequest{std::move(*single)};
    if (auto batch = json::decode_value<SchemaRequestBatch>(request)) return SchemaRequest{std::move(*batch)};
  }
  return std::unexpected(
      core::argument_error(json::DecodeError{"data did not match any variant of untagged enum SchemaRequest", "."}));
}

std::expected<nlohmann::json, core::ApiError> normalise_schema_request(const nlohmann::json& request) {
  auto read = read_schema_request(request);
  if (!read) return std::unexpected(std::move(read).error());
  return std::visit([](const auto& alternative) { return json::to_value(alternative); }, *read);
}

nlohmann::json schema_request_contract() {
  json::SchemaContext ctx;
  return ctx.root(json::api_identity("", "SchemaRequest"), "SchemaRequest", [&ctx] {
    nlohmann::json single;
    json::Codec<SchemaRequestSingle>::schema_body(ctx, single);
    nlohmann::json batch;
    json::Codec<SchemaRequestBatch>::schema_body(ctx, batch);
    // The codec has no keyword for distinct items; the published contract asks for them.
    batch["properties"]["operations"]["uniqueItems"] = true;
    return nlohmann::json{{"anyOf", nlohmann::json::array({std::move(single), std::move(batch)})}};
  });
}

std::expected<void, core::ApiError> check_schema_request_ids(const SchemaRequestBatch& batch) {
  const std::set<std::string> distinct(batch.operations.begin(), batch.operations.end());
  if (batch.operations.empty() || batch.operations.size() > 16 || distinct.size() != batch.operations.size()) {
    return std::unexpected(core::ApiError::make(
        core::ErrorCode::InvalidArgument,
        "operations must contain 1..16 distinct canonical IDs; group several schema_get calls when more are needed",
        false));
  }
  return {};
}

const json::RecordSpec& describe(const OperationRequest*) {
  static const auto spec = json::record<OperationRequest>("OperationRequest", json::closed)
                               .api_module("")
                               .field<&OperationRequest::operation_id>("operation_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const OperationKeyRequest*) {
  static const auto spec =
      json::record<OperationKeyRequest>("OperationKeyRequest", json::closed)
          .api_module("")
          .field<&OperationKeyRequest::operation>("operation")
          .field<&OperationKeyRequest::idempotency_key>(
              "idempotency_key",
              json::doc("The original request's key. This read lookup does not generate a new retry key."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const AppConnectionIdentity*) {
  static const auto spec = json::record<AppConnectionIdentity>("AppConnectionIdentity", json::open)
                               .api_module("")
                               .field<&AppConnectionIdentity::api_version>("api_version")
                               .field<&AppConnectionIdentity::profile_id>("profile_id")
                               .field<&AppConnectionIdentity::instance_id>("instance_id")
                               .build();
  return spec;
}

nlohmann::json schema_response_contract() {
  json::SchemaContext ctx;
  return ctx.root(json::api_identity("", "SchemaResponse"), "SchemaResponse", [&ctx] {
    nlohmann::json one;
    json::Codec<OperationDescriptor>::schema(ctx, one);
    nlohmann::json page;
    json::Codec<SchemaPage>::schema(ctx, page);
    return nlohmann::json{{"anyOf", nlohmann::json::array({std::move(one), std::move(page)})}};
  });
}

}  // namespace quillet::application_api_types
