#include "application_api/reads/self_description_reads.h"

#include "application_api/operation_receipts.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "view_bridge/app_handle.h"
#include "application_api/reads/operation_scoring.h"
#include "application_api/reads/read_services.h"
#include "application_api_types/capabilities.h"
#include "application_api_types/catalogue.h"
#include "application_api_types/input_checks.h"
#include "application_api_types/self_description.h"
#include "core/api_args.h"
#include "core/api_error.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "platform/shell.h"

namespace quillet::application_api::reads {

namespace api = application_api_types;
using core::ErrorCode;
using nlohmann::json;

namespace {

constexpr std::size_t kSchemaBatchLimit = 16;
constexpr std::string_view kRendererWindow = "automation-renderer";

std::unexpected<core::Error> refuse_read(ErrorCode code, std::string message, json details = nullptr,
                                    bool retryable = false) {
  return std::unexpected(
      core::into_error(core::ApiError::make(code, std::move(message), retryable, std::move(details))));
}

template <class T>
core::Result<T> decode_read_request(const json& arguments) {
  auto decoded = core::decode_arguments<T>(arguments);
  if (!decoded) return std::unexpected(core::into_error(std::move(decoded).error()));
  return std::move(*decoded);
}

json schema_get_call(std::vector<std::string> ids) {
  return json{{"tool", "schema_get"}, {"arguments", {{"operations", std::move(ids)}}}};
}

json tools_search_call(json arguments) { return json{{"tool", "tools_search"}, {"arguments", std::move(arguments)}}; }

// schema_get calls for the ids, first occurrence kept, 16 per call.
std::vector<json> schema_get_calls(const std::vector<std::string>& ids) {
  std::vector<std::string> distinct;
  for (const std::string& id : ids)
    if (std::find(distinct.begin(), distinct.end(), id) == distinct.end()) distinct.push_back(id);
  std::vector<json> calls;
  for (std::size_t at = 0; at < distinct.size(); at += kSchemaBatchLimit) {
    const auto end = distinct.begin() + static_cast<std::ptrdiff_t>(std::min(distinct.size(), at + kSchemaBatchLimit));
    calls.push_back(schema_get_call({distinct.begin() + static_cast<std::ptrdiff_t>(at), end}));
  }
  return calls;
}

const api::OperationDescriptor* visible_by_id(const VisibleCatalogue& visible, std::string_view id) {
  return api::search_sorted_descriptors(visible.operations, id);
}

const api::OperationDescriptor* visible_by_tool_name(const VisibleCatalogue& visible, std::string_view id) {
  std::string name(id);
  std::replace(name.begin(), name.end(), '.', '_');
  for (const api::OperationDescriptor& op : visible.operations)
    if (op.tool_name == name) return &op;
  return nullptr;
}

json contract_of(const api::OperationDescriptor& op) { return core::json::to_value(op); }

core::Result<json> read_single_schema(const VisibleCatalogue& visible, const std::string& id) {
  if (const api::OperationDescriptor* op = visible_by_id(visible, id)) return contract_of(*op);
  if (const api::OperationDescriptor* op = visible_by_tool_name(visible, id))
    return refuse_read(ErrorCode::InvalidArgument, "schema.get requires a canonical operation ID",
                  json{{"argument_path", "operation"},
                       {"argument_error",
                        "Copy the exact canonical ID from discovery; MCP names do not preserve dot/underscore "
                        "distinctions"},
                       {"canonical_operation", op->id},
                       {"suggested_calls", json::array({schema_get_call({op->id})})}});
  json details = nullptr;
  if (auto search = tools_search_arguments_for(visible, id))
    details = json{{"argument_path", "operation"}, {"suggested_calls", json::array({tools_search_call(*search)})}};
  return refuse_read(ErrorCode::Forbidden, "Operation is outside the client catalogue", std::move(details));
}

core::Result<json> read_schema_batch(const VisibleCatalogue& visible, const std::vector<std::string>& ids) {
  const std::set<std::string> distinct(ids.begin(), ids.end());
  if (ids.empty() || ids.size() > kSchemaBatchLimit || distinct.size() != ids.size()) {
    json details{{"argument_path", "operations"},
                 {"max_operations", kSchemaBatchLimit},
                 {"received_operations", ids.size()},
                 {"distinct_operations", distinct.size()}};
    const bool all_visible = std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
      return visible_by_id(visible, id) != nullptr;
    });
    if (!ids.empty() && all_visible) details["suggested_calls"] = schema_get_calls(ids);
    return refuse_read(ErrorCode::InvalidArgument,
                  "operations must contain 1..16 distinct canonical IDs; group several schema_get calls when more "
                  "are needed",
                  std::move(details));
  }
  std::vector<const api::OperationDescriptor*> found;
  std::vector<std::size_t> invalid;
  std::vector<std::pair<std::size_t, std::string>> corrections;
  bool outside_seen = false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (const api::OperationDescriptor* op = visible_by_id(visible, ids[i])) {
      found.push_back(op);
      continue;
    }
    invalid.push_back(i);
    if (const api::OperationDescriptor* op = visible_by_tool_name(visible, ids[i]))
      corrections.emplace_back(i, op->id);
    else
      outside_seen = true;
  }
  if (invalid.empty()) {
    json items = json::array();
    for (const api::OperationDescriptor* op : found) items.push_back(contract_of(*op));
    return json{{"items", std::move(items)}};
  }

  auto correction_of = [&](std::size_t i) -> const std::string* {
    for (const auto& [index, id] : corrections)
      if (index == i) return &id;
    return nullptr;
  };
  std::vector<std::string> repaired;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (visible_by_id(visible, ids[i]))
      repaired.push_back(ids[i]);
    else if (const std::string* corrected = correction_of(i))
      repaired.push_back(*corrected);
  }
  std::vector<json> suggested = schema_get_calls(repaired);
  std::set<std::string> search_texts;
  for (std::size_t i : invalid) {
    if (correction_of(i)) continue;
    auto search = tools_search_arguments_for(visible, ids[i]);
    if (!search || !search_texts.insert(search->dump()).second) continue;
    suggested.push_back(tools_search_call(std::move(*search)));
  }
  json details{{"argument_path", core::concat({"operations[", std::to_string(invalid.front()), "]"})},
               {"invalid_indices", invalid},
               {"argument_error",
                "Copy exact canonical IDs from discovery. canonical_operations maps invalid indices to visible "
                "corrections; other invalid entries are outside this client's catalogue."}};
  if (!suggested.empty()) details["suggested_calls"] = std::move(suggested);
  if (!corrections.empty()) {
    json map = json::object();
    for (const auto& [index, id] : corrections) map[std::to_string(index)] = id;
    details["canonical_operations"] = std::move(map);
  }
  return refuse_read(outside_seen ? ErrorCode::Forbidden : ErrorCode::InvalidArgument,
                "Schema batch contains invalid operation IDs; no contracts returned", std::move(details));
}

bool is_receipt_id(std::string_view id) {
  return id.size() == 64 && std::all_of(id.begin(), id.end(), core::is_ascii_hex_digit);
}

// The receipt lookup shared by operations.get and operations.find.
core::Result<json> receipt_response(const automation_access::ApiRequestContext& context, std::string_view receipt_id,
                                    bool add_current_effect) {
  if (!is_receipt_id(receipt_id)) return refuse_read(ErrorCode::InvalidArgument, "Invalid operation ID");
  // Receipt files are named in lower case; an id in upper case names the same receipt.
  const std::string id = core::ascii_lowercase(receipt_id);
  const ReadServices services = read_services();
  auto record = services.load_operation_record(id);
  if (!record) return std::unexpected(std::move(record).error());
  if (!*record) return refuse_read(ErrorCode::NotFound, "Operation receipt not found");
  if ((*record)->client_id != context.client_id)
    return refuse_read(ErrorCode::Forbidden, "Operation belongs to another client");
  json response = (*record)->result.is_object() ? (*record)->result : json::object();
  if (!response.contains("operation_id")) response["operation_id"] = id;
  if ((*record)->original_request) response["original_request"] = *(*record)->original_request;
  response["editor_delivery"] = services.editor_delivery_state(id);
  if (add_current_effect && response.contains("move_id") && response["move_id"].is_string()) {
    auto status = services.current_move_status(response["move_id"].get<std::string>());
    if (!status) return std::unexpected(std::move(status).error());
    response["current_effect"] = std::move(*status);
  }
  return response;
}

}  // namespace

std::optional<json> tools_search_arguments_for(const VisibleCatalogue& visible, std::string_view name) {
  if (name.size() > kDiscoveryQueryLimit) return std::nullopt;
  const std::vector<std::string> words = split_search_words(name);
  if (words.empty()) return std::nullopt;
  std::string tool_name = core::ascii_lowercase(name);
  std::replace(tool_name.begin(), tool_name.end(), '.', '_');
  if (api::find_operation_descriptor(tool_name)) return std::nullopt;
  std::string query;
  for (const std::string& w : words) query = query.empty() ? w : core::concat({query, " ", w});
  json arguments{{"query", query}, {"limit", 3}, {"schema_limit", 3}};
  std::vector<std::string> named;
  for (const std::string& domain : visible_domains(visible.operations))
    if (words_covered_by(split_search_words(domain), words)) named.push_back(domain);
  if (named.size() == 1) arguments["domain"] = named.front();
  return arguments;
}

core::Result<json> read_schema(const automation_access::ApiRequestContext& context, const json& arguments) {
  auto request = api::read_schema_request(arguments);
  if (!request) return std::unexpected(core::into_error(std::move(request).error()));
  const VisibleCatalogue& visible = client_catalogue(context.read_only);
  if (const auto* single = std::get_if<api::SchemaRequestSingle>(&*request))
    return read_single_schema(visible, single->operation);
  return read_schema_batch(visible, std::get<api::SchemaRequestBatch>(*request).operations);
}

core::Result<json> read_app_capabilities(const automation_access::ApiRequestContext& context, const json& arguments) {
  if (auto empty = decode_read_request<api::Empty>(arguments); !empty) return std::unexpected(std::move(empty).error());
  api::RuntimeAvailability runtime;
  runtime.editor_connected = read_services().editor_sessions_all_attached();
  const std::shared_ptr<platform::App> app = view_bridge::global_app_handle();
  runtime.document_renderer_ready = app && app->get_window(kRendererWindow) != nullptr;
  return core::json::to_value(api::capabilities_answer(api::operation_catalogue(), context.read_only, runtime));
}

core::Result<json> read_app_identity(const automation_access::ApiRequestContext& context, const json& arguments) {
  if (auto empty = decode_read_request<api::Empty>(arguments); !empty) return std::unexpected(std::move(empty).error());
  if (!context.endpoint_identity)
    return refuse_read(ErrorCode::CapabilityUnavailable,
                  "Application identity requires an owning native runtime or authenticated IPC connection", nullptr,
                  true);
  const automation_access::EndpointIdentity& identity = *context.endpoint_identity;
  return core::json::to_value(api::AppConnectionIdentity{
      .api_version = identity.api_version, .profile_id = identity.profile_id, .instance_id = identity.instance_id});
}

core::Result<json> read_operation_receipt(const automation_access::ApiRequestContext& context, const json& arguments) {
  auto request = decode_read_request<api::OperationRequest>(arguments);
  if (!request) return std::unexpected(std::move(request).error());
  return receipt_response(context, request->operation_id, true);
}

core::Result<json> find_operation_receipt(const automation_access::ApiRequestContext& context, const json& arguments) {
  auto request = decode_read_request<api::OperationKeyRequest>(arguments);
  if (!request) return std::unexpected(std::move(request).error());
  const api::OperationDescriptor* op = api::search_operation_table(request->operation);
  const bool durable = op && op->requires_idempotency && op->result_kind != api::ResultKind::EditorOperation &&
                       op->result_kind != api::ResultKind::ListSelectionOperation &&
                       op->result_kind != api::ResultKind::ViewOperation;
  if (!durable)
    return refuse_read(ErrorCode::InvalidArgument,
                  "Receipt keys require a durable application operation; replay editor/view requests with their "
                  "original scope");
  auto key = api::require_idempotency_key(request->idempotency_key);
  if (!key) return std::unexpected(core::into_error(std::move(key).error()));
  return receipt_response(context, operation_identity_digest(context.client_id, request->operation, *key), false);
}

}  // namespace quillet::application_api::reads
