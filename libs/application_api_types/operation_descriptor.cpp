#include "application_api_types/operation_descriptor.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::application_api_types {

namespace json = core::json;

const std::string& SchemaDocument::text() const {
  std::call_once(text_once_, [this] {
    json::TextWriter w;
    w.value(value_);
    text_ = w.take();
  });
  return text_;
}

PublishedSchema::PublishedSchema(nlohmann::json schema)
    : own_(std::make_shared<const SchemaDocument>(std::move(schema))) {}

const SchemaDocument& PublishedSchema::document() const {
  static const SchemaDocument kNone{nlohmann::json()};
  if (own_) return *own_;
  return source_ != nullptr ? source_() : kNone;
}

const nlohmann::json& PublishedSchema::operator[](std::string_view key) const {
  static const nlohmann::json kNone;
  const nlohmann::json& schema = get();
  if (!schema.is_object()) return kNone;
  const auto found = schema.find(key);
  return found != schema.end() ? *found : kNone;
}

const json::RecordSpec& describe(const OperationDescriptor*) {
  static const auto spec = json::record<OperationDescriptor>("OperationDescriptor", json::open)
                               .api_module("")
                               .field<&OperationDescriptor::guidance>("guidance")
                               .field<&OperationDescriptor::id>("id")
                               .field<&OperationDescriptor::tool_name>("tool_name")
                               .field<&OperationDescriptor::description>("description")
                               .field<&OperationDescriptor::effect>("effect")
                               .field<&OperationDescriptor::target>("target")
                               .field<&OperationDescriptor::result_kind>("result_kind")
                               .field<&OperationDescriptor::result_resource_kind>("result_resource_kind")
                               .field<&OperationDescriptor::memo_citation_effect>("memo_citation_effect")
                               .field<&OperationDescriptor::preconditions>("preconditions")
                               .field<&OperationDescriptor::requires_revision>("requires_revision")
                               .field<&OperationDescriptor::requires_idempotency>("requires_idempotency")
                               .field<&OperationDescriptor::cli_command>("cli_command")
                               .field<&OperationDescriptor::e2e_case_ids>("e2e_case_ids")
                               .field<&OperationDescriptor::input_schema>("input_schema")
                               .field<&OperationDescriptor::output_schema>("output_schema")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SchemaPage*) {
  static const auto spec =
      json::record<SchemaPage>("SchemaPage", json::closed).api_module("").field<&SchemaPage::items>("items").build();
  return spec;
}

std::string tool_name_for(std::string_view operation_id) {
  std::string name(operation_id);
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

std::string cli_command_for(std::string_view operation_id) {
  if (operation_id == "app.capabilities") return "qlt capabilities";
  if (operation_id == "schema.get") return "qlt schema OPERATION";
  if (operation_id == "operations.get") return "qlt operations OPERATION_ID";
  if (operation_id == "operations.find") return "qlt operations --operation OPERATION --idempotency-key KEY";
  constexpr std::array<std::string_view, 7> kCallForm = {"app.identity",        "app.context", "tools.domains",
                                                         "tools.search",        "help.read",   "help.search",
                                                         "request_context.read"};
  for (std::string_view id : kCallForm)
    if (id == operation_id) return core::concat({"qlt call ", operation_id, " --input REQUEST.json"});
  std::string words(operation_id);
  for (char& c : words)
    if (c == '.') c = ' ';
  for (char& c : words)
    if (c == '_') c = '-';
  return core::concat({"qlt ", words});
}

nlohmann::json finish_root_contract(nlohmann::json schema) {
  if (!schema.is_object()) {
    std::fprintf(stderr, "object schema\n");
    std::abort();
  }
  if (!schema.contains("type")) schema["type"] = "object";
  return schema;
}

OperationSpec uncited_operation(std::string_view id, std::string_view description, std::string_view target,
                                Effect effect, ResultKind result, ResourceKind resource) {
  const bool writes = effect != Effect::Read;
  return OperationSpec{id, description, target, effect, result, resource, MemoCitationEffect::None, writes, writes};
}

OperationDescriptor describe_operation(const OperationSpec& spec, const Contract& input, const Contract& output) {
  OperationDescriptor d;
  d.input_schema = PublishedSchema(input.schema);
  d.output_schema = PublishedSchema(output.schema);
  d.guidance = operation_discovery(spec.id, spec.description);
  d.id = std::string(spec.id);
  d.tool_name = tool_name_for(spec.id);
  d.description = std::string(spec.description);
  d.target = std::string(spec.target);
  d.memo_citation_effect = spec.memo_citation_effect.value_or(memo_citation_effect_for(spec.id));
  d.preconditions = operation_preconditions(spec.id, spec.effect);
  d.cli_command = cli_command_for(spec.id);
  d.e2e_case_ids = {core::concat({"mcp.", spec.id})};
  d.normalise = input.normalise;
  d.effect = spec.effect;
  d.result_kind = spec.result_kind;
  d.result_resource_kind = spec.result_resource_kind;
  d.requires_revision = spec.requires_revision;
  d.requires_idempotency = spec.requires_idempotency;
  return d;
}

std::string write_descriptor_json(const OperationDescriptor& descriptor) { return json::to_text(descriptor); }

}  // namespace quillet::application_api_types

namespace quillet::core::json {

using application_api_types::PublishedSchema;

bool Codec<PublishedSchema>::decode(Decoder& d, PublishedSchema& out) {
  Json value;
  if (!Codec<Json>::decode(d, value)) return false;
  out = PublishedSchema(std::move(value));
  return true;
}

void Codec<PublishedSchema>::to_value(const PublishedSchema& v, Json& out) { Codec<Json>::to_value(v.get(), out); }

void Codec<PublishedSchema>::write(const PublishedSchema& v, TextWriter& w) { w.raw(v.text()); }

void Codec<PublishedSchema>::schema(SchemaContext& ctx, Json& out) { Codec<Json>::schema(ctx, out); }

}  // namespace quillet::core::json
