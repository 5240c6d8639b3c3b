#include "core/json/schema.h"

#include <fmt/format.h>

#include "core/json/codec.h"

namespace quillet::core::json {

Json SchemaContext::named(const std::string& identity, const std::string& name, const std::function<Json()>& body) {
  if (root_in_progress_ && root_identity_ == identity) return Json{{"$ref", "#"}};
  if (auto it = names_.find(identity); it != names_.end()) return Json{{"$ref", "#/$defs/" + it->second}};
  std::string chosen = choose_name(name);
  names_.emplace(identity, chosen);
  definitions_[chosen] = false;  // reserved until the body is built
  Json schema = body();
  definitions_[chosen] = std::move(schema);
  return Json{{"$ref", "#/$defs/" + chosen}};
}

Json SchemaContext::root(const std::string& identity, const std::string& name, const std::function<Json()>& body,
                         SelfReference self_reference, bool object_type) {
  // Referred to from inside itself, the root is "#", or else a type like any other, defined under "$defs".
  if (self_reference == SelfReference::Root) root_identity_ = identity;
  root_in_progress_ = true;
  Json document = body();
  root_in_progress_ = false;
  if (document.is_object()) {
    if (object_type && !document.contains("type")) document["type"] = "object";
    if (!document.contains("title")) document["title"] = name;
    document["$schema"] = std::string(kSchemaDialect);
    if (!definitions_.empty()) {
      Json defs = Json::object();
      for (auto& [key, schema] : definitions_) defs[key] = std::move(schema);
      document["$defs"] = std::move(defs);
    }
  }
  return document;
}

std::string SchemaContext::choose_name(const std::string& name) {
  std::string chosen = name;
  for (int n = 2; names_in_use_.contains(chosen); ++n) chosen = fmt::format("{}{}", name, n);
  names_in_use_.insert(chosen);
  return chosen;
}

namespace {

bool type_has(const Json& schema, std::string_view kind) {
  auto it = schema.find("type");
  if (it == schema.end()) return false;
  if (it->is_string()) return it->get_ref<const std::string&>() == kind;
  if (it->is_array()) {
    for (const Json& t : *it) {
      if (t.is_string() && t.get_ref<const std::string&>() == kind) return true;
    }
  }
  return false;
}

bool is_null_alternative(const Json& alt) {
  if (!alt.is_object()) return false;
  auto it = alt.find("type");
  if (it == alt.end()) return false;
  if (it->is_string()) return *it == "null";
  if (it->is_array()) {
    for (const Json& t : *it) {
      if (t == "null") return true;
    }
  }
  return false;
}

}  // namespace

Json schema_allow_null(Json schema) {
  if (schema.is_boolean()) return schema.get<bool>() ? schema : Json{{"type", "null"}};
  if (!schema.is_object()) return schema;
  if (schema.size() == 1 && schema.contains("anyOf") && schema["anyOf"].is_array()) {
    for (const Json& alt : schema["anyOf"]) {
      if (is_null_alternative(alt)) return schema;
    }
  }
  for (const char* key : {"$ref", "allOf", "anyOf", "oneOf", "if"}) {
    if (schema.contains(key)) return Json{{"anyOf", Json::array({std::move(schema), Json{{"type", "null"}}})}};
  }
  if (auto it = schema.find("type"); it != schema.end()) {
    if (it->is_string() && *it != "null") {
      *it = Json::array({*it, "null"});
    } else if (it->is_array()) {
      bool has_null = false;
      for (const Json& t : *it) has_null = has_null || t == "null";
      if (!has_null) it->push_back("null");
    }
  }
  if (auto it = schema.find("const"); it != schema.end()) {
    Json value = *it;
    schema.erase(it);
    if (!value.is_null()) schema["enum"] = Json::array({std::move(value), nullptr});
  } else if (auto e = schema.find("enum"); e != schema.end() && e->is_array()) {
    bool has_null = false;
    for (const Json& v : *e) has_null = has_null || v.is_null();
    if (!has_null) e->push_back(nullptr);
  }
  return schema;
}

void schema_add_property(Json& record, std::string_view key, bool optional, Json value) {
  record["properties"][std::string(key)] = std::move(value);
  if (!optional) record["required"].push_back(std::string(key));
}

void schema_set_description(Json& schema, std::string_view text) {
  if (schema.is_object()) schema["description"] = std::string(text);
}

void schema_tag_variant(Json& schema, std::string_view tag, std::string_view value, bool closed) {
  bool no_fields = schema.is_object() && schema.contains("type") && schema["type"] == "null";
  schema["type"] = "object";
  schema["properties"][std::string(tag)] = Json{{"const", std::string(value)}, {"type", "string"}};
  Json& required = schema["required"];
  if (!required.is_array()) required = Json::array();
  required.insert(required.begin(), std::string(tag));
  if (closed && no_fields && !schema.contains("additionalProperties")) schema["additionalProperties"] = false;
}

void schema_insert_validation(Json& schema, std::string_view kind, std::string_view keyword, std::uint64_t value) {
  bool fits = type_has(schema, kind) || (kind == "number" && type_has(schema, "integer"));
  if (fits) schema[std::string(keyword)] = value;
}

namespace detail {

void schema_string(Json& out) { out = Json{{"type", "string"}}; }
void schema_bool(Json& out) { out = Json{{"type", "boolean"}}; }
void schema_integer(Json& out, const char* format, bool unsigned_min, std::optional<std::uint64_t> maximum) {
  out = Json{{"type", "integer"}, {"format", format}};
  if (unsigned_min) out["minimum"] = 0u;
  if (maximum) out["maximum"] = *maximum;
}
void schema_float(Json& out) { out = Json{{"type", "number"}, {"format", "double"}}; }
void schema_any(Json& out) { out = true; }
Json& schema_array(Json& out) {
  out = Json{{"type", "array"}};
  return out["items"];
}
Json& schema_map(Json& out) {
  out = Json{{"type", "object"}};
  return out["additionalProperties"];
}
void schema_nullable(Json& schema) { schema = schema_allow_null(std::move(schema)); }

namespace {

void add_bounds(Json& schema, const FieldSpec& f) {
  for (const auto& [bound, value] : f.bounds) {
    switch (bound) {
      case Bound::MinLength:
        schema_insert_validation(schema, "string", "minLength", value);
        schema_insert_validation(schema, "array", "minItems", value);
        break;
      case Bound::MaxLength:
        schema_insert_validation(schema, "string", "maxLength", value);
        schema_insert_validation(schema, "array", "maxItems", value);
        break;
      case Bound::Minimum: schema_insert_validation(schema, "number", "minimum", value); break;
      case Bound::Maximum: schema_insert_validation(schema, "number", "maximum", value); break;
    }
  }
  if (f.unique_items && type_has(schema, "array")) schema["uniqueItems"] = true;
  if (!f.pattern.empty() && type_has(schema, "string")) schema["pattern"] = f.pattern;
}

void add_fields(SchemaContext& ctx, const RecordSpec& spec, Json& s) {
  const void* defaults = spec.default_record != nullptr ? spec.default_record() : nullptr;
  for (const FieldSpec& f : spec.fields) {
    if (f.flatten) {
      Json inner;
      record_schema_body(ctx, f.flat_spec(), inner);
      for (auto& [key, value] : inner["properties"].items()) s["properties"][key] = std::move(value);
      if (inner.contains("required")) {
        for (const Json& key : inner["required"]) s["required"].push_back(key);
      }
      continue;
    }
    Json fs;
    f.ops->schema(ctx, fs);
    if (!f.doc.empty()) schema_set_description(fs, f.doc);
    // A default is shown unless the field leaves it out, or the writers leave the field out at that value.
    if (f.presence == Presence::Defaulted && f.schema_default && defaults != nullptr && !field_omitted(f, defaults)) {
      Json value;
      f.ops->to_value(field_member(defaults, f), value);
      if (fs.is_object()) fs["default"] = std::move(value);
    }
    add_bounds(fs, f);
    schema_add_property(s, f.key, f.presence != Presence::Required, std::move(fs));
  }
}

void set_doc(Json& s, const NamedSpec& spec) {
  if (!spec.doc.empty()) s["description"] = spec.doc;
}

}  // namespace

void named_schema(SchemaContext& ctx, const NamedSpec& spec, void (*body)(SchemaContext&, Json&), Json& out) {
  out = ctx.named(spec.identity, spec.name, [&] {
    Json b;
    body(ctx, b);
    return b;
  });
}

void record_schema_body(SchemaContext& ctx, const RecordSpec& spec, Json& s) {
  s = Json{{"type", "object"}};
  if (spec.closed) s["additionalProperties"] = false;
  add_fields(ctx, spec, s);
  set_doc(s, spec);
}

void record_schema(SchemaContext& ctx, const RecordSpec& spec, Json& out) {
  out = ctx.named(spec.identity, spec.name, [&] {
    Json body;
    record_schema_body(ctx, spec, body);
    return body;
  });
}

void unit_enum_schema_body(SchemaContext&, const UnitEnumSpec& spec, Json& s) {
  auto documented = [&](std::size_t k) { return k < spec.docs.size() && !spec.docs[k].empty(); };
  if (spec.docs.empty()) {
    s = Json{{"type", "string"}, {"enum", spec.names}};
  } else {
    Json arms = Json::array();
    if (spec.group_undocumented) {
      Json plain = Json::array();
      for (std::size_t k = 0; k < spec.names.size(); ++k) {
        if (!documented(k)) plain.push_back(spec.names[k]);
      }
      if (!plain.empty()) arms.push_back(Json{{"type", "string"}, {"enum", std::move(plain)}});
    }
    for (std::size_t k = 0; k < spec.names.size(); ++k) {
      if (spec.group_undocumented && !documented(k)) continue;
      Json arm{{"type", "string"}, {"const", spec.names[k]}};
      if (documented(k)) arm["description"] = spec.docs[k];
      arms.push_back(std::move(arm));
    }
    s = Json{{"oneOf", std::move(arms)}};
  }
  set_doc(s, spec);
}

void unit_enum_schema(SchemaContext& ctx, const UnitEnumSpec& spec, Json& out) {
  out = ctx.named(spec.identity, spec.name, [&] {
    Json body;
    unit_enum_schema_body(ctx, spec, body);
    return body;
  });
}

void union_schema_body(SchemaContext& ctx, const TaggedSpec& spec, const VariantOps&, Json& s) {
  Json arms = Json::array();
  for (const AlternativeSpec& alt : spec.alternatives) {
    const RecordSpec& fields = alt.fields();
    Json arm;
    if (alt.form == AlternativeForm::Struct && fields.fields.empty()) {
      arm = Json{{"type", "null"}};
    } else {
      arm = Json{{"type", "object"}};
      bool closed = alt.form == AlternativeForm::Newtype ? fields.closed : spec.closed;
      if (closed) arm["additionalProperties"] = false;
      add_fields(ctx, fields, arm);
      if (!fields.doc.empty()) arm["description"] = fields.doc;
    }
    schema_tag_variant(arm, spec.tag_key, alt.tag, spec.closed);
    arms.push_back(std::move(arm));
  }
  s = Json{{"oneOf", std::move(arms)}};
  set_doc(s, spec);
}

void union_schema_body(SchemaContext& ctx, const SingleKeySpec& spec, const VariantOps&, Json& s) {
  // The alternatives without data as one string enumeration, then one object with a single required key per
  // alternative with data.
  Json arms = Json::array();
  Json units = Json::array();
  for (const AlternativeSpec& alt : spec.alternatives) {
    if (alt.form == AlternativeForm::Unit) units.push_back(alt.tag);
  }
  if (!units.empty()) arms.push_back(Json{{"type", "string"}, {"enum", std::move(units)}});
  for (const AlternativeSpec& alt : spec.alternatives) {
    if (alt.form == AlternativeForm::Unit) continue;
    Json data;
    alt.ops->schema(ctx, data);
    Json arm{{"type", "object"}, {"additionalProperties", false}, {"required", Json::array({alt.tag})}};
    arm["properties"][alt.tag] = std::move(data);
    arms.push_back(std::move(arm));
  }
  s = Json{{"oneOf", std::move(arms)}};
  set_doc(s, spec);
}

void union_schema_body(SchemaContext& ctx, const AdjacentSpec& spec, const VariantOps&, Json& s) {
  Json arms = Json::array();
  for (const AlternativeSpec& alt : spec.alternatives) {
    Json data;
    alt.ops->schema(ctx, data);
    Json arm{{"type", "object"},
             {"additionalProperties", false},
             {"required", Json::array({spec.tag_key, spec.content_key})}};
    arm["properties"][spec.tag_key] = Json{{"type", "string"}, {"enum", Json::array({alt.tag})}};
    arm["properties"][spec.content_key] = std::move(data);
    arms.push_back(std::move(arm));
  }
  s = Json{{"oneOf", std::move(arms)}};
  set_doc(s, spec);
}

void union_schema_body(SchemaContext& ctx, const UntaggedSpec& spec, const VariantOps& ops, Json& s) {
  Json arms = Json::array();
  const bool titled = ctx.settings().title_union_members;
  for (std::size_t k = 0; k < ops.count; ++k) {
    Json& arm = arms.emplace_back();
    ops.alternatives[k]->schema(ctx, arm);
    if (titled && k < spec.member_names.size() && arm.is_object()) arm["title"] = spec.member_names[k];
  }
  s = Json{{"anyOf", std::move(arms)}};
  set_doc(s, spec);
}

void union_schema_body(SchemaContext& ctx, const KeyedSpec& spec, const VariantOps&, Json& s) {
  Json arms = Json::array();
  for (const AlternativeSpec& alt : spec.alternatives) alt.ops->schema(ctx, arms.emplace_back());
  s = Json{{"anyOf", std::move(arms)}};
  set_doc(s, spec);
}

}  // namespace detail

}  // namespace quillet::core::json
