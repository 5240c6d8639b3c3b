// One entry of the operation catalogue: the names under which an application operation is reached, its effect
// and target, its published input and output contracts, discovery guidance, result contract and preconditions,
// and, never published, the normaliser that turns a caller's arguments into the canonical request.
//
// Descriptors are built once, with the catalogue, by describe_operation from an operation's constants and the
// contracts of its request and result types; after that they are read-only and shared by every thread. A
// descriptor does not own its schemas: each contract's schema is generated on first read, once per process, and
// shared by every descriptor that names it, so building the catalogue at start-up generates no schema.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api_types/discovery/operation_guidance.h"
#include "application_api_types/effect.h"
#include "application_api_types/preconditions/preconditions.h"
#include "application_api_types/result_contract/result_contract.h"
#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Reads a request as the operation's request type and gives it back in canonical form (every field, defaults
// filled in), or refuses it with INVALID_ARGUMENT "Arguments do not match the operation schema".
using RequestNormaliser = std::expected<nlohmann::json, core::ApiError> (*)(const nlohmann::json& request);

// A finished schema document with its compact JSON text, which is written on first need and kept: the
// capabilities answer and schema.get copy the text instead of walking the tree again. Read-only once made;
// safe to read from any thread.
class SchemaDocument {
 public:
  explicit SchemaDocument(nlohmann::json value) : value_(std::move(value)) {}
  const nlohmann::json& value() const { return value_; }
  const std::string& text() const;

 private:
  nlohmann::json value_;
  mutable std::once_flag text_once_;
  mutable std::string text_;
};

// The published schema of a request or result contract, as a descriptor holds it: either the contract's shared
// document, generated on the first read (thread-safe, never freed), or a document of its own (a descriptor
// decoded from JSON, or one a test builds). Reading it never fails; copying it copies a pointer.
class PublishedSchema {
 public:
  using Source = const SchemaDocument& (*)();

  PublishedSchema() = default;
  explicit PublishedSchema(Source source) : source_(source) {}
  explicit PublishedSchema(nlohmann::json schema);

  // The schema; an empty descriptor's is null.
  const nlohmann::json& get() const { return document().value(); }
  // Its compact JSON text.
  const std::string& text() const { return document().text(); }
  operator const nlohmann::json&() const { return get(); }  // NOLINT: reads as the JSON value it publishes
  // The member `key` of the schema, or null when it has none (never inserts, never fails).
  const nlohmann::json& operator[](std::string_view key) const;
  template <class Key>
  bool contains(const Key& key) const {
    return get().contains(key);
  }
  bool operator==(const PublishedSchema& other) const { return get() == other.get(); }
  bool operator==(const nlohmann::json& other) const { return get() == other; }

 private:
  const SchemaDocument& document() const;

  Source source_ = nullptr;
  std::shared_ptr<const SchemaDocument> own_;
};

struct OperationDescriptor {
  OperationGuidance guidance;
  std::string id;
  std::string tool_name;
  std::string description;
  Effect effect = Effect::Read;
  std::string target;
  ResultKind result_kind = ResultKind::Memo;
  std::optional<ResourceKind> result_resource_kind;
  MemoCitationEffect memo_citation_effect = MemoCitationEffect::None;
  std::vector<ResourcePrecondition> preconditions;
  bool requires_revision = false;
  bool requires_idempotency = false;
  std::string cli_command;
  std::vector<std::string> e2e_case_ids;
  PublishedSchema input_schema;
  PublishedSchema output_schema;
  // Not published.
  RequestNormaliser normalise = nullptr;
};
const core::json::RecordSpec& describe(const OperationDescriptor*);

// The result of schema.get for a batch of operations.
struct SchemaPage {
  std::vector<OperationDescriptor> items;
};
const core::json::RecordSpec& describe(const SchemaPage*);

// The published contract of a request or result type: its schema name, its finished root schema (generated on
// the first call and kept for the process), and for a request type its normaliser; `generate` builds the same
// schema afresh each call (what the first read costs).
struct Contract {
  std::string_view name;
  PublishedSchema::Source schema = nullptr;
  RequestNormaliser normalise = nullptr;
  nlohmann::json (*generate)() = nullptr;
};

// The constants of one operation.
struct OperationSpec {
  std::string_view id;
  std::string_view description;
  std::string_view target;
  Effect effect = Effect::Read;
  ResultKind result_kind = ResultKind::Memo;
  std::optional<ResourceKind> result_resource_kind;
  // None: the citation effect of a write, memo_citation_effect_for(id).
  std::optional<MemoCitationEffect> memo_citation_effect;
  bool requires_revision = false;
  bool requires_idempotency = false;
};

// The constants of an operation that cites no memo: a read, or a write that requires the observed revision and an
// idempotency key.
OperationSpec uncited_operation(std::string_view id, std::string_view description, std::string_view target,
                                Effect effect, ResultKind result, ResourceKind resource);

// The descriptor of one operation: contracts from `input` and `output`, guidance from operation_discovery,
// the derived names, and the preconditions recorded for the id (which stops the program for a write or execute
// id without an entry).
OperationDescriptor describe_operation(const OperationSpec& spec, const Contract& input, const Contract& output);

// The id with every "." replaced by "_": the MCP tool name.
std::string tool_name_for(std::string_view operation_id);
// The command-line form of an operation: four fixed forms, "qlt call <id> --input REQUEST.json" for the
// discovery and context reads, and otherwise "qlt " and the id with "." turned into blanks, then "_" into "-".
std::string cli_command_for(std::string_view operation_id);

// Finishes a generated root contract: it must be a JSON object (anything else stops the program with "object
// schema"), and gets "type": "object" when it has no "type".
nlohmann::json finish_root_contract(nlohmann::json schema);

// The compact JSON text of a descriptor, its sixteen keys in declaration order.
std::string write_descriptor_json(const OperationDescriptor& descriptor);

}  // namespace quillet::application_api_types

namespace quillet::core::json {

// A descriptor's schema reads and writes as the JSON value it holds.
template <>
struct Codec<application_api_types::PublishedSchema> {
  static bool decode(Decoder& d, application_api_types::PublishedSchema& out);
  static void to_value(const application_api_types::PublishedSchema& v, Json& out);
  static void write(const application_api_types::PublishedSchema& v, TextWriter& w);
  static void schema(SchemaContext& ctx, Json& out);
};

}  // namespace quillet::core::json
