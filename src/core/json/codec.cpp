#include "core/json/codec.h"

#include <fmt/format.h>

#include "core/json/decoder.h"
#include "core/json/write.h"

namespace quillet::core::json {

namespace {

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
template <class Names, class Get>
std::string name_list(const Names& names, Get get) {
  std::size_t n = names.size();
  if (n == 1) return fmt::format("`{}`", get(names[0]));
  if (n == 2) return fmt::format("`{}` or `{}`", get(names[0]), get(names[1]));
  std::string out = "one of ";
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0) out += ", ";
    out += fmt::format("`{}`", get(names[k]));
  }
  return out;
}

std::string unknown_field(std::string_view key, const RecordSpec& spec) {
  std::vector<const FieldSpec*> named;
  for (const FieldSpec& f : spec.fields) {
    if (!f.flatten) named.push_back(&f);
  }
  if (named.empty()) return fmt::format("unknown field `{}`, there are no fields", key);
  return fmt::format("unknown field `{}`, expected {}", key,
                     name_list(named, [](const FieldSpec* f) -> const std::string& { return f->key; }));
}

std::string with_elements(std::string_view what, std::size_t n) {
  return fmt::format("{} with {} {}", what, n, n == 1 ? "element" : "elements");
}

const FieldSpec* find_field(const RecordSpec& spec, std::string_view key, std::size_t& index) {
  for (std::size_t k = 0; k < spec.fields.size(); ++k) {
    const FieldSpec& f = spec.fields[k];
    if (!f.flatten && f.key == key) {
      index = k;
      return &f;
    }
  }
  return nullptr;
}

// Runs `fn` with a decoder over buffered content; a failure becomes the outer decoder's failure at its own
// path (the buffered copy is not tracked in the path).
template <class Fn>
bool decode_buffered(Decoder& outer, const Content& content, Fn fn) {
  auto inner = make_content_decoder(content);
  if (fn(*inner)) return true;
  return outer.fail(inner->take_error().message);
}

bool decode_record_object(Decoder& d, const RecordSpec& spec, void* record, bool closed);
bool decode_record_array(Decoder& d, const RecordSpec& spec, void* record, const std::string& expected);

bool decode_flattened(Decoder& d, const RecordSpec& spec, void* record,
                      std::vector<std::pair<std::string, Content>>& leftovers, bool closed) {
  for (const FieldSpec& f : spec.fields) {
    if (!f.flatten) continue;
    const RecordSpec& inner = f.flat_spec();
    Content taken;
    taken.kind = Content::Kind::Map;
    std::vector<std::pair<std::string, Content>> rest;
    for (auto& entry : leftovers) {
      std::size_t index = 0;
      if (find_field(inner, entry.first, index) != nullptr) taken.map.push_back(std::move(entry));
      else rest.push_back(std::move(entry));
    }
    leftovers = std::move(rest);
    void* member = f.flat_member(record);
    if (!decode_buffered(d, taken, [&](Decoder& c) { return decode_record_object(c, inner, member, false); }))
      return false;
  }
  if (closed && !leftovers.empty()) return d.fail(fmt::format("unknown field `{}`", leftovers.front().first));
  return true;
}

bool decode_record_object(Decoder& d, const RecordSpec& spec, void* record, bool closed) {
  if (!d.begin_object()) return false;
  std::vector<bool> seen(spec.fields.size(), false);
  std::vector<std::pair<std::string, Content>> leftovers;
  std::string key;
  for (;;) {
    bool has = false;
    if (!d.next_key(key, has)) return false;
    if (!has) break;
    std::size_t index = 0;
    const FieldSpec* f = find_field(spec, key, index);
    if (f == nullptr) {
      if (spec.has_flatten) {
        auto& entry = leftovers.emplace_back(key, Content{});
        if (!d.read_content(entry.second)) return false;
        continue;
      }
      if (closed) {
        if (d.options().key_errors_at == KeyErrorPath::Key) d.push_key(key);
        return d.fail(unknown_field(key, spec));
      }
      if (!d.skip()) return false;
      continue;
    }
    if (seen[index]) {
      if (d.options().key_errors_at == KeyErrorPath::Key) d.push_key(key);
      return d.fail(fmt::format("duplicate field `{}`", key));
    }
    d.push_key(key);
    seen[index] = true;
    if (!f->decode(d, record)) return false;
    d.pop();
  }
  for (std::size_t k = 0; k < spec.fields.size(); ++k) {
    const FieldSpec& f = spec.fields[k];
    if (!seen[k] && !f.flatten && f.presence == Presence::Required)
      return d.fail(fmt::format("missing field `{}`", f.key));
  }
  if (spec.has_flatten && !decode_flattened(d, spec, record, leftovers, closed)) return false;
  return d.end_object();
}

bool decode_record_array(Decoder& d, const RecordSpec& spec, void* record, const std::string& expected) {
  std::size_t hint = 0;
  if (!d.begin_array(hint)) return false;
  const std::size_t n = spec.fields.size();
  for (std::size_t k = 0; k < n; ++k) {
    const FieldSpec& f = spec.fields[k];
    bool has = false;
    if (!d.next_element(has)) return false;
    if (!has) {
      if (f.presence == Presence::Defaulted) continue;
      return d.fail(fmt::format("invalid length {}, expected {}", k, with_elements(expected, n)));
    }
    d.push_index(k);
    if (!f.decode(d, record)) return false;
    d.pop();
  }
  return d.end_fixed_array(n);
}

// Writes the members of a record (flattened members inline) into an object value.
void record_members_to_value(const RecordSpec& spec, const void* record, Json& object) {
  auto& members = object.get_ref<Json::object_t&>();
  for (const FieldSpec& f : spec.fields) {
    if (f.omit != nullptr && f.omit(record)) continue;
    if (f.flatten) {
      record_members_to_value(f.flat_spec(), f.flat_member_const(record), object);
      continue;
    }
    f.to_value(record, members[f.key]);
  }
}

void write_record_members(const RecordSpec& spec, const void* record, TextWriter& w) {
  for (const FieldSpec& f : spec.fields) {
    if (f.omit != nullptr && f.omit(record)) continue;
    if (f.flatten) {
      write_record_members(f.flat_spec(), f.flat_member_const(record), w);
      continue;
    }
    w.key(f.key);
    f.write(record, w);
  }
}

// Reads the tag of a tagged union: a string naming an alternative, or in buffered content also its index.
bool read_variant_identifier(Decoder& d, const TaggedSpec& spec, std::size_t& index) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  const std::size_t count = spec.alternatives.size();
  if (kind == ValueKind::String) {
    std::string name;
    if (!d.read_string(name)) return false;
    for (std::size_t k = 0; k < count; ++k) {
      if (spec.alternatives[k].tag == name) {
        index = k;
        return true;
      }
    }
    return d.fail(fmt::format("unknown variant `{}`, expected {}", name,
                              name_list(spec.alternatives, [](const AlternativeSpec& a) -> const std::string& { return a.tag; })));
  }
  if (kind == ValueKind::Number && d.mode() == Decoder::Mode::Content) {
    Number n;
    if (!d.read_number(n)) return false;
    if (n.form != Number::Form::Unsigned)
      return d.fail(fmt::format("invalid type: {}, expected variant identifier", describe_number(n)));
    if (n.u >= count)
      return d.invalid_value(describe_number(n), fmt::format("variant index 0 <= i < {}", count));
    index = static_cast<std::size_t>(n.u);
    return true;
  }
  return d.invalid_type("variant identifier");
}

bool decode_alternative(Decoder& d, const TaggedSpec& spec, const AlternativeSpec& alt, const Content& body,
                        void* target) {
  const RecordSpec& fields = alt.fields();
  if (alt.form == AlternativeForm::Newtype) {
    return decode_buffered(d, body, [&](Decoder& c) { return detail::decode_record(c, fields, target); });
  }
  if (fields.fields.empty()) {
    // An alternative without fields ignores other members; in array form it takes no further element.
    if (body.kind == Content::Kind::Seq && !body.seq.empty())
      return d.fail(fmt::format("invalid length {}, expected 0 elements in sequence", body.seq.size()));
    return true;
  }
  return decode_buffered(d, body, [&](Decoder& c) {
    if (body.kind == Content::Kind::Map) return decode_record_object(c, fields, target, spec.closed);
    return decode_record_array(c, fields, target, fmt::format("struct variant {}::{}", spec.name, alt.variant));
  });
}

}  // namespace

namespace detail {

// ------------------------------------------------------------------------------------------------------------
// Scalars.

bool decode_string(Decoder& d, std::string& out) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  if (kind != ValueKind::String) return d.invalid_type("a string");
  return d.read_string(out);
}

bool decode_bool(Decoder& d, bool& out) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  if (kind != ValueKind::Bool) return d.invalid_type("a boolean");
  return d.read_bool(out);
}

// Reads the next value as a number; another kind of value is an invalid type expecting `word`.
bool read_number_for(Decoder& d, const char* word, Number& n) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  if (kind != ValueKind::Number) return d.invalid_type(word);
  return d.read_number(n);
}

bool decode_unsigned(Decoder& d, std::uint64_t& out, std::uint64_t max, const char* word) {
  Number n;
  if (!read_number_for(d, word, n)) return false;
  switch (n.form) {
    case Number::Form::Unsigned:
      if (n.u > max) return d.invalid_value(describe_number(n), word);
      out = n.u;
      return true;
    case Number::Form::Signed: return d.invalid_value(describe_number(n), word);
    case Number::Form::Float: return d.fail(fmt::format("invalid type: {}, expected {}", describe_number(n), word));
  }
  return false;
}

bool decode_signed(Decoder& d, std::int64_t& out, std::int64_t min, std::int64_t max, const char* word) {
  Number n;
  if (!read_number_for(d, word, n)) return false;
  switch (n.form) {
    case Number::Form::Unsigned:
      if (n.u > static_cast<std::uint64_t>(max)) return d.invalid_value(describe_number(n), word);
      out = static_cast<std::int64_t>(n.u);
      return true;
    case Number::Form::Signed:
      if (n.i < min) return d.invalid_value(describe_number(n), word);
      out = n.i;
      return true;
    case Number::Form::Float: return d.fail(fmt::format("invalid type: {}, expected {}", describe_number(n), word));
  }
  return false;
}

bool decode_float(Decoder& d, double& out) {
  Number n;
  if (!read_number_for(d, "f64", n)) return false;
  switch (n.form) {
    case Number::Form::Unsigned: out = static_cast<double>(n.u); break;
    case Number::Form::Signed: out = static_cast<double>(n.i); break;
    case Number::Form::Float: out = n.f; break;
  }
  return true;
}

bool decode_any(Decoder& d, Json& out) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  return d.read_any(out);
}

bool decode_any_but_null(Decoder& d, Json& out, std::string_view expected) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  if (kind == ValueKind::Null) return d.invalid_type(expected);
  return d.read_any(out);
}

bool decode_null_if_next(Decoder& d, bool& is_null) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  is_null = kind == ValueKind::Null;
  return !is_null || d.read_null();
}

bool ListReader::begin(std::size_t& size_hint) {
  ValueKind kind;
  if (!d_.peek(kind)) return false;
  if (kind != ValueKind::Array) return d_.invalid_type("a sequence");
  return d_.begin_array(size_hint);
}

bool ListReader::next(bool& has) {
  if (!d_.next_element(has)) return false;
  if (has) d_.push_index(index_++);
  return true;
}

void ListReader::done() { d_.pop(); }
bool ListReader::end() { return d_.end_array(); }

bool MapReader::begin() {
  ValueKind kind;
  if (!d_.peek(kind)) return false;
  if (kind != ValueKind::Object) return d_.invalid_type("a map");
  return d_.begin_object();
}

bool MapReader::next(std::string& key, bool& has) {
  if (!d_.next_key(key, has)) return false;
  if (has) d_.push_key(key);
  return true;
}

void MapReader::done() { d_.pop(); }
bool MapReader::end() { return d_.end_object(); }

void to_value_string(std::string_view v, Json& out) { out = std::string(v); }
void to_value_bool(bool v, Json& out) { out = v; }
void to_value_unsigned(std::uint64_t v, Json& out) { out = v; }
void to_value_signed(std::int64_t v, Json& out) {
  if (v >= 0) out = static_cast<std::uint64_t>(v);
  else out = v;
}
void to_value_float(double v, Json& out) { out = v; }
void to_value_null(Json& out) { out = nullptr; }
void to_value_copy(const Json& v, Json& out) { out = v; }
void to_value_array(Json& out, std::size_t reserve) {
  out = Json::array();
  out.get_ref<Json::array_t&>().reserve(reserve);
}
Json& to_value_push(Json& array) { return array.get_ref<Json::array_t&>().emplace_back(); }
void to_value_object(Json& out) { out = Json::object(); }
Json& to_value_member(Json& object, std::string_view key) {
  return object.get_ref<Json::object_t&>()[std::string(key)];
}

void write_string(TextWriter& w, std::string_view v) { w.string(v); }
void write_bool(TextWriter& w, bool v) { w.boolean(v); }
void write_unsigned(TextWriter& w, std::uint64_t v) { w.number(v); }
void write_signed(TextWriter& w, std::int64_t v) { w.number(v); }
void write_float(TextWriter& w, double v) { w.number(v); }
void write_null(TextWriter& w) { w.null(); }
void write_any(TextWriter& w, const Json& v) { w.value(v); }
void write_begin_array(TextWriter& w) { w.begin_array(); }
void write_end_array(TextWriter& w) { w.end_array(); }
void write_begin_object(TextWriter& w) { w.begin_object(); }
void write_key(TextWriter& w, std::string_view key) { w.key(key); }
void write_end_object(TextWriter& w) { w.end_object(); }

// ------------------------------------------------------------------------------------------------------------
// Records.

bool decode_record(Decoder& d, const RecordSpec& spec, void* record) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  if (kind == ValueKind::Object) return decode_record_object(d, spec, record, spec.closed);
  if (kind == ValueKind::Array && !spec.has_flatten)
    return decode_record_array(d, spec, record, "struct " + spec.name);
  return d.invalid_type("struct " + spec.name);
}

void record_to_value(const RecordSpec& spec, const void* record, Json& out) {
  out = Json::object();
  record_members_to_value(spec, record, out);
}

void write_record(const RecordSpec& spec, const void* record, TextWriter& w) {
  w.begin_object();
  write_record_members(spec, record, w);
  w.end_object();
}

// ------------------------------------------------------------------------------------------------------------
// Unit enumerations.

bool decode_unit_enum(Decoder& d, const UnitEnumSpec& spec, std::size_t& index) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  auto lookup = [&](const std::string& name) {
    for (std::size_t k = 0; k < spec.names.size(); ++k) {
      if (spec.names[k] == name) {
        index = k;
        return true;
      }
    }
    return d.fail(fmt::format("unknown variant `{}`, expected {}", name,
                              name_list(spec.names, [](const std::string& s) -> const std::string& { return s; })));
  };
  std::string name;
  if (kind == ValueKind::String) {
    if (!d.read_string(name)) return false;
    return lookup(name);
  }
  if (kind == ValueKind::Object) {
    if (!d.read_enum_key(name) || !lookup(name)) return false;
    // The member's value must be null (buffered content also accepts an empty object).
    ValueKind value_kind;
    if (!d.peek(value_kind)) return false;
    if (value_kind == ValueKind::Null) {
      if (!d.read_null()) return false;
    } else if (value_kind == ValueKind::Object && d.mode() == Decoder::Mode::Content) {
      std::string key;
      bool has = false;
      if (!d.begin_object() || !d.next_key(key, has)) return false;
      if (has) return d.fail("invalid type: map, expected unit");
      if (!d.end_object()) return false;
    } else {
      return d.invalid_type("unit");
    }
    return d.end_enum_object();
  }
  // Text is read as a name or an object; any other value is a syntax error there.
  if (d.mode() == Decoder::Mode::Text) return d.expected_value_at_next();
  return d.invalid_type("string or map");
}

// ------------------------------------------------------------------------------------------------------------
// Tagged unions.

bool decode_tagged(Decoder& d, const TaggedSpec& spec, void* value, void* (*select)(void*, std::size_t)) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  std::optional<std::size_t> index;
  Content body;
  if (kind == ValueKind::Object) {
    body.kind = Content::Kind::Map;
    if (!d.begin_object()) return false;
    std::string key;
    for (;;) {
      bool has = false;
      if (!d.next_key(key, has)) return false;
      if (!has) break;
      if (key == spec.tag_key) {
        d.push_key(key);
        if (index) return d.fail(fmt::format("duplicate field `{}`", key));
        std::size_t k = 0;
        if (!read_variant_identifier(d, spec, k)) return false;
        d.pop();
        index = k;
        continue;
      }
      auto& entry = body.map.emplace_back(key, Content{});
      if (!d.read_content(entry.second)) return false;
    }
    if (!d.end_object()) return false;
  } else if (kind == ValueKind::Array) {
    body.kind = Content::Kind::Seq;
    std::size_t hint = 0;
    bool has = false;
    if (!d.begin_array(hint) || !d.next_element(has)) return false;
    if (has) {
      d.push_index(0);
      std::size_t k = 0;
      if (!read_variant_identifier(d, spec, k)) return false;
      d.pop();
      index = k;
      for (;;) {
        if (!d.next_element(has)) return false;
        if (!has) break;
        if (!d.read_content(body.seq.emplace_back())) return false;
      }
    }
    if (!d.end_array()) return false;
  } else {
    return d.invalid_type("internally tagged enum " + spec.name);
  }
  if (!index) return d.fail(fmt::format("missing field `{}`", spec.tag_key));
  return decode_alternative(d, spec, spec.alternatives[*index], body, select(value, *index));
}

void tagged_to_value(const TaggedSpec& spec, std::size_t index, const void* alternative, Json& out) {
  const AlternativeSpec& alt = spec.alternatives[index];
  out = Json::object();
  record_members_to_value(alt.fields(), alternative, out);
  out[spec.tag_key] = alt.tag;
}

void write_tagged(const TaggedSpec& spec, std::size_t index, const void* alternative, TextWriter& w) {
  const AlternativeSpec& alt = spec.alternatives[index];
  w.begin_object();
  w.key(spec.tag_key);
  w.string(alt.tag);
  write_record_members(alt.fields(), alternative, w);
  w.end_object();
}

// ------------------------------------------------------------------------------------------------------------
// Untagged unions.

bool decode_untagged(Decoder& d, const UntaggedSpec& spec, std::size_t count, void* value,
                     bool (*attempt)(Decoder&, void*, std::size_t)) {
  Content content;
  if (!d.read_content(content)) return false;
  for (std::size_t k = 0; k < count; ++k) {
    auto inner = make_content_decoder(content);
    if (attempt(*inner, value, k)) return true;
  }
  return d.fail("data did not match any variant of untagged enum " + spec.name);
}

// ------------------------------------------------------------------------------------------------------------
// Names.

std::string default_identity(std::string_view name, const char* type_name) {
  return fmt::format("{}@{}", name, type_name);
}

DecodeRun::DecodeRun(Mode mode, const Json* value, std::string_view text, DecodeOptions options) {
  std::unique_ptr<Decoder> d;
  switch (mode) {
    case Mode::Value: d = make_value_decoder(*value); break;
    case Mode::Text: d = make_text_decoder(text); break;
    case Mode::Content: {
      content_ = std::make_unique<Content>(content_from_value(*value));
      d = make_content_decoder(*content_);
      break;
    }
  }
  d->set_options(options);
  decoder_ = d.release();
}

DecodeRun::~DecodeRun() { delete decoder_; }

bool DecodeRun::finish() { return finish_text(*decoder_); }

DecodeError DecodeRun::take_error() { return decoder_->take_error(); }

std::string upper_camel(std::string_view snake) {
  std::string out;
  bool upper = true;
  for (char c : snake) {
    if (c == '_') {
      upper = true;
      continue;
    }
    out.push_back(upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    upper = false;
  }
  return out;
}

}  // namespace detail

std::string api_identity(std::string_view module, std::string_view name) {
  if (module.empty()) return fmt::format("application_api_types::{}", name);
  return fmt::format("application_api_types::{}::{}", module, name);
}

}  // namespace quillet::core::json
