// JSON Schema documents (draft 2020-12) of the typed records, enumerations and unions.
//
// A document is built from one root type by a fresh SchemaContext: records, enumerations and unions are named
// types, defined once under "$defs" by their name and referred to as {"$ref": "#/$defs/<Name>"}; a second,
// different type with a name already taken is named Name2, Name3 and so on, in generation order. Scalars,
// optional values and lists are written in place. A reference to the root type met while the root is being
// generated is {"$ref": "#"} unless the type declares otherwise. Objects come out with their members in ascending
// byte order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/codec.h"

namespace quillet::core::json {

using Json = nlohmann::json;

inline constexpr std::string_view kSchemaDialect = "https://json-schema.org/draft/2020-12/schema";

// How a document is generated.
struct SchemaSettings {
  // Each arm of an untagged union's "anyOf" gets the member's name as "title", where the union names its members.
  // The published documents are generated without it.
  bool title_union_members = false;
};

class SchemaContext {
 public:
  SchemaContext() = default;
  explicit SchemaContext(SchemaSettings settings) : settings_(settings) {}

  const SchemaSettings& settings() const { return settings_; }

  // The reference to the named type `identity` (display name `name`); its definition is built by `body` on
  // first use. The "$defs" entry is reserved before the body is built, so a type that refers back to itself
  // gets the same name.
  Json named(const std::string& identity, const std::string& name, const std::function<Json()>& body);

  // The whole root document of the named type `identity`: its body in place, "title", "$schema" and "$defs".
  // A reference to the type from inside its own body is "#", or with SelfReference::Definition a reference to
  // a "$defs" entry of it; with `object_type`, a body without "type" gets "type": "object".
  Json root(const std::string& identity, const std::string& name, const std::function<Json()>& body,
            SelfReference self_reference = SelfReference::Root, bool object_type = false);

 private:
  std::string choose_name(const std::string& name);

  SchemaSettings settings_;
  std::optional<std::string> root_identity_;
  bool root_in_progress_ = false;
  std::map<std::string, Json> definitions_;
  std::map<std::string, std::string> names_;  // identity -> definition name
  std::set<std::string> names_in_use_;
};

// The nullable form of a schema.
Json schema_allow_null(Json schema);
// Puts `key` under "properties" and, unless `optional`, appends it to "required".
void schema_add_property(Json& record, std::string_view key, bool optional, Json value);
void schema_set_description(Json& schema, std::string_view text);
// Turns an alternative's schema into one arm of a tagged union.
void schema_tag_variant(Json& schema, std::string_view tag, std::string_view value, bool closed);
// Sets `keyword` to `value` only when the schema's "type" is, or lists, `kind` ("number" also accepts
// "integer").
void schema_insert_validation(Json& schema, std::string_view kind, std::string_view keyword, std::uint64_t value);

}  // namespace quillet::core::json
