#include "core/json/codec.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "core/json/decoder.h"
#include "core/json/write.h"
#include "core/text.h"

namespace quillet::core::json {

// The common member types, compiled once here.
template struct MemberOpsOf<std::string>;
template struct MemberOpsOf<bool>;
template struct MemberOpsOf<std::uint8_t>;
template struct MemberOpsOf<std::uint16_t>;
template struct MemberOpsOf<std::uint32_t>;
template struct MemberOpsOf<std::uint64_t>;
template struct MemberOpsOf<std::int32_t>;
template struct MemberOpsOf<std::int64_t>;
template struct MemberOpsOf<Size>;
template struct MemberOpsOf<double>;
template struct MemberOpsOf<Json>;
template struct MemberOpsOf<std::optional<std::string>>;
template struct MemberOpsOf<std::optional<bool>>;
template struct MemberOpsOf<std::optional<std::uint32_t>>;
template struct MemberOpsOf<std::optional<std::uint64_t>>;
template struct MemberOpsOf<std::optional<std::int64_t>>;
template struct MemberOpsOf<std::optional<Size>>;
template struct MemberOpsOf<std::optional<double>>;
template struct MemberOpsOf<std::vector<std::string>>;
template struct MemberOpsOf<std::optional<std::vector<std::string>>>;
template struct MemberOpsOf<std::map<std::string, std::string>>;
template struct MemberOpsOf<std::map<std::string, Json>>;

#define QUILLET_JSON_DEFAULT_SPEC_MEMBERS(T)  \
  T::T() = default;                          \
  T::T(const T&) = default;                  \
  T::T(T&&) noexcept = default;              \
  T& T::operator=(const T&) = default;       \
  T& T::operator=(T&&) noexcept = default;   \
  T::~T() = default;
QUILLET_JSON_DEFAULT_SPEC_MEMBERS(NamedSpec)
QUILLET_JSON_DEFAULT_SPEC_MEMBERS(FieldSpec)
QUILLET_JSON_DEFAULT_SPEC_MEMBERS(RecordSpec)
QUILLET_JSON_DEFAULT_SPEC_MEMBERS(UnitEnumSpec)
QUILLET_JSON_DEFAULT_SPEC_MEMBERS(AlternativeSpec)
QUILLET_JSON_DEFAULT_SPEC_MEMBERS(TaggedSpec)
QUILLET_JSON_DEFAULT_SPEC_MEMBERS(SingleKeySpec)
QUILLET_JSON_DEFAULT_SPEC_MEMBERS(AdjacentSpec)
QUILLET_JSON_DEFAULT_SPEC_MEMBERS(UntaggedSpec)
QUILLET_JSON_DEFAULT_SPEC_MEMBERS(KeyedSpec)
#undef QUILLET_JSON_DEFAULT_SPEC_MEMBERS

namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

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

// A key or name taken from the input, as a message quotes it.
std::string_view shown(std::string_view text) { return cut_chars(text, kQuotedChars); }

std::string unknown_field(std::string_view key, const RecordSpec& spec) {
  std::vector<const FieldSpec*> named;
  for (const FieldSpec& f : spec.fields) {
    if (!f.flatten) named.push_back(&f);
  }
  if (named.empty()) return fmt::format("unknown field `{}`, there are no fields", shown(key));
  return fmt::format("unknown field `{}`, expected {}", shown(key),
                     name_list(named, [](const FieldSpec* f) -> const std::string& { return f->key; }));
}

std::string unknown_variant(std::string_view name, const std::vector<AlternativeSpec>& alternatives) {
  return fmt::format("unknown variant `{}`, expected {}", shown(name),
                     name_list(alternatives, [](const AlternativeSpec& a) -> const std::string& { return a.tag; }));
}

std::string unknown_variant(std::string_view name, const std::vector<std::string>& names) {
  return fmt::format("unknown variant `{}`, expected {}", shown(name),
                     name_list(names, [](const std::string& s) -> const std::string& { return s; }));
}

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", shown(key)); }

// What an array form of a record is expected to be: "struct <Name>" or "struct variant <Union>::<Variant>".
struct Shape {
  std::string_view name;
  std::string_view variant;  // empty for a record

  std::string text() const {
    return variant.empty() ? fmt::format("struct {}", name) : fmt::format("struct variant {}::{}", name, variant);
  }
  std::string with_elements(std::size_t n) const {
    return fmt::format("{} with {} {}", text(), n, n == 1 ? "element" : "elements");
  }
};

// The first eight bytes of a key, zero-padded.
std::uint64_t key_prefix(std::string_view key) {
  std::uint64_t prefix = 0;
  if (key.size() >= 8) {
    std::memcpy(&prefix, key.data(), 8);
    return prefix;
  }
  // Built in a register: a partial copy into memory read back whole would stall the load.
  for (std::size_t k = 0; k < key.size(); ++k) prefix |= std::uint64_t{static_cast<unsigned char>(key[k])} << (8 * k);
  return prefix;
}

bool key_is(const FieldSpec& f, std::string_view key, std::uint64_t prefix) {
  return !f.flatten && f.key_prefix == prefix && f.key.size() == key.size() &&
         (key.size() <= 8 || std::memcmp(f.key.data() + 8, key.data() + 8, key.size() - 8) == 0);
}

// The field named `key`, trying first the field that follows the one matched before: in byte order for a tree
// (a JSON value visits its members in that order) and in declaration order for text (the order writers use);
// npos when there is none.
// Inlined into the decoding loop, where it runs once per member read.
[[gnu::always_inline]] inline std::size_t find_field(const RecordSpec& spec, std::string_view key, std::size_t previous,
                                                      bool key_order) {
  const std::size_t n = spec.fields.size();
  const std::uint64_t prefix = key_prefix(key);
  std::size_t guess;
  if (key_order) guess = previous == npos ? spec.first_in_key_order : spec.next_in_key_order[previous];
  else guess = previous == npos ? 0 : previous + 1;
  if (guess < n && key_is(spec.fields[guess], key, prefix)) return guess;
  for (std::size_t k = 0; k < n; ++k) {
    if (key_is(spec.fields[k], key, prefix)) return k;
  }
  return npos;
}

void* member_at(void* record, const FieldSpec& f) { return static_cast<char*>(record) + f.offset; }
const void* member_at(const void* record, const FieldSpec& f) { return static_cast<const char*>(record) + f.offset; }

bool decode_record_object(Decoder& d, const RecordSpec& spec, void* record, bool closed);
bool decode_record_array(Decoder& d, const RecordSpec& spec, void* record, const Shape& shape);

// Whether `key` names a field of `spec` or of a record it flattens, at any depth.
bool claims(const RecordSpec& spec, std::string_view key) {
  if (find_field(spec, key, npos, true) != npos) return true;
  for (const FieldSpec& f : spec.fields) {
    if (f.flatten && claims(f.flat_spec(), key)) return true;
  }
  return false;
}

// Decodes the flattened fields of a record from the members it did not take itself, each flattened record taking
// the members that it or a record it flattens names. The members stand in the record's own object, so a failure
// among them is reported at the member's key, and a missing field at the record.
bool decode_flattened(Decoder& d, const RecordSpec& spec, void* record, Content::Entries& leftovers, bool closed) {
  for (const FieldSpec& f : spec.fields) {
    if (!f.flatten) continue;
    const RecordSpec& inner = f.flat_spec();
    Content taken;
    auto& entries = taken.v.emplace<Content::Entries>();
    Content::Entries rest;
    for (auto& entry : leftovers) {
      if (claims(inner, entry.first)) entries.push_back(std::move(entry));
      else rest.push_back(std::move(entry));
    }
    leftovers = std::move(rest);
    Decoder c = d.flattened(taken);
    if (!decode_record_object(c, inner, member_at(record, f), false)) return d.fail_from(c.take_error());
  }
  if (closed && !leftovers.empty()) {
    const std::string& key = leftovers.front().first;
    if (!spec.key_errors_at_record) d.push_key(key);
    return d.fail(fmt::format("unknown field `{}`", shown(key)));
  }
  return true;
}

bool decode_record_object(Decoder& d, const RecordSpec& spec, void* record, bool closed) {
  if (!d.begin_object()) return false;
  std::bitset<kMaxFields> seen;
  Content::Entries leftovers;
  std::string scratch;
  std::size_t previous = npos;
  const bool key_order = d.is_tree();
  for (;;) {
    std::string_view key;
    bool has = false;
    if (!d.next_key(key, scratch, has)) return false;
    if (!has) break;
    const std::size_t k = find_field(spec, key, previous, key_order);
    if (k == npos) {
      if (spec.has_flatten) {
        auto& entry = leftovers.emplace_back(std::string(key), Content{});
        if (!d.read_content(entry.second)) return false;
        continue;
      }
      if (closed) {
        if (!spec.key_errors_at_record) d.push_key(key);
        return d.fail(unknown_field(key, spec));
      }
      if (!d.skip()) return false;
      continue;
    }
    if (seen[k]) {
      if (!spec.key_errors_at_record) d.push_key(key);
      return d.fail(duplicate_field(key));
    }
    seen[k] = true;
    previous = k;
    const FieldSpec& f = spec.fields[k];
    d.push_key(f.key);
    if (!f.ops->decode(d, member_at(record, f))) return false;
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

bool decode_record_array(Decoder& d, const RecordSpec& spec, void* record, const Shape& shape) {
  std::size_t hint = 0;
  if (!d.begin_array(hint)) return false;
  const std::size_t n = spec.fields.size();
  for (std::size_t k = 0; k < n; ++k) {
    const FieldSpec& f = spec.fields[k];
    bool has = false;
    if (!d.next_element(has)) return false;
    if (!has) {
      if (f.presence == Presence::Defaulted && !spec.whole_array_form) continue;
      return d.fail(fmt::format("invalid length {}, expected {}", k, shape.with_elements(n)));
    }
    d.push_index(k);
    if (!f.ops->decode(d, member_at(record, f))) return false;
    d.pop();
  }
  return d.end_fixed_array(n);
}

bool decode_record_as(Decoder& d, const RecordSpec& spec, void* record, bool closed, const Shape& shape) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  if (kind == ValueKind::Object) return decode_record_object(d, spec, record, closed);
  if (kind == ValueKind::Array && !spec.has_flatten) return decode_record_array(d, spec, record, shape);
  return d.invalid_type(shape.text());
}

bool omitted(const FieldSpec& f, const void* record) {
  const void* member = member_at(record, f);
  switch (f.omit) {
    case Omit::Never: return false;
    case Omit::WhenNone: return f.ops->is_none(member);
    case Omit::WhenEmpty: return f.ops->is_empty(member);
    case Omit::WhenFalse: return f.ops->is_false(member);
  }
  return false;
}

}  // namespace

namespace detail {
const void* field_member(const void* record, const FieldSpec& f) { return member_at(record, f); }
bool field_omitted(const FieldSpec& f, const void* record) { return omitted(f, record); }
}  // namespace detail

namespace {

// Writes the members of a record (flattened members inline) into an object value.
void record_members_to_value(const RecordSpec& spec, const void* record, Json& object) {
  auto& members = object.get_ref<Json::object_t&>();
  for (const FieldSpec& f : spec.fields) {
    if (omitted(f, record)) continue;
    if (f.flatten) {
      record_members_to_value(f.flat_spec(), member_at(record, f), object);
      continue;
    }
    f.ops->to_value(member_at(record, f), members[f.key]);
  }
}

void write_record_members(const RecordSpec& spec, const void* record, TextWriter& w) {
  for (const FieldSpec& f : spec.fields) {
    if (omitted(f, record)) continue;
    if (f.flatten) {
      write_record_members(f.flat_spec(), member_at(record, f), w);
      continue;
    }
    w.key(f.key);
    f.ops->write(member_at(record, f), w);
  }
}

template <class Names>
std::size_t find_name(const Names& names, std::string_view name) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k] == name) return k;
  }
  return npos;
}

std::size_t find_alternative(const std::vector<AlternativeSpec>& alternatives, std::string_view name) {
  for (std::size_t k = 0; k < alternatives.size(); ++k) {
    if (alternatives[k].tag == name) return k;
  }
  return npos;
}

// Reads the tag of a tagged union: a string naming an alternative, or in buffered content also its index.
bool read_variant_identifier(Decoder& d, const std::vector<AlternativeSpec>& alternatives, std::size_t& index) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  const std::size_t count = alternatives.size();
  if (kind == ValueKind::String) {
    std::string scratch;
    std::string_view name;
    if (!d.read_string_view(name, scratch)) return false;
    index = find_alternative(alternatives, name);
    if (index == npos) return d.fail(unknown_variant(name, alternatives));
    return true;
  }
  if (kind == ValueKind::Number && d.rules() == Rules::Content) {
    Number n;
    if (!d.read_number(n)) return false;
    if (n.form != Number::Form::Unsigned)
      return d.fail(fmt::format("invalid type: {}, expected variant identifier", describe_number(n)));
    if (n.u >= count) return d.invalid_value(describe_number(n), fmt::format("variant index 0 <= i < {}", count));
    index = static_cast<std::size_t>(n.u);
    return true;
  }
  return d.invalid_type("variant identifier");
}

// The unit value under the single key of an enumeration's object form: null, or in buffered content also an
// empty object unless `null_only`.
bool read_unit_value(Decoder& d, bool null_only) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  if (kind == ValueKind::Null) return d.read_null();
  if (kind == ValueKind::Object && d.rules() == Rules::Content && !null_only) {
    std::string scratch;
    std::string_view key;
    bool has = false;
    if (!d.begin_object() || !d.next_key(key, scratch, has)) return false;
    if (has) return d.fail("invalid type: map, expected unit");
    return d.end_object();
  }
  return d.invalid_type("unit");
}

// The name of a value written as a string or as an object with that single key (the key's value is next
// then, and `in_object` is set). Any other value fails: "string or map" (text: a syntax error). With
// `index_in_buffered`, buffered content may give the value's position instead; `index` is set then.
bool read_enum_name(Decoder& d, std::string_view& name, std::string& scratch, bool& in_object, bool index_in_buffered,
                    std::size_t count, std::size_t& index) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  in_object = false;
  index = npos;
  if (kind == ValueKind::String) return d.read_string_view(name, scratch);
  if (kind == ValueKind::Object) {
    in_object = true;
    return d.read_enum_key(name, scratch);
  }
  if (kind == ValueKind::Number && index_in_buffered && d.rules() == Rules::Content) {
    Number n;
    if (!d.read_number(n)) return false;
    if (n.form != Number::Form::Unsigned) return d.fail(fmt::format("invalid type: {}, expected string or map", describe_number(n)));
    if (n.u >= count) return d.invalid_value(describe_number(n), fmt::format("variant index 0 <= i < {}", count));
    index = static_cast<std::size_t>(n.u);
    return true;
  }
  if (d.rules() == Rules::Text) return d.expected_value_at_next();
  return d.invalid_type("string or map");
}

// Decodes the fields of a tagged union's alternative from `body`, a decoder over the union's members without
// its tag; a failure is reported at the union's own path.
bool decode_alternative(Decoder& d, const TaggedSpec& spec, const AlternativeSpec& alt, Decoder& body,
                        bool array_form, std::size_t elements, void* target) {
  const RecordSpec& fields = alt.fields();
  bool ok = true;
  if (alt.form == AlternativeForm::Newtype) {
    ok = decode_record_as(body, fields, target, fields.closed, Shape{fields.name, {}});
  } else if (fields.fields.empty() && !(spec.closed && spec.fieldless_refuse_members)) {
    // An alternative without fields ignores other members; in array form it takes no further element.
    if (array_form && elements > 0)
      return d.fail(fmt::format("invalid length {}, expected 0 elements in sequence", elements));
    return true;
  } else if (array_form) {
    ok = decode_record_array(body, fields, target, Shape{spec.name, alt.variant});
  } else {
    ok = decode_record_object(body, fields, target, spec.closed);
  }
  if (ok) return true;
  return d.fail(body.take_message());
}

}  // namespace

// The alternative a union value holds, and the address of its data.
const AlternativeSpec& active(const std::vector<AlternativeSpec>& alternatives, const VariantOps& ops,
                              const void* value, const void*& data) {
  std::size_t index = 0;
  data = ops.get(value, index);
  return alternatives[index];
}

// ------------------------------------------------------------------------------------------------------------
// Matchers.

std::expected<std::size_t, std::string> field_from_name(const RecordSpec& spec, std::string_view key) {
  const std::size_t k = find_field(spec, key, npos, false);
  if (k == npos) return std::unexpected(unknown_field(key, spec));
  return k;
}

std::expected<std::size_t, std::string> variant_from_name(const UnitEnumSpec& spec, std::string_view name) {
  const std::size_t k = find_name(spec.names, name);
  if (k == npos) return std::unexpected(unknown_variant(name, spec.names));
  return k;
}

namespace {
std::expected<std::size_t, std::string> alternative_from_name(const std::vector<AlternativeSpec>& alternatives,
                                                              std::string_view name) {
  const std::size_t k = find_alternative(alternatives, name);
  if (k == npos) return std::unexpected(unknown_variant(name, alternatives));
  return k;
}
}  // namespace

std::expected<std::size_t, std::string> variant_from_name(const TaggedSpec& spec, std::string_view name) {
  return alternative_from_name(spec.alternatives, name);
}
std::expected<std::size_t, std::string> variant_from_name(const SingleKeySpec& spec, std::string_view name) {
  return alternative_from_name(spec.alternatives, name);
}
std::expected<std::size_t, std::string> variant_from_name(const AdjacentSpec& spec, std::string_view name) {
  return alternative_from_name(spec.alternatives, name);
}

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

namespace {

// Reads the next value as a number; another kind of value is an invalid type expecting `word`.
bool read_number_for(Decoder& d, const char* word, Number& n) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  if (kind != ValueKind::Number) return d.invalid_type(word);
  return d.read_number(n);
}

}  // namespace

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

bool MapReader::next(std::string_view& key, bool& has) {
  if (!d_.next_key(key, scratch_, has)) return false;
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

namespace {

[[noreturn]] void bad_declaration(const RecordSpec& spec, std::string_view key, std::string_view problem) {
  std::fprintf(stderr, "record %s, field `%.*s`: %.*s\n", spec.name.c_str(), static_cast<int>(key.size()), key.data(),
               static_cast<int>(problem.size()), problem.data());
  std::abort();
}

}  // namespace

void start_record(RecordSpec& spec, std::string_view name, const char* type_name, bool closed,
                  const void* (*default_record)()) {
  spec.identity = default_identity(name, type_name);
  spec.name = std::string(name);
  spec.closed = closed;
  spec.default_record = default_record;
}

void set_key_errors_at_record(RecordSpec& spec) { spec.key_errors_at_record = true; }
void set_whole_array_form(RecordSpec& spec) { spec.whole_array_form = true; }

void add_field(RecordSpec& spec, std::string_view key, const MemberFacts& member,
               std::initializer_list<FieldOption> options) {
  FieldSpec f;
  f.key = std::string(key);
  f.key_prefix = key_prefix(key);
  f.offset = member.offset;
  f.ops = member.ops;
  f.presence = member.ops->is_none != nullptr ? Presence::Optional : Presence::Required;
  for (const FieldOption& o : options) {
    switch (o.kind) {
      case FieldOption::Kind::Defaulted: f.presence = Presence::Defaulted; break;
      case FieldOption::Kind::Flatten:
        if (member.record_spec == nullptr) bad_declaration(spec, f.key, "flatten needs a described record member");
        f.flatten = true;
        f.flat_spec = member.record_spec;
        break;
      case FieldOption::Kind::OmitNone:
        if (member.ops->is_none == nullptr) bad_declaration(spec, f.key, "omit_none needs a std::optional member");
        f.omit = Omit::WhenNone;
        break;
      case FieldOption::Kind::OmitEmpty:
        if (member.ops->is_empty == nullptr) bad_declaration(spec, f.key, "omit_empty needs a list or map member");
        f.omit = Omit::WhenEmpty;
        break;
      case FieldOption::Kind::OmitFalse:
        if (member.ops->is_false == nullptr) bad_declaration(spec, f.key, "omit_false needs a bool member");
        f.omit = Omit::WhenFalse;
        break;
      case FieldOption::Kind::Doc: f.doc = std::string(o.text); break;
      case FieldOption::Kind::Bound: f.bounds.emplace_back(o.bound, o.value); break;
      case FieldOption::Kind::NoSchemaDefault: f.schema_default = false; break;
      case FieldOption::Kind::UniqueItems: f.unique_items = true; break;
      case FieldOption::Kind::Pattern: f.pattern = std::string(o.text); break;
    }
  }
  if (!f.schema_default && f.presence != Presence::Defaulted)
    bad_declaration(spec, f.key, "no_schema_default needs a defaulted field");
  if (f.flatten) spec.has_flatten = true;
  if (spec.fields.size() == kMaxFields) bad_declaration(spec, f.key, "too many fields");
  spec.fields.push_back(std::move(f));
}

RecordSpec finish_record(RecordSpec& spec) {
  const std::size_t n = spec.fields.size();
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < n; ++k) {
    if (!spec.fields[k].flatten) order.push_back(k);
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return spec.fields[a].key < spec.fields[b].key; });
  spec.next_in_key_order.assign(n, n);
  spec.first_in_key_order = order.empty() ? n : order.front();
  for (std::size_t k = 0; k + 1 < order.size(); ++k) spec.next_in_key_order[order[k]] = order[k + 1];
  return std::move(spec);
}

bool decode_record(Decoder& d, const RecordSpec& spec, void* record) {
  return decode_record_as(d, spec, record, spec.closed, Shape{spec.name, {}});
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
  std::string scratch;
  std::string_view name;
  bool in_object = false;
  if (!read_enum_name(d, name, scratch, in_object, spec.index_in_buffered, spec.names.size(), index)) return false;
  if (index != npos) return true;
  index = find_name(spec.names, name);
  if (index == npos) return d.fail(unknown_variant(name, spec.names));
  if (!in_object) return true;
  // The member's value must be the unit value; a failure there is reported under the value's name.
  d.push_key(spec.names[index]);
  if (!read_unit_value(d, spec.unit_value_null_only)) return false;
  d.pop();
  return d.end_enum_object();
}

// ------------------------------------------------------------------------------------------------------------
// Tagged unions.

bool decode_union(Decoder& d, const TaggedSpec& spec, const VariantOps& ops, void* value) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  if (kind != ValueKind::Object && kind != ValueKind::Array)
    return d.invalid_type("internally tagged enum " + spec.name);
  const bool array_form = kind == ValueKind::Array;
  // A tree is read in place: the alternative's members are read from the same object or array, without the tag.
  // Text is copied first (the members may come before the tag).
  std::optional<Decoder> tree_body;
  if (d.is_tree()) tree_body.emplace(d.nested_body(spec.tag_key));
  Content copy;
  std::size_t index = npos;
  std::size_t elements = 0;
  if (!array_form) {
    if (!d.begin_object()) return false;
    Content::Entries* entries = d.is_tree() ? nullptr : &copy.v.emplace<Content::Entries>();
    std::string scratch;
    for (;;) {
      std::string_view key;
      bool has = false;
      if (!d.next_key(key, scratch, has)) return false;
      if (!has) break;
      if (key == spec.tag_key) {
        d.push_key(spec.tag_key);
        if (index != npos) return d.fail(duplicate_field(key));
        if (!read_variant_identifier(d, spec.alternatives, index)) return false;
        d.pop();
        continue;
      }
      if (entries == nullptr) continue;
      auto& entry = entries->emplace_back(std::string(key), Content{});
      if (!d.read_content(entry.second)) return false;
    }
    if (!d.end_object()) return false;
  } else {
    std::size_t hint = 0;
    bool has = false;
    if (!d.begin_array(hint) || !d.next_element(has)) return false;
    Content::Items* items = d.is_tree() ? nullptr : &copy.v.emplace<Content::Items>();
    if (has) {
      d.push_index(0);
      if (!read_variant_identifier(d, spec.alternatives, index)) return false;
      d.pop();
      for (;;) {
        if (!d.next_element(has)) return false;
        if (!has) break;
        ++elements;
        if (items != nullptr && !d.read_content(items->emplace_back())) return false;
      }
    }
    if (!d.end_array()) return false;
  }
  if (index == npos) return d.fail(fmt::format("missing field `{}`", spec.tag_key));
  void* target = ops.emplace(value, index);
  if (tree_body) return decode_alternative(d, spec, spec.alternatives[index], *tree_body, array_form, elements, target);
  Decoder body(copy);
  return decode_alternative(d, spec, spec.alternatives[index], body, array_form, elements, target);
}

void union_to_value(const TaggedSpec& spec, const VariantOps& ops, const void* value, Json& out) {
  const void* alternative = nullptr;
  const AlternativeSpec& alt = active(spec.alternatives, ops, value, alternative);
  out = Json::object();
  record_members_to_value(alt.fields(), alternative, out);
  out[spec.tag_key] = alt.tag;
}

void write_union(const TaggedSpec& spec, const VariantOps& ops, const void* value, TextWriter& w) {
  const void* alternative = nullptr;
  const AlternativeSpec& alt = active(spec.alternatives, ops, value, alternative);
  w.begin_object();
  w.key(spec.tag_key);
  w.string(alt.tag);
  write_record_members(alt.fields(), alternative, w);
  w.end_object();
}

// ------------------------------------------------------------------------------------------------------------
// Single-key unions.

bool decode_union(Decoder& d, const SingleKeySpec& spec, const VariantOps& ops, void* value) {
  std::string scratch;
  std::string_view name;
  bool in_object = false;
  std::size_t index = npos;
  if (!read_enum_name(d, name, scratch, in_object, false, spec.alternatives.size(), index)) return false;
  index = find_alternative(spec.alternatives, name);
  if (index == npos) return d.fail(unknown_variant(name, spec.alternatives));
  const AlternativeSpec& alt = spec.alternatives[index];
  void* target = ops.emplace(value, index);
  if (!in_object) {
    if (alt.form == AlternativeForm::Unit) return true;
    return d.fail("invalid type: unit variant, expected newtype variant");
  }
  // The data is read under the alternative's name.
  d.push_key(alt.tag);
  if (alt.form == AlternativeForm::Unit ? !read_unit_value(d, false) : !alt.ops->decode(d, target)) return false;
  d.pop();
  return d.end_enum_object();
}

void union_to_value(const SingleKeySpec& spec, const VariantOps& ops, const void* value, Json& out) {
  const void* data = nullptr;
  const AlternativeSpec& alt = active(spec.alternatives, ops, value, data);
  if (alt.form == AlternativeForm::Unit) {
    out = alt.tag;
    return;
  }
  out = Json::object();
  alt.ops->to_value(data, out[alt.tag]);
}

void write_union(const SingleKeySpec& spec, const VariantOps& ops, const void* value, TextWriter& w) {
  const void* data = nullptr;
  const AlternativeSpec& alt = active(spec.alternatives, ops, value, data);
  if (alt.form == AlternativeForm::Unit) {
    w.string(alt.tag);
    return;
  }
  w.begin_object();
  w.key(alt.tag);
  alt.ops->write(data, w);
  w.end_object();
}

// ------------------------------------------------------------------------------------------------------------
// Adjacently tagged unions.

namespace {

// The tag of an adjacently tagged union: a name, as a string or as an object with that single key and a unit
// value, or in buffered content the alternative's position.
bool read_adjacent_tag(Decoder& d, const AdjacentSpec& spec, std::size_t& index) {
  std::string scratch;
  std::string_view name;
  bool in_object = false;
  const std::size_t count = spec.alternatives.size();
  if (!read_enum_name(d, name, scratch, in_object, true, count, index)) return false;
  if (index != npos) return true;
  index = find_alternative(spec.alternatives, name);
  if (index == npos) return d.fail(unknown_variant(name, spec.alternatives));
  if (!in_object) return true;
  return read_unit_value(d, false) && d.end_enum_object();
}

}  // namespace

bool decode_union(Decoder& d, const AdjacentSpec& spec, const VariantOps& ops, void* value) {
  ValueKind kind;
  if (!d.peek(kind)) return false;
  const std::string expected = "adjacently tagged enum " + spec.name;
  if (kind == ValueKind::Array) {
    std::size_t hint = 0;
    bool has = false;
    if (!d.begin_array(hint) || !d.next_element(has)) return false;
    if (!has) return d.fail(fmt::format("invalid length 0, expected {}", expected));
    std::size_t index = npos;
    d.push_index(0);
    if (!read_adjacent_tag(d, spec, index)) return false;
    d.pop();
    if (!d.next_element(has)) return false;
    if (!has) return d.fail(fmt::format("invalid length 1, expected {}", expected));
    d.push_index(1);
    if (!spec.alternatives[index].ops->decode(d, ops.emplace(value, index))) return false;
    d.pop();
    return d.end_fixed_array(2);
  }
  if (kind != ValueKind::Object) return d.invalid_type(expected);

  if (!d.begin_object()) return false;
  std::string scratch;
  std::size_t index = npos;
  bool content_seen = false;
  // Content met before the tag is set aside (a tree is read in place, text is copied), then read by the rules
  // of buffered content; a failure there is reported at the union's own path.
  std::optional<Decoder> held;
  Content copy;
  for (;;) {
    std::string_view key;
    bool has = false;
    if (!d.next_key(key, scratch, has)) return false;
    if (!has) break;
    if (key == spec.tag_key) {
      if (index != npos) return d.fail(duplicate_field(key));
      d.push_key(spec.tag_key);
      if (!read_adjacent_tag(d, spec, index)) return false;
      d.pop();
    } else if (key == spec.content_key) {
      if (content_seen) return d.fail(duplicate_field(key));
      content_seen = true;
      if (index != npos) {
        d.push_key(spec.content_key);
        if (!spec.alternatives[index].ops->decode(d, ops.emplace(value, index))) return false;
        d.pop();
      } else if (d.is_tree()) {
        held.emplace(d.nested(Rules::Content, d.consumes()));
      } else {
        if (!d.read_content(copy)) return false;
        held.emplace(copy);
      }
    } else {
      return d.fail(fmt::format("invalid value: {}, expected \"{}\" or \"{}\"", describe_string(key), spec.tag_key,
                                spec.content_key));
    }
  }
  if (index == npos) return d.fail(fmt::format("missing field `{}`", spec.tag_key));
  if (!content_seen) return d.fail(fmt::format("missing field `{}`", spec.content_key));
  if (held && !spec.alternatives[index].ops->decode(*held, ops.emplace(value, index)))
    return d.fail(held->take_message());
  return d.end_object();
}

void union_to_value(const AdjacentSpec& spec, const VariantOps& ops, const void* value, Json& out) {
  const void* data = nullptr;
  const AlternativeSpec& alt = active(spec.alternatives, ops, value, data);
  out = Json::object();
  out[spec.tag_key] = alt.tag;
  alt.ops->to_value(data, out[spec.content_key]);
}

void write_union(const AdjacentSpec& spec, const VariantOps& ops, const void* value, TextWriter& w) {
  const void* data = nullptr;
  const AlternativeSpec& alt = active(spec.alternatives, ops, value, data);
  w.begin_object();
  w.key(spec.tag_key);
  w.string(alt.tag);
  w.key(spec.content_key);
  alt.ops->write(data, w);
  w.end_object();
}

// ------------------------------------------------------------------------------------------------------------
// Untagged unions.

bool decode_union(Decoder& d, const UntaggedSpec& spec, const VariantOps& ops, void* value) {
  // Each alternative reads the same value by the rules of buffered content: a tree in place, text from a copy.
  Content copy;
  if (!d.is_tree() && !d.read_content(copy)) return false;
  for (std::size_t k = 0; k < ops.count; ++k) {
    Decoder attempt = d.is_tree() ? d.nested(Rules::Content, false) : Decoder(copy);
    if (ops.alternatives[k]->decode(attempt, ops.emplace(value, k))) return true;
  }
  return d.fail("data did not match any variant of untagged enum " + spec.name);
}

namespace {

// Untagged and keyed unions are written in their alternative's own form.
void own_form_to_value(const VariantOps& ops, const void* value, Json& out) {
  std::size_t index = 0;
  const void* data = ops.get(value, index);
  ops.alternatives[index]->to_value(data, out);
}

void write_own_form(const VariantOps& ops, const void* value, TextWriter& w) {
  std::size_t index = 0;
  const void* data = ops.get(value, index);
  ops.alternatives[index]->write(data, w);
}

}  // namespace

void union_to_value(const UntaggedSpec&, const VariantOps& ops, const void* value, Json& out) {
  own_form_to_value(ops, value, out);
}

void write_union(const UntaggedSpec&, const VariantOps& ops, const void* value, TextWriter& w) {
  write_own_form(ops, value, w);
}

// ------------------------------------------------------------------------------------------------------------
// Keyed unions.

bool decode_union(Decoder& d, const KeyedSpec& spec, const VariantOps& ops, void* value) {
  // The value is read whole as a JSON value (a tree's own value is used in place).
  Json copy;
  const Json* whole = d.next_json();
  if (whole == nullptr) {
    ValueKind kind;
    if (!d.peek(kind) || !d.read_any(copy)) return false;
    whole = &copy;
  }
  std::size_t chosen = npos;
  for (std::size_t k = 0; k < spec.alternatives.size() && chosen == npos; ++k) {
    if (spec.alternatives[k].when == KeyedWhen::Array && whole->is_array()) chosen = k;
  }
  if (whole->is_object()) {
    for (std::size_t k : spec.key_order) {
      if (whole->contains(spec.alternatives[k].key)) {
        chosen = k;
        break;
      }
    }
  }
  for (std::size_t k = 0; k < spec.alternatives.size() && chosen == npos; ++k) {
    if (spec.alternatives[k].when == KeyedWhen::Otherwise) chosen = k;
  }
  Decoder inner(*whole, Rules::Value);
  if (spec.alternatives[chosen].ops->decode(inner, ops.emplace(value, chosen))) return true;
  return d.fail(inner.take_message());
}

void union_to_value(const KeyedSpec&, const VariantOps& ops, const void* value, Json& out) {
  own_form_to_value(ops, value, out);
}

void write_union(const KeyedSpec&, const VariantOps& ops, const void* value, TextWriter& w) {
  write_own_form(ops, value, w);
}

// ------------------------------------------------------------------------------------------------------------
// Declarations checked against their variants.

namespace {

[[noreturn]] void bad_union(const NamedSpec& spec, std::string_view problem) {
  std::fprintf(stderr, "union %s: %.*s\n", spec.name.c_str(), static_cast<int>(problem.size()), problem.data());
  std::abort();
}

// Every alternative stands at its variant's position: the same count, and at each position the same record (tagged)
// or the same codec (data alternatives).
const VariantOps& check_alternatives(const NamedSpec& spec, const std::vector<AlternativeSpec>& alternatives,
                                     const VariantOps& ops) {
  if (alternatives.size() != ops.count) bad_union(spec, "the alternatives are not those of its variant");
  for (std::size_t k = 0; k < ops.count; ++k) {
    const AlternativeSpec& alt = alternatives[k];
    const bool fits = alt.fields != nullptr ? alt.fields == ops.records[k]
                      : alt.form == AlternativeForm::Unit ? true
                                                          : alt.ops == ops.alternatives[k];
    if (!fits) bad_union(spec, fmt::format("alternative {} is not the variant's type at that position", k));
  }
  return ops;
}

}  // namespace


const VariantOps& checked_ops(const TaggedSpec& spec, const VariantOps& ops) {
  return check_alternatives(spec, spec.alternatives, ops);
}
const VariantOps& checked_ops(const SingleKeySpec& spec, const VariantOps& ops) {
  return check_alternatives(spec, spec.alternatives, ops);
}
const VariantOps& checked_ops(const AdjacentSpec& spec, const VariantOps& ops) {
  return check_alternatives(spec, spec.alternatives, ops);
}
const VariantOps& checked_ops(const UntaggedSpec& spec, const VariantOps& ops) {
  for (std::size_t k = 0; k < ops.count; ++k) {
    if (ops.alternatives[k] == nullptr) bad_union(spec, "every alternative needs a codec");
  }
  if (!spec.member_names.empty() && spec.member_names.size() != ops.count)
    bad_union(spec, "the member names are not one per alternative of its variant");
  return ops;
}
const VariantOps& checked_ops(const KeyedSpec& spec, const VariantOps& ops) {
  std::size_t fallbacks = 0;
  for (const AlternativeSpec& alt : spec.alternatives) fallbacks += alt.when == KeyedWhen::Otherwise ? 1 : 0;
  if (fallbacks != 1) bad_union(spec, "exactly one alternative is the fallback");
  return check_alternatives(spec, spec.alternatives, ops);
}

// ------------------------------------------------------------------------------------------------------------
// Entry points and names.

std::optional<DecodeError> decode_input(DecodeMode mode, const Json* value, std::string_view text,
                                        const MemberOps& ops, void* out) {
  auto run = [&](Decoder d) -> std::optional<DecodeError> {
    if (ops.decode(d, out) && d.finish()) return std::nullopt;
    return d.take_error();
  };
  switch (mode) {
    case DecodeMode::Value: return run(Decoder(*value, Rules::Value));
    case DecodeMode::ConsumedValue: return run(Decoder(*const_cast<Json*>(value), Rules::Value, true));
    case DecodeMode::Content: return run(Decoder(*value, Rules::Content));
    case DecodeMode::Text: return run(Decoder(text));
  }
  return std::nullopt;
}

void set_api_module(NamedSpec& spec, std::string_view module) { spec.identity = api_identity(module, spec.name); }
void set_doc(NamedSpec& spec, std::string_view doc) { spec.doc = std::string(doc); }

std::vector<std::string> to_strings(std::initializer_list<std::string_view> texts) {
  return std::vector<std::string>(texts.begin(), texts.end());
}

UnitEnumSpec make_unit_enum(std::string_view name, const char* type_name, std::vector<std::string> names,
                            std::initializer_list<std::string_view> docs) {
  UnitEnumSpec spec;
  start_union(spec, name, type_name);
  spec.names = std::move(names);
  spec.docs = to_strings(docs);
  return spec;
}

AlternativeSpec make_alternative(std::string_view tag, std::string_view variant, AlternativeForm form,
                                 const RecordSpec& (*fields)(), const MemberOps* ops) {
  AlternativeSpec a;
  a.tag = std::string(tag);
  a.variant = variant.empty() ? upper_camel(tag) : std::string(variant);
  a.form = form;
  a.fields = fields;
  a.ops = ops;
  return a;
}

AlternativeSpec make_keyed_alternative(KeyedWhen when, std::string_view key, const MemberOps* ops) {
  AlternativeSpec a;
  a.form = AlternativeForm::Newtype;
  a.when = when;
  a.key = std::string(key);
  a.ops = ops;
  return a;
}

void start_union(NamedSpec& spec, std::string_view name, const char* type_name) {
  spec.identity = default_identity(name, type_name);
  spec.name = std::string(name);
}

TaggedSpec make_tagged(std::string_view name, const char* type_name, std::string_view tag_key, bool closed,
                       std::initializer_list<AlternativeSpec> alternatives) {
  TaggedSpec spec;
  start_union(spec, name, type_name);
  spec.tag_key = std::string(tag_key);
  spec.closed = closed;
  spec.alternatives = alternatives;
  return spec;
}

SingleKeySpec make_single_key(std::string_view name, const char* type_name,
                              std::initializer_list<AlternativeSpec> alternatives) {
  SingleKeySpec spec;
  start_union(spec, name, type_name);
  spec.alternatives = alternatives;
  return spec;
}

AdjacentSpec make_adjacent(std::string_view name, const char* type_name, std::string_view tag_key,
                           std::string_view content_key, std::initializer_list<AlternativeSpec> alternatives) {
  AdjacentSpec spec;
  start_union(spec, name, type_name);
  spec.tag_key = std::string(tag_key);
  spec.content_key = std::string(content_key);
  spec.alternatives = alternatives;
  return spec;
}

UntaggedSpec make_untagged(std::string_view name, const char* type_name) {
  UntaggedSpec spec;
  start_union(spec, name, type_name);
  return spec;
}

KeyedSpec make_keyed(std::string_view name, const char* type_name, std::initializer_list<AlternativeSpec> alternatives) {
  KeyedSpec spec;
  start_union(spec, name, type_name);
  spec.alternatives = alternatives;
  for (std::size_t k = 0; k < spec.alternatives.size(); ++k) {
    if (spec.alternatives[k].when == KeyedWhen::Key) spec.key_order.push_back(k);
  }
  return spec;
}

std::string default_identity(std::string_view name, const char* type_name) {
  return fmt::format("{}@{}", name, type_name);
}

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

KeyedSpec& KeyedSpec::keys_tried_in_order(std::initializer_list<std::string_view> keys) {
  std::vector<std::size_t> order;
  for (std::string_view key : keys) {
    std::size_t found = npos;
    for (std::size_t k = 0; k < alternatives.size(); ++k) {
      if (alternatives[k].when == KeyedWhen::Key && alternatives[k].key == key) found = k;
    }
    if (found == npos || std::ranges::find(order, found) != order.end())
      detail::bad_union(*this, fmt::format("the key \"{}\" names no alternative, or names one twice", key));
    order.push_back(found);
  }
  if (order.size() != key_order.size()) detail::bad_union(*this, "the key order leaves an alternative out");
  key_order = std::move(order);
  return *this;
}

UntaggedSpec& UntaggedSpec::members_named(std::initializer_list<std::string_view> names) {
  member_names = detail::to_strings(names);
  return *this;
}

const std::string& member_name(const UntaggedSpec& spec, std::size_t index) {
  static const std::string none;
  return index < spec.member_names.size() ? spec.member_names[index] : none;
}

std::string api_identity(std::string_view module, std::string_view name) {
  if (module.empty()) return fmt::format("application_api_types::{}", name);
  return fmt::format("application_api_types::{}::{}", module, name);
}

}  // namespace quillet::core::json
