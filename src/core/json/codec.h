// The typed codec: each record, enumeration and union is described once, beside its struct, and from that one
// description come the strict decoder (from a JSON value, from buffered union content, and straight from JSON
// text), the writer to a JSON value, the direct writer in declaration order, and the JSON Schema.
//
// Describing a record:
//
//   struct MemoRef {
//     std::string id;
//     std::optional<std::string> title;          // optional: absent or null gives none
//     std::vector<std::string> tags;
//     std::uint64_t limit = 50;                   // the member's initial value is its default
//   };
//   const json::RecordSpec& describe(const MemoRef*) {
//     static const auto spec = json::record<MemoRef>("MemoRef", json::closed)
//         .api_module("memos")
//         .field<&MemoRef::id>("id", json::doc("Memo id."))
//         .field<&MemoRef::title>("title")
//         .field<&MemoRef::tags>("tags", json::defaulted, json::omit_empty)
//         .field<&MemoRef::limit>("limit", json::defaulted)
//         .build();
//     return spec;
//   }
//
// `describe` is found by argument-dependent lookup, so it lives in the record's namespace; declare it in the
// record's header and define it in its .cpp. Enumerations and unions (a std::variant of alternatives) are
// described the same way:
//   - unit_enum: values without data, written as their names ("asc");
//   - single_key: values that may carry data, written {"name": data} (a value without data as its bare name);
//   - tagged: internally tagged, the tag beside the alternative's own members ({"kind": "edit", ...});
//   - adjacent: adjacently tagged, {"operation": name, "arguments": data};
//   - untagged: each alternative tried in turn;
//   - keyed: the alternative chosen by the shape of the value (an array, or the presence of a key).
//
// Where the rules the program follows disagree between its owners, the choice is an option of the declaration,
// so that it is made once, where the type is described, and reads from there:
//   - where an unknown or repeated member of a record is reported: at its key (the default) or at the record
//     (RecordBuilder::unknown_keys_at_record);
//   - whether the schema of an optional defaulted field shows "default": null (the default) or nothing (the
//     field option no_schema_default);
//   - whether a unit enumeration read from buffered content also takes its value's position
//     (index_in_buffered_content), and whether it takes `{}` there as the unit value of its object form (the
//     default) or only null (null_unit_value_only);
//   - how a root schema document refers to its own type from inside, "#" (the default) or through a "$defs"
//     entry (root_self_reference_by_definition), and whether it gets "type": "object" when it has none
//     (root_object_type).
// A schema form is chosen the same way: a unit enumeration whose values are only partly described gives one
// enum arm for the others ahead of the described ones (group_undocumented_values).
//
// Decoding stops at the first failure and never yields a partly decoded value. The error texts and argument
// paths are the program's fixed ones ("missing field `id`", "invalid type: integer `5`, expected a string",
// ...), and each input mode keeps its own rules: members of a JSON value are visited in ascending byte order,
// text is read in input order with repeated keys refused and positions appended to messages, and buffered
// union content also accepts integer variant indexes and `{}` for unit values. No message grows with the
// input: found texts, keys and names are quoted with at most 256 characters. Nothing recurses without bound
// over the input: in every mode a value may nest at most 127 arrays and objects deep ("recursion limit
// exceeded"), a JSON value handed in by a caller included.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quillet::core::json {

using Json = nlohmann::json;

class Decoder;
class TextWriter;
class SchemaContext;

// A decoding failure: the message text (with " at line L column C" when read from text) and the path of the
// value that failed ("." for the top level, "sources[0].assets[2].upload" below it).
struct DecodeError {
  std::string message;
  std::string path;
};

template <class T>
using Decoded = std::expected<T, DecodeError>;

// How many characters of a key, variant name or found text a message or path quotes at most.
inline constexpr std::size_t kQuotedChars = 256;

// How a value is named in "invalid type" and "invalid value" texts: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"text\"" (escaped as debug output shows it, at most kQuotedChars
// characters of it), "sequence" or "map". The decoders name what they find with it.
std::string describe_found(const Json& value);

// ------------------------------------------------------------------------------------------------------------
// The codec of each type. Specialised below for scalars, containers, optionals and JSON values; described
// types (records, enumerations, unions) get theirs through their `describe` function.
//
//   static bool decode(Decoder&, T& out);           // false on failure, the error is held by the decoder
//   static void to_value(const T&, Json& out);       // write into a JSON value (members sorted)
//   static void write(const T&, TextWriter&);        // write JSON text directly (declaration order)
//   static void schema(SchemaContext&, Json& out);    // schema of a value of T: in place, or a reference
template <class T, class Enable = void>
struct Codec;

// The operations of one type behind plain function pointers: the fields of records and the alternatives of
// unions call them, so each type's codec is compiled once however many members have that type.
struct MemberOps {
  bool (*decode)(Decoder&, void* member);
  void (*to_value)(const void* member, Json& out);
  void (*write)(const void* member, TextWriter& w);
  void (*schema)(SchemaContext& ctx, Json& out);
  // Set for std::optional members: whether the member holds none.
  bool (*is_none)(const void* member);
  // Set for lists and maps: whether the member is empty.
  bool (*is_empty)(const void* member);
  // Set for bool members: whether the member is false.
  bool (*is_false)(const void* member);
};

template <class M>
struct MemberOpsOf {
  static bool decode(Decoder& d, void* member);
  static void to_value(const void* member, Json& out);
  static void write(const void* member, TextWriter& w);
  static void schema(SchemaContext& ctx, Json& out);
  static const MemberOps table;
};

// ------------------------------------------------------------------------------------------------------------
// Decoding primitives used by the codecs (defined in codec.cpp).
namespace detail {

bool decode_string(Decoder& d, std::string& out);
bool decode_bool(Decoder& d, bool& out);
bool decode_unsigned(Decoder& d, std::uint64_t& out, std::uint64_t max, const char* word);
bool decode_signed(Decoder& d, std::int64_t& out, std::int64_t min, std::int64_t max, const char* word);
bool decode_float(Decoder& d, double& out);
bool decode_any(Decoder& d, Json& out);
// As decode_any, but a null fails as a wrong type ("invalid type: null, expected <expected>").
bool decode_any_but_null(Decoder& d, Json& out, std::string_view expected);
// Reads a null when one is next; `is_null` says whether it did.
bool decode_null_if_next(Decoder& d, bool& is_null);

// Steps through a JSON array ("a sequence") or object ("a map"). next() tracks the element's index or the
// member's key in the path; call done() after decoding each element.
class ListReader {
 public:
  explicit ListReader(Decoder& d) : d_(d) {}
  bool begin(std::size_t& size_hint);
  bool next(bool& has);
  void done();
  bool end();

 private:
  Decoder& d_;
  std::size_t index_ = 0;
};

class MapReader {
 public:
  explicit MapReader(Decoder& d) : d_(d) {}
  bool begin();
  // The member's name stays valid until the next call.
  bool next(std::string_view& key, bool& has);
  void done();
  bool end();

 private:
  Decoder& d_;
  std::string scratch_;
};

void to_value_string(std::string_view v, Json& out);
void to_value_bool(bool v, Json& out);
void to_value_unsigned(std::uint64_t v, Json& out);
void to_value_signed(std::int64_t v, Json& out);
void to_value_float(double v, Json& out);
void to_value_null(Json& out);
void to_value_copy(const Json& v, Json& out);
void to_value_array(Json& out, std::size_t reserve);
Json& to_value_push(Json& array);
void to_value_object(Json& out);
Json& to_value_member(Json& object, std::string_view key);

void write_string(TextWriter& w, std::string_view v);
void write_bool(TextWriter& w, bool v);
void write_unsigned(TextWriter& w, std::uint64_t v);
void write_signed(TextWriter& w, std::int64_t v);
void write_float(TextWriter& w, double v);
void write_null(TextWriter& w);
void write_any(TextWriter& w, const Json& v);
void write_begin_array(TextWriter& w);
void write_end_array(TextWriter& w);
void write_begin_object(TextWriter& w);
void write_key(TextWriter& w, std::string_view key);
void write_end_object(TextWriter& w);

void schema_string(Json& out);
void schema_bool(Json& out);
void schema_integer(Json& out, const char* format, bool unsigned_min, std::optional<std::uint64_t> maximum);
void schema_float(Json& out);
void schema_any(Json& out);
// Makes `out` an array schema and returns where the items' schema goes.
Json& schema_array(Json& out);
// Makes `out` a map schema and returns where the values' schema goes.
Json& schema_map(Json& out);
void schema_nullable(Json& schema);

// The list decoder never reserves room for more elements than fit in 1 MiB.
inline std::size_t list_reserve(std::size_t hint, std::size_t element_size) {
  std::size_t cap = (std::size_t{1} << 20) / (element_size == 0 ? 1 : element_size);
  return hint < cap ? hint : cap;
}

}  // namespace detail

// ------------------------------------------------------------------------------------------------------------
// Scalars.

template <>
struct Codec<std::string> {
  static bool decode(Decoder& d, std::string& out) { return detail::decode_string(d, out); }
  static void to_value(const std::string& v, Json& out) { detail::to_value_string(v, out); }
  static void write(const std::string& v, TextWriter& w) { detail::write_string(w, v); }
  static void schema(SchemaContext&, Json& out) { detail::schema_string(out); }
};

template <>
struct Codec<bool> {
  static bool decode(Decoder& d, bool& out) { return detail::decode_bool(d, out); }
  static void to_value(bool v, Json& out) { detail::to_value_bool(v, out); }
  static void write(bool v, TextWriter& w) { detail::write_bool(w, v); }
  static void schema(SchemaContext&, Json& out) { detail::schema_bool(out); }
};

// Integer widths: the word used in error texts and the schema "format".
template <class T>
struct IntegerTraits;
template <> struct IntegerTraits<std::uint8_t> { static constexpr const char* word = "u8"; static constexpr const char* format = "uint8"; };
template <> struct IntegerTraits<std::uint16_t> { static constexpr const char* word = "u16"; static constexpr const char* format = "uint16"; };
template <> struct IntegerTraits<std::uint32_t> { static constexpr const char* word = "u32"; static constexpr const char* format = "uint32"; };
template <> struct IntegerTraits<std::int32_t> { static constexpr const char* word = "i32"; static constexpr const char* format = "int32"; };
template <> struct IntegerTraits<std::int64_t> { static constexpr const char* word = "i64"; static constexpr const char* format = "int64"; };

// Unsigned 64-bit values: `std::uint64_t` reads as "u64" (format "uint64"); counts, lengths and offsets use
// `Size` ("usize", format "uint").
template <> struct IntegerTraits<std::uint64_t> { static constexpr const char* word = "u64"; static constexpr const char* format = "uint64"; };

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool decode(Decoder& d, T& out) {
    if constexpr (std::is_unsigned_v<T>) {
      std::uint64_t v = 0;
      if (!detail::decode_unsigned(d, v, std::numeric_limits<T>::max(), IntegerTraits<T>::word)) return false;
      out = static_cast<T>(v);
    } else {
      std::int64_t v = 0;
      if (!detail::decode_signed(d, v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                                 IntegerTraits<T>::word))
        return false;
      out = static_cast<T>(v);
    }
    return true;
  }
  static void to_value(T v, Json& out) {
    if constexpr (std::is_unsigned_v<T>) detail::to_value_unsigned(v, out);
    else detail::to_value_signed(v, out);
  }
  static void write(T v, TextWriter& w) {
    if constexpr (std::is_unsigned_v<T>) detail::write_unsigned(w, v);
    else detail::write_signed(w, v);
  }
  static void schema(SchemaContext&, Json& out) {
    std::optional<std::uint64_t> maximum;
    if constexpr (std::is_same_v<T, std::uint8_t>) maximum = 255;
    detail::schema_integer(out, IntegerTraits<T>::format, std::is_unsigned_v<T>, maximum);
  }
};

// A count, length or offset: an unsigned 64-bit integer that reads and writes as "usize" / format "uint".
struct Size {
  std::uint64_t value = 0;
  Size() = default;
  Size(std::uint64_t v) : value(v) {}  // NOLINT: implicit by design
  operator std::uint64_t() const { return value; }
  friend bool operator==(Size, Size) = default;
};

template <>
struct Codec<Size> {
  static bool decode(Decoder& d, Size& out) {
    return detail::decode_unsigned(d, out.value, std::numeric_limits<std::uint64_t>::max(), "usize");
  }
  static void to_value(Size v, Json& out) { detail::to_value_unsigned(v.value, out); }
  static void write(Size v, TextWriter& w) { detail::write_unsigned(w, v.value); }
  static void schema(SchemaContext&, Json& out) { detail::schema_integer(out, "uint", true, std::nullopt); }
};

template <>
struct Codec<double> {
  static bool decode(Decoder& d, double& out) { return detail::decode_float(d, out); }
  static void to_value(double v, Json& out) { detail::to_value_float(v, out); }
  static void write(double v, TextWriter& w) { detail::write_float(w, v); }
  static void schema(SchemaContext&, Json& out) { detail::schema_float(out); }
};

// Any JSON value, null included.
template <>
struct Codec<Json> {
  static bool decode(Decoder& d, Json& out) { return detail::decode_any(d, out); }
  static void to_value(const Json& v, Json& out) { detail::to_value_copy(v, out); }
  static void write(const Json& v, TextWriter& w) { detail::write_any(w, v); }
  static void schema(SchemaContext&, Json& out) { detail::schema_any(out); }
};

// ------------------------------------------------------------------------------------------------------------
// Containers.

namespace detail {
// The elements of `items` as a JSON array, and as JSON text, in the range's order.
template <class Range>
void sequence_to_value(const Range& items, Json& out) {
  to_value_array(out, items.size());
  for (const auto& item : items) Codec<typename Range::value_type>::to_value(item, to_value_push(out));
}
template <class Range>
void write_sequence(const Range& items, TextWriter& w) {
  write_begin_array(w);
  for (const auto& item : items) Codec<typename Range::value_type>::write(item, w);
  write_end_array(w);
}
}  // namespace detail

template <class T>
struct Codec<std::optional<T>> {
  static bool decode(Decoder& d, std::optional<T>& out) {
    bool is_null = false;
    if (!detail::decode_null_if_next(d, is_null)) return false;
    if (is_null) {
      out.reset();
      return true;
    }
    return Codec<T>::decode(d, out.emplace());
  }
  static void to_value(const std::optional<T>& v, Json& out) {
    if (v) Codec<T>::to_value(*v, out);
    else detail::to_value_null(out);
  }
  static void write(const std::optional<T>& v, TextWriter& w) {
    if (v) Codec<T>::write(*v, w);
    else detail::write_null(w);
  }
  static void schema(SchemaContext& ctx, Json& out) {
    Codec<T>::schema(ctx, out);
    detail::schema_nullable(out);
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static bool decode(Decoder& d, std::vector<T>& out) {
    detail::ListReader list(d);
    std::size_t hint = 0;
    if (!list.begin(hint)) return false;
    out.clear();
    out.reserve(detail::list_reserve(hint, sizeof(T)));
    for (;;) {
      bool has = false;
      if (!list.next(has)) return false;
      if (!has) break;
      if (!Codec<T>::decode(d, out.emplace_back())) return false;
      list.done();
    }
    return list.end();
  }
  static void to_value(const std::vector<T>& v, Json& out) { detail::sequence_to_value(v, out); }
  static void write(const std::vector<T>& v, TextWriter& w) { detail::write_sequence(v, w); }
  static void schema(SchemaContext& ctx, Json& out) { Codec<T>::schema(ctx, detail::schema_array(out)); }
};

// A set: read as an array in which repeated elements count once, written as an array in the set's order
// (ascending byte order for texts). Its schema is the array's.
template <class T>
struct Codec<std::set<T>> {
  static bool decode(Decoder& d, std::set<T>& out) {
    std::vector<T> items;
    if (!Codec<std::vector<T>>::decode(d, items)) return false;
    out = std::set<T>(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return true;
  }
  static void to_value(const std::set<T>& v, Json& out) { detail::sequence_to_value(v, out); }
  static void write(const std::set<T>& v, TextWriter& w) { detail::write_sequence(v, w); }
  static void schema(SchemaContext& ctx, Json& out) { Codec<std::vector<T>>::schema(ctx, out); }
};

template <class T>
struct Codec<std::map<std::string, T>> {
  static bool decode(Decoder& d, std::map<std::string, T>& out) {
    detail::MapReader map(d);
    if (!map.begin()) return false;
    out.clear();
    for (;;) {
      std::string_view key;
      bool has = false;
      if (!map.next(key, has)) return false;
      if (!has) break;
      T value{};
      if (!Codec<T>::decode(d, value)) return false;
      out.insert_or_assign(std::string(key), std::move(value));
      map.done();
    }
    return map.end();
  }
  static void to_value(const std::map<std::string, T>& v, Json& out) {
    detail::to_value_object(out);
    for (const auto& [key, item] : v) Codec<T>::to_value(item, detail::to_value_member(out, key));
  }
  static void write(const std::map<std::string, T>& v, TextWriter& w) {
    detail::write_begin_object(w);
    for (const auto& [key, item] : v) {
      detail::write_key(w, key);
      Codec<T>::write(item, w);
    }
    detail::write_end_object(w);
  }
  static void schema(SchemaContext& ctx, Json& out) { Codec<T>::schema(ctx, detail::schema_map(out)); }
};

// ------------------------------------------------------------------------------------------------------------
// Described types.

// How a root schema document refers to its own type from inside it: as "#", or as a "$defs" entry that the
// document then also holds.
enum class SelfReference : std::uint8_t { Root, Definition };

// Declares the special members of a spec, defined in codec.cpp: every declaration then calls them instead of
// compiling its own copies, moves and destructions of the spec's strings and lists.
#define QUILLET_JSON_SPEC_MEMBERS(T) \
  T();                               \
  T(const T&);                       \
  T(T&&) noexcept;                   \
  T& operator=(const T&);            \
  T& operator=(T&&) noexcept;        \
  ~T()

// What every named type (record, enumeration, union) declares besides its shape.
struct NamedSpec {
  QUILLET_JSON_SPEC_MEMBERS(NamedSpec);
  std::string name;      // definition name and the name in texts ("struct <name>")
  std::string identity;  // tells named types apart in a schema document
  std::string doc;
  // Options of a root schema document made for this type.
  SelfReference root_self_reference = SelfReference::Root;
  bool root_adds_object_type = false;
};

// "application_api_types::" + module + "::" + name ("application_api_types::" + name for an empty module).
std::string api_identity(std::string_view module, std::string_view name);

namespace detail {
std::string default_identity(std::string_view name, const char* type_name);
// "agent_schedule" -> "AgentSchedule".
std::string upper_camel(std::string_view snake);
// The options of NamedOptions, out of line.
void set_api_module(NamedSpec& spec, std::string_view module);
void set_doc(NamedSpec& spec, std::string_view doc);
}  // namespace detail

// The declaration options every named type shares, chained after record(), unit_enum(), tagged() and the like.
template <class Self>
class NamedOptions {
 public:
  // Identity of an application API type: "application_api_types::" + module + "::" + name, or without the
  // module part for types of the library root (module empty).
  Self& api_module(std::string_view module) {
    detail::set_api_module(named(), module);
    return self();
  }
  Self& describe_as(std::string_view doc) {
    detail::set_doc(named(), doc);
    return self();
  }
  // A root document of this type refers to the type from inside through a "$defs" entry instead of "#".
  Self& root_self_reference_by_definition() {
    named().root_self_reference = SelfReference::Definition;
    return self();
  }
  // A root document of this type gets "type": "object" when its schema has no "type".
  Self& root_object_type() {
    named().root_adds_object_type = true;
    return self();
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  NamedSpec& named() { return self().named_spec(); }
};

enum class Presence : std::uint8_t {
  Required,   // absent: "missing field"; null only when the type itself accepts null
  Optional,   // absent or null: none
  Defaulted,  // absent: the default; present: decoded by the type (null refused unless the type is optional)
};

// Validation keywords of a field's schema.
enum class Bound : std::uint8_t { MinLength, MaxLength, Minimum, Maximum };

// When the writers leave a field out.
enum class Omit : std::uint8_t { Never, WhenNone, WhenEmpty, WhenFalse };

struct RecordSpec;

// One field of a record: its key, rules and the operations of its member's type at `offset` in the record.
struct FieldSpec {
  QUILLET_JSON_SPEC_MEMBERS(FieldSpec);
  std::string key;
  // The key's first eight bytes, zero-padded, for a quick comparison.
  std::uint64_t key_prefix = 0;
  Presence presence = Presence::Required;
  bool flatten = false;
  // Whether the schema of a defaulted field shows its default.
  bool schema_default = true;
  Omit omit = Omit::Never;
  std::string doc;
  std::vector<std::pair<Bound, std::uint64_t>> bounds;
  // Schema keywords without a check in the decoders: "uniqueItems": true on a list, "pattern" on a text.
  bool unique_items = false;
  std::string pattern;
  std::size_t offset = 0;
  const MemberOps* ops = nullptr;
  // Flattened fields: the record spec of the member.
  const RecordSpec& (*flat_spec)() = nullptr;
};

// The most fields a record may have.
inline constexpr std::size_t kMaxFields = 256;

struct RecordSpec : NamedSpec {
  QUILLET_JSON_SPEC_MEMBERS(RecordSpec);
  bool closed = true;
  // Whether an unknown or repeated member is reported at the record that holds it instead of at its key.
  bool key_errors_at_record = false;
  // Whether the array form must give every field, defaulted ones included.
  bool whole_array_form = false;
  std::vector<FieldSpec> fields;
  bool has_flatten = false;
  // A default-constructed record, for defaults and for deciding whether a default is written out.
  const void* (*default_record)() = nullptr;
  // For each field, the field whose key follows its key in byte order (fields.size() after the last); and the
  // first in byte order. The decoder tries them first, as members of a JSON value come in that order.
  std::vector<std::size_t> next_in_key_order;
  std::size_t first_in_key_order = 0;
};

struct UnitEnumSpec : NamedSpec, NamedOptions<UnitEnumSpec> {
  QUILLET_JSON_SPEC_MEMBERS(UnitEnumSpec);
  std::vector<std::string> names;  // in declaration order
  std::vector<std::string> docs;   // empty, or one description per value ("" for none)
  // Buffered content may give a value by its position (an unsigned integer).
  bool index_in_buffered = false;
  // Buffered content takes only null as the unit value of the object form, not `{}`.
  bool unit_value_null_only = false;
  // Schema: the values without a description in one {"type": "string", "enum": [...]} arm, ahead of one const
  // arm per described value (otherwise, once any value is described, every value is a const arm).
  bool group_undocumented = false;

  UnitEnumSpec& index_in_buffered_content() {
    index_in_buffered = true;
    return *this;
  }
  UnitEnumSpec& null_unit_value_only() {
    unit_value_null_only = true;
    return *this;
  }
  UnitEnumSpec& group_undocumented_values() {
    group_undocumented = true;
    return *this;
  }
  NamedSpec& named_spec() { return *this; }
};

// How an alternative of a union holds its data.
enum class AlternativeForm : std::uint8_t {
  Struct,   // tagged: the alternative's own fields ("struct variant Union::Variant" in texts)
  Newtype,  // tagged: a record read by its own codec ("struct Record"); other unions: a value of its type
  Unit,     // single-key: no data, written as the bare name
};

// How a keyed union chooses an alternative.
enum class KeyedWhen : std::uint8_t { Array, Key, Otherwise };

struct AlternativeSpec {
  QUILLET_JSON_SPEC_MEMBERS(AlternativeSpec);
  std::string tag;      // the tag value or variant name, e.g. "edit"
  std::string variant;  // the alternative's name in texts, e.g. "Edit"
  AlternativeForm form = AlternativeForm::Struct;
  // Tagged unions: the record that holds the alternative's fields.
  const RecordSpec& (*fields)() = nullptr;
  // Other unions: the codec of the alternative's data (null for a unit variant).
  const MemberOps* ops = nullptr;
  // Keyed unions: when the alternative is chosen, and the key whose presence chooses it.
  KeyedWhen when = KeyedWhen::Otherwise;
  std::string key;
};

// Internally tagged: {"<tag_key>": "<tag>", ...the alternative's fields}.
//
// An alternative without fields of its own passes over the object's other members (in array form it takes no
// element after the tag), while the schema arm of a closed union says "additionalProperties": false, as the
// published contracts state it. A closed union declared with refuse_members_of_fieldless_alternatives() reads
// such an alternative as a closed record without fields instead: another member fails with
// "unknown field `<key>`, there are no fields", so the decoder keeps to what the schema says.
struct TaggedSpec : NamedSpec, NamedOptions<TaggedSpec> {
  QUILLET_JSON_SPEC_MEMBERS(TaggedSpec);
  std::string tag_key;
  bool closed = true;
  bool fieldless_refuse_members = false;
  std::vector<AlternativeSpec> alternatives;
  TaggedSpec& refuse_members_of_fieldless_alternatives() {
    fieldless_refuse_members = true;
    return *this;
  }
  NamedSpec& named_spec() { return *this; }
};

// Externally tagged: {"<name>": data}, or "<name>" for an alternative without data.
struct SingleKeySpec : NamedSpec, NamedOptions<SingleKeySpec> {
  QUILLET_JSON_SPEC_MEMBERS(SingleKeySpec);
  std::vector<AlternativeSpec> alternatives;
  NamedSpec& named_spec() { return *this; }
};

// Adjacently tagged: {"<tag_key>": "<name>", "<content_key>": data}; no other member.
struct AdjacentSpec : NamedSpec, NamedOptions<AdjacentSpec> {
  QUILLET_JSON_SPEC_MEMBERS(AdjacentSpec);
  std::string tag_key;
  std::string content_key;
  std::vector<AlternativeSpec> alternatives;
  NamedSpec& named_spec() { return *this; }
};

// Untagged: each alternative tried in declaration order.
//
// The union may name its members (its own names for them, which are not the names of their types): a value's
// member is then told by name (member_name), and a schema generated with SchemaSettings::title_union_members
// gives each "anyOf" arm its member's name as "title".
struct UntaggedSpec : NamedSpec, NamedOptions<UntaggedSpec> {
  QUILLET_JSON_SPEC_MEMBERS(UntaggedSpec);
  std::vector<std::string> member_names;  // in the variant's order; empty when the union names none

  // Names every member, in the variant's order (a count that differs ends the program naming the union).
  UntaggedSpec& members_named(std::initializer_list<std::string_view> names);
  NamedSpec& named_spec() { return *this; }
};

// Keyed: the value is read whole, then one alternative is chosen by its shape: an array, or an object holding a
// key (the alternatives' keys tried in declaration order), or else the fallback; only the chosen one is read,
// by the rules of a JSON value, and its failure is reported at the union's own path.
struct KeyedSpec : NamedSpec, NamedOptions<KeyedSpec> {
  QUILLET_JSON_SPEC_MEMBERS(KeyedSpec);
  std::vector<AlternativeSpec> alternatives;
  // The alternatives chosen by a key, in the order their keys are tried (declaration order unless given).
  std::vector<std::size_t> key_order;

  // Tries the keys in the order given, which must name every alternative chosen by a key exactly once: an
  // object that holds several of them then picks the first listed, whatever the declaration order.
  KeyedSpec& keys_tried_in_order(std::initializer_list<std::string_view> keys);
  NamedSpec& named_spec() { return *this; }
};

#undef QUILLET_JSON_SPEC_MEMBERS

// The operations of one std::variant type.
struct VariantOps {
  std::size_t count;
  // Makes alternative `index` the variant's value, freshly constructed, and returns its address.
  void* (*emplace)(void* variant, std::size_t index);
  // The index of the variant's alternative and its address.
  const void* (*get)(const void* variant, std::size_t& index);
  // The codec of each alternative's type (null for a type without one), and its record spec (null for a type
  // that is no described record).
  const MemberOps* const* alternatives;
  const RecordSpec& (*const* records)();
};

namespace detail {

bool decode_record(Decoder& d, const RecordSpec& spec, void* record);
void record_to_value(const RecordSpec& spec, const void* record, Json& out);
void write_record(const RecordSpec& spec, const void* record, TextWriter& w);
// The reference to a record's definition, and the record's own schema (its body).
void record_schema(SchemaContext& ctx, const RecordSpec& spec, Json& out);
void record_schema_body(SchemaContext& ctx, const RecordSpec& spec, Json& out);

bool decode_unit_enum(Decoder& d, const UnitEnumSpec& spec, std::size_t& index);
void unit_enum_schema(SchemaContext& ctx, const UnitEnumSpec& spec, Json& out);
void unit_enum_schema_body(SchemaContext& ctx, const UnitEnumSpec& spec, Json& out);

// The unions, one set of functions per form.
bool decode_union(Decoder& d, const TaggedSpec& spec, const VariantOps& ops, void* value);
bool decode_union(Decoder& d, const SingleKeySpec& spec, const VariantOps& ops, void* value);
bool decode_union(Decoder& d, const AdjacentSpec& spec, const VariantOps& ops, void* value);
bool decode_union(Decoder& d, const UntaggedSpec& spec, const VariantOps& ops, void* value);
bool decode_union(Decoder& d, const KeyedSpec& spec, const VariantOps& ops, void* value);
void union_to_value(const TaggedSpec& spec, const VariantOps& ops, const void* value, Json& out);
void union_to_value(const SingleKeySpec& spec, const VariantOps& ops, const void* value, Json& out);
void union_to_value(const AdjacentSpec& spec, const VariantOps& ops, const void* value, Json& out);
void union_to_value(const UntaggedSpec& spec, const VariantOps& ops, const void* value, Json& out);
void union_to_value(const KeyedSpec& spec, const VariantOps& ops, const void* value, Json& out);
void write_union(const TaggedSpec& spec, const VariantOps& ops, const void* value, TextWriter& w);
void write_union(const SingleKeySpec& spec, const VariantOps& ops, const void* value, TextWriter& w);
void write_union(const AdjacentSpec& spec, const VariantOps& ops, const void* value, TextWriter& w);
void write_union(const UntaggedSpec& spec, const VariantOps& ops, const void* value, TextWriter& w);
void write_union(const KeyedSpec& spec, const VariantOps& ops, const void* value, TextWriter& w);
void union_schema_body(SchemaContext& ctx, const TaggedSpec& spec, const VariantOps& ops, Json& out);
void union_schema_body(SchemaContext& ctx, const SingleKeySpec& spec, const VariantOps& ops, Json& out);
void union_schema_body(SchemaContext& ctx, const AdjacentSpec& spec, const VariantOps& ops, Json& out);
void union_schema_body(SchemaContext& ctx, const UntaggedSpec& spec, const VariantOps& ops, Json& out);
void union_schema_body(SchemaContext& ctx, const KeyedSpec& spec, const VariantOps& ops, Json& out);
// Where a field's member sits in a record, and whether the writers leave the field out for that record.
const void* field_member(const void* record, const FieldSpec& f);
bool field_omitted(const FieldSpec& f, const void* record);
// The reference to a named type's definition, built by `body` on first use.
void named_schema(SchemaContext& ctx, const NamedSpec& spec, void (*body)(SchemaContext&, Json&), Json& out);

}  // namespace detail

// True for types whose `describe(const T*)` returns the spec of that form.
template <class T, class Spec>
concept DescribedAs = requires(const T* p) {
  { describe(p) } -> std::same_as<const Spec&>;
};
template <class T>
concept DescribedRecord = DescribedAs<T, RecordSpec>;
template <class T>
concept DescribedUnitEnum = DescribedAs<T, UnitEnumSpec>;
template <class T>
concept DescribedUnion = DescribedAs<T, TaggedSpec> || DescribedAs<T, SingleKeySpec> || DescribedAs<T, AdjacentSpec> ||
                         DescribedAs<T, UntaggedSpec> || DescribedAs<T, KeyedSpec>;
// Kept for the callers that ask for one form.
template <class T>
concept DescribedTagged = DescribedAs<T, TaggedSpec>;
template <class T>
concept DescribedUntagged = DescribedAs<T, UntaggedSpec>;

template <class T>
const auto& spec_of() {
  return describe(static_cast<const T*>(nullptr));
}

template <class T>
const MemberOps& member_ops() {
  return MemberOpsOf<T>::table;
}

template <DescribedRecord T>
struct Codec<T> {
  static bool decode(Decoder& d, T& out) { return detail::decode_record(d, spec_of<T>(), &out); }
  static void to_value(const T& v, Json& out) { detail::record_to_value(spec_of<T>(), &v, out); }
  static void write(const T& v, TextWriter& w) { detail::write_record(spec_of<T>(), &v, w); }
  static void schema(SchemaContext& ctx, Json& out) { detail::record_schema(ctx, spec_of<T>(), out); }
  static void schema_body(SchemaContext& ctx, Json& out) { detail::record_schema_body(ctx, spec_of<T>(), out); }
  static const NamedSpec& named() { return spec_of<T>(); }
  static const std::string& schema_name() { return spec_of<T>().name; }
  static const std::string& schema_identity() { return spec_of<T>().identity; }
};

template <DescribedUnitEnum T>
struct Codec<T> {
  static bool decode(Decoder& d, T& out) {
    std::size_t index = 0;
    if (!detail::decode_unit_enum(d, spec_of<T>(), index)) return false;
    out = static_cast<T>(index);
    return true;
  }
  static void to_value(T v, Json& out) { detail::to_value_string(name(v), out); }
  static void write(T v, TextWriter& w) { detail::write_string(w, name(v)); }
  static void schema(SchemaContext& ctx, Json& out) { detail::unit_enum_schema(ctx, spec_of<T>(), out); }
  static void schema_body(SchemaContext& ctx, Json& out) { detail::unit_enum_schema_body(ctx, spec_of<T>(), out); }
  static const NamedSpec& named() { return spec_of<T>(); }
  static const std::string& schema_name() { return spec_of<T>().name; }
  static const std::string& schema_identity() { return spec_of<T>().identity; }
  static const std::string& name(T v) { return spec_of<T>().names[static_cast<std::size_t>(v)]; }
};

namespace detail {

// Types that have a codec; the alternatives without data of a single-key union need none.
template <class T>
concept HasCodec = requires { &Codec<T>::decode; };
template <class T>
constexpr const MemberOps* ops_of() {
  if constexpr (HasCodec<T>) return &MemberOpsOf<T>::table;
  else return nullptr;
}
template <class T>
const RecordSpec& record_spec_of();
template <class T>
constexpr const RecordSpec& (*record_spec_fn_of())() {
  if constexpr (DescribedRecord<T>) return &record_spec_of<T>;
  else return nullptr;
}

// The operations of a union's variant, once checked against its declaration: every alternative declared in the
// variant's order with the variant's type (a mistake ends the program with a message naming the union).
const VariantOps& checked_ops(const TaggedSpec& spec, const VariantOps& ops);
const VariantOps& checked_ops(const SingleKeySpec& spec, const VariantOps& ops);
const VariantOps& checked_ops(const AdjacentSpec& spec, const VariantOps& ops);
const VariantOps& checked_ops(const UntaggedSpec& spec, const VariantOps& ops);
const VariantOps& checked_ops(const KeyedSpec& spec, const VariantOps& ops);

template <class V, class Alts>
struct VariantOpsOf;
template <class V, class... Alts>
struct VariantOpsOf<V, std::variant<Alts...>> {
  static void* emplace(void* variant, std::size_t index) {
    return emplace_at(*static_cast<V*>(variant), index, std::index_sequence_for<Alts...>{});
  }
  static const void* get(const void* variant, std::size_t& index) {
    const V& v = *static_cast<const V*>(variant);
    index = v.index();
    return get_at(v, index, std::index_sequence_for<Alts...>{});
  }
  template <std::size_t... I>
  static const void* get_at(const V& v, std::size_t index, std::index_sequence<I...>) {
    const void* out = nullptr;
    ((index == I ? (out = std::get_if<I>(&v), 0) : 0), ...);
    return out;
  }
  template <std::size_t... I>
  static void* emplace_at(V& v, std::size_t index, std::index_sequence<I...>) {
    void* out = nullptr;
    ((index == I ? (out = &v.template emplace<I>(), 0) : 0), ...);
    return out;
  }
  static constexpr const MemberOps* alternatives[] = {ops_of<Alts>()...};
  static constexpr const RecordSpec& (*records[])() = {record_spec_fn_of<Alts>()...};
  static constexpr VariantOps table{sizeof...(Alts), &emplace, &get, alternatives, records};
};

}  // namespace detail

template <class... Alts>
  requires DescribedUnion<std::variant<Alts...>>
struct Codec<std::variant<Alts...>> {
  using V = std::variant<Alts...>;
  static const VariantOps& ops() {
    static const VariantOps& checked = detail::checked_ops(spec_of<V>(), detail::VariantOpsOf<V, V>::table);
    return checked;
  }

  static bool decode(Decoder& d, V& out) { return detail::decode_union(d, spec_of<V>(), ops(), &out); }
  static void to_value(const V& v, Json& out) { detail::union_to_value(spec_of<V>(), ops(), &v, out); }
  static void write(const V& v, TextWriter& w) { detail::write_union(spec_of<V>(), ops(), &v, w); }
  static void schema(SchemaContext& ctx, Json& out) { detail::named_schema(ctx, spec_of<V>(), &schema_body, out); }
  static void schema_body(SchemaContext& ctx, Json& out) { detail::union_schema_body(ctx, spec_of<V>(), ops(), out); }
  static const NamedSpec& named() { return spec_of<V>(); }
  static const std::string& schema_name() { return spec_of<V>().name; }
  static const std::string& schema_identity() { return spec_of<V>().identity; }
};

// ------------------------------------------------------------------------------------------------------------
// The operations of one type, compiled once per type (and for the common ones once in codec.cpp).

template <class M>
bool MemberOpsOf<M>::decode(Decoder& d, void* member) {
  return Codec<M>::decode(d, *static_cast<M*>(member));
}
template <class M>
void MemberOpsOf<M>::to_value(const void* member, Json& out) {
  Codec<M>::to_value(*static_cast<const M*>(member), out);
}
template <class M>
void MemberOpsOf<M>::write(const void* member, TextWriter& w) {
  Codec<M>::write(*static_cast<const M*>(member), w);
}
template <class M>
void MemberOpsOf<M>::schema(SchemaContext& ctx, Json& out) {
  Codec<M>::schema(ctx, out);
}

namespace detail {
template <class M>
struct IsOptional : std::false_type {};
template <class M>
struct IsOptional<std::optional<M>> : std::true_type {};
template <class M>
concept HasEmpty = requires(const M& m) {
  { m.empty() } -> std::same_as<bool>;
};
template <class M>
bool member_is_none(const void* m) {
  return !static_cast<const M*>(m)->has_value();
}
template <class M>
bool member_is_empty(const void* m) {
  return static_cast<const M*>(m)->empty();
}
inline bool member_is_false(const void* m) { return !*static_cast<const bool*>(m); }
template <class M>
constexpr bool (*is_none_of())(const void*) {
  if constexpr (IsOptional<M>::value) return &member_is_none<M>;
  else return nullptr;
}
template <class M>
constexpr bool (*is_empty_of())(const void*) {
  if constexpr (HasEmpty<M>) return &member_is_empty<M>;
  else return nullptr;
}
template <class M>
constexpr bool (*is_false_of())(const void*) {
  if constexpr (std::is_same_v<M, bool>) return &member_is_false;
  else return nullptr;
}
}  // namespace detail

template <class M>
const MemberOps MemberOpsOf<M>::table = {
    &MemberOpsOf<M>::decode,     &MemberOpsOf<M>::to_value,   &MemberOpsOf<M>::write,       &MemberOpsOf<M>::schema,
    detail::is_none_of<M>(),     detail::is_empty_of<M>(),    detail::is_false_of<M>(),
};

// The common member types are compiled once, in codec.cpp.
extern template struct MemberOpsOf<std::string>;
extern template struct MemberOpsOf<bool>;
extern template struct MemberOpsOf<std::uint8_t>;
extern template struct MemberOpsOf<std::uint16_t>;
extern template struct MemberOpsOf<std::uint32_t>;
extern template struct MemberOpsOf<std::uint64_t>;
extern template struct MemberOpsOf<std::int32_t>;
extern template struct MemberOpsOf<std::int64_t>;
extern template struct MemberOpsOf<Size>;
extern template struct MemberOpsOf<double>;
extern template struct MemberOpsOf<Json>;
extern template struct MemberOpsOf<std::optional<std::string>>;
extern template struct MemberOpsOf<std::optional<bool>>;
extern template struct MemberOpsOf<std::optional<std::uint32_t>>;
extern template struct MemberOpsOf<std::optional<std::uint64_t>>;
extern template struct MemberOpsOf<std::optional<std::int64_t>>;
extern template struct MemberOpsOf<std::optional<Size>>;
extern template struct MemberOpsOf<std::optional<double>>;
extern template struct MemberOpsOf<std::vector<std::string>>;
extern template struct MemberOpsOf<std::optional<std::vector<std::string>>>;
extern template struct MemberOpsOf<std::map<std::string, std::string>>;
extern template struct MemberOpsOf<std::map<std::string, Json>>;

// ------------------------------------------------------------------------------------------------------------
// Describing types.

struct Closed {};
struct Open {};
inline constexpr Closed closed{};
inline constexpr Open open{};

// One option of a field.
struct FieldOption {
  enum class Kind : std::uint8_t {
    Defaulted,
    Flatten,
    OmitNone,
    OmitEmpty,
    OmitFalse,
    Doc,
    Bound,
    NoSchemaDefault,
    UniqueItems,
    Pattern,
  };
  Kind kind;
  std::string_view text{};
  Bound bound = Bound::MinLength;
  std::uint64_t value = 0;
};

inline constexpr FieldOption defaulted{FieldOption::Kind::Defaulted};    // absent gives the member's initial value
// The member's fields sit in this object, and so do those of any record the member flattens in turn; a failure
// among them is reported at its key, as for the record's own fields.
inline constexpr FieldOption flatten{FieldOption::Kind::Flatten};
inline constexpr FieldOption omit_none{FieldOption::Kind::OmitNone};     // writers leave out a none optional
inline constexpr FieldOption omit_empty{FieldOption::Kind::OmitEmpty};   // writers leave out an empty list or map
inline constexpr FieldOption omit_false{FieldOption::Kind::OmitFalse};   // writers leave out a false flag
// The schema of this defaulted field shows no "default" (an optional's "default": null is left out).
inline constexpr FieldOption no_schema_default{FieldOption::Kind::NoSchemaDefault};
inline constexpr FieldOption doc(std::string_view text) { return FieldOption{FieldOption::Kind::Doc, text}; }
inline constexpr FieldOption min_length(std::uint64_t v) { return {FieldOption::Kind::Bound, {}, Bound::MinLength, v}; }
inline constexpr FieldOption max_length(std::uint64_t v) { return {FieldOption::Kind::Bound, {}, Bound::MaxLength, v}; }
inline constexpr FieldOption minimum(std::uint64_t v) { return {FieldOption::Kind::Bound, {}, Bound::Minimum, v}; }
inline constexpr FieldOption maximum(std::uint64_t v) { return {FieldOption::Kind::Bound, {}, Bound::Maximum, v}; }
// Schema keywords that only the schema states: the decoders take a list with repeated elements and a text of any
// form, as they take every text as it is.
inline constexpr FieldOption unique_items{FieldOption::Kind::UniqueItems};  // "uniqueItems": true on a list
inline constexpr FieldOption pattern(std::string_view regex) { return FieldOption{FieldOption::Kind::Pattern, regex}; }

namespace detail {

template <class T>
struct MemberPointer;
template <class T, class M>
struct MemberPointer<M T::*> {
  using Record = T;
  using Member = M;
};

// What a field declaration knows of its member.
struct MemberFacts {
  std::size_t offset;
  const MemberOps* ops;
  const RecordSpec& (*record_spec)();  // set for described records
};

// Building a record, out of line. Options that do not fit the member's type end the program with a message
// naming the field.
void start_record(RecordSpec& spec, std::string_view name, const char* type_name, bool closed,
                  const void* (*default_record)());
void add_field(RecordSpec& spec, std::string_view key, const MemberFacts& member,
               std::initializer_list<FieldOption> options);
void set_key_errors_at_record(RecordSpec& spec);
void set_whole_array_form(RecordSpec& spec);
// Prepares the lookup of a finished record's fields and gives the spec away.
RecordSpec finish_record(RecordSpec& spec);

template <class M>
const RecordSpec& record_spec_of() {
  return spec_of<M>();
}

}  // namespace detail

template <class T>
class RecordBuilder : public NamedOptions<RecordBuilder<T>> {
 public:
  RecordBuilder(std::string_view name, bool closed) {
    detail::start_record(spec_, name, typeid(T).name(), closed, &default_record);
  }

  // Adds the field for member MP under `key`. A std::optional member is optional unless `defaulted` is given.
  template <auto MP, class... Options>
  RecordBuilder& field(std::string_view key, Options... options) {
    static_assert((std::is_same_v<Options, FieldOption> && ...), "field options are json::FieldOption values");
    using M = typename detail::MemberPointer<decltype(MP)>::Member;
    const T& fresh = *static_cast<const T*>(default_record());
    const std::size_t offset =
        static_cast<std::size_t>(reinterpret_cast<const char*>(&(fresh.*MP)) - reinterpret_cast<const char*>(&fresh));
    const RecordSpec& (*record_spec)() = nullptr;
    if constexpr (DescribedRecord<M>) record_spec = &detail::record_spec_of<M>;
    detail::add_field(spec_, key, detail::MemberFacts{offset, &member_ops<M>(), record_spec}, {options...});
    return *this;
  }

  // Unknown and repeated members of this record are reported at the record ("." at the top level), not at their
  // key.
  RecordBuilder& unknown_keys_at_record() {
    detail::set_key_errors_at_record(spec_);
    return *this;
  }

  // The array form must hold one element per field: a defaulted field may not be left off its end.
  RecordBuilder& whole_array_form() {
    detail::set_whole_array_form(spec_);
    return *this;
  }

  RecordSpec build() { return detail::finish_record(spec_); }

  NamedSpec& named_spec() { return spec_; }

 private:
  static const void* default_record() {
    static const T fresh{};
    return &fresh;
  }

  RecordSpec spec_;
};

template <class T>
RecordBuilder<T> record(std::string_view name, Closed) {
  return RecordBuilder<T>(name, true);
}
template <class T>
RecordBuilder<T> record(std::string_view name, Open) {
  return RecordBuilder<T>(name, false);
}

namespace detail {

UnitEnumSpec make_unit_enum(std::string_view name, const char* type_name, std::vector<std::string> names,
                            std::initializer_list<std::string_view> docs);
std::vector<std::string> to_strings(std::initializer_list<std::string_view> texts);
AlternativeSpec make_alternative(std::string_view tag, std::string_view variant, AlternativeForm form,
                                 const RecordSpec& (*fields)(), const MemberOps* ops);
AlternativeSpec make_keyed_alternative(KeyedWhen when, std::string_view key, const MemberOps* ops);
void start_union(NamedSpec& spec, std::string_view name, const char* type_name);
TaggedSpec make_tagged(std::string_view name, const char* type_name, std::string_view tag_key, bool closed,
                       std::initializer_list<AlternativeSpec> alternatives);
SingleKeySpec make_single_key(std::string_view name, const char* type_name,
                              std::initializer_list<AlternativeSpec> alternatives);
AdjacentSpec make_adjacent(std::string_view name, const char* type_name, std::string_view tag_key,
                           std::string_view content_key, std::initializer_list<AlternativeSpec> alternatives);
UntaggedSpec make_untagged(std::string_view name, const char* type_name);
KeyedSpec make_keyed(std::string_view name, const char* type_name, std::initializer_list<AlternativeSpec> alternatives);

}  // namespace detail

// A unit enumeration whose C++ values are 0, 1, 2... in declaration order, written as `names`; `docs` are the
// values' descriptions ("" for none).
template <class E>
UnitEnumSpec unit_enum(std::string_view name, std::initializer_list<std::string_view> names,
                       std::initializer_list<std::string_view> docs = {}) {
  return detail::make_unit_enum(name, typeid(E).name(), detail::to_strings(names), docs);
}
template <class E>
UnitEnumSpec unit_enum(std::string_view name, std::vector<std::string> names) {
  return detail::make_unit_enum(name, typeid(E).name(), std::move(names), {});
}

// An alternative of a tagged union: its tag value and the record type that holds its fields (a record with
// no fields makes an alternative without fields of its own). The variant name in error texts is the tag in
// upper camel case ("agent_schedule" -> "AgentSchedule") unless given.
template <class A>
AlternativeSpec alternative(std::string_view tag, std::string_view variant = {}) {
  return detail::make_alternative(tag, variant, AlternativeForm::Struct, &detail::record_spec_of<A>, nullptr);
}
// An alternative of a tagged union that holds a record read by the record's own codec (texts name "struct
// <Record>").
template <class A>
AlternativeSpec newtype_alternative(std::string_view tag, std::string_view variant = {}) {
  return detail::make_alternative(tag, variant, AlternativeForm::Newtype, &detail::record_spec_of<A>, nullptr);
}

template <class V>
TaggedSpec tagged(std::string_view name, std::string_view tag_key, Closed,
                  std::initializer_list<AlternativeSpec> alternatives) {
  return detail::make_tagged(name, typeid(V).name(), tag_key, true, alternatives);
}
template <class V>
TaggedSpec tagged(std::string_view name, std::string_view tag_key, Open,
                  std::initializer_list<AlternativeSpec> alternatives) {
  return detail::make_tagged(name, typeid(V).name(), tag_key, false, alternatives);
}

// An alternative of a single-key or adjacently tagged union whose data is a value of A, named `name`.
template <class A>
AlternativeSpec data_alternative(std::string_view name) {
  return detail::make_alternative(name, {}, AlternativeForm::Newtype, nullptr, &member_ops<A>());
}
// An alternative of a single-key union without data (A is an empty type), written as its bare name.
template <class A>
AlternativeSpec unit_alternative(std::string_view name) {
  static_assert(std::is_empty_v<A>, "an alternative without data holds an empty type");
  return detail::make_alternative(name, {}, AlternativeForm::Unit, nullptr, nullptr);
}

template <class V>
SingleKeySpec single_key(std::string_view name, std::initializer_list<AlternativeSpec> alternatives) {
  return detail::make_single_key(name, typeid(V).name(), alternatives);
}

template <class V>
AdjacentSpec adjacent(std::string_view name, std::string_view tag_key, std::string_view content_key,
                      std::initializer_list<AlternativeSpec> alternatives) {
  return detail::make_adjacent(name, typeid(V).name(), tag_key, content_key, alternatives);
}

template <class V>
UntaggedSpec untagged(std::string_view name) {
  return detail::make_untagged(name, typeid(V).name());
}

// The alternatives of a keyed union, in the variant's order: chosen for an array, for an object holding `key`,
// or otherwise (exactly one fallback).
template <class A>
AlternativeSpec when_array() {
  return detail::make_keyed_alternative(KeyedWhen::Array, {}, &member_ops<A>());
}
template <class A>
AlternativeSpec when_key(std::string_view key) {
  return detail::make_keyed_alternative(KeyedWhen::Key, key, &member_ops<A>());
}
template <class A>
AlternativeSpec otherwise() {
  return detail::make_keyed_alternative(KeyedWhen::Otherwise, {}, &member_ops<A>());
}

template <class V>
KeyedSpec keyed(std::string_view name, std::initializer_list<AlternativeSpec> alternatives) {
  return detail::make_keyed(name, typeid(V).name(), alternatives);
}

// ------------------------------------------------------------------------------------------------------------
// The key and value matchers of a type, shared by its decoders and by callers that read names themselves.

// The position of the field named `key` in declaration order, or the "unknown field" text.
std::expected<std::size_t, std::string> field_from_name(const RecordSpec& spec, std::string_view key);
// The position of the value or alternative named `name`, or the "unknown variant" text.
std::expected<std::size_t, std::string> variant_from_name(const UnitEnumSpec& spec, std::string_view name);
std::expected<std::size_t, std::string> variant_from_name(const TaggedSpec& spec, std::string_view name);
std::expected<std::size_t, std::string> variant_from_name(const SingleKeySpec& spec, std::string_view name);
std::expected<std::size_t, std::string> variant_from_name(const AdjacentSpec& spec, std::string_view name);

// The union's name of member `index` ("" when the union names none).
const std::string& member_name(const UntaggedSpec& spec, std::size_t index);
// The union's name of the member that `value` holds.
template <class V>
  requires DescribedAs<V, UntaggedSpec>
const std::string& member_name(const V& value) {
  return member_name(spec_of<V>(), value.index());
}

template <DescribedRecord T>
std::expected<std::size_t, std::string> field_from_name(std::string_view key) {
  return field_from_name(spec_of<T>(), key);
}
// The value of the unit enumeration E named `name`.
template <DescribedUnitEnum E>
std::expected<E, std::string> from_name(std::string_view name) {
  auto index = variant_from_name(spec_of<E>(), name);
  if (!index) return std::unexpected(std::move(index).error());
  return static_cast<E>(*index);
}

// ------------------------------------------------------------------------------------------------------------
// Entry points.

namespace detail {

enum class DecodeMode : std::uint8_t { Value, ConsumedValue, Content, Text };
// Decodes one input into `out` with `ops`; the error when it fails.
std::optional<DecodeError> decode_input(DecodeMode mode, const Json* value, std::string_view text,
                                        const MemberOps& ops, void* out);

}  // namespace detail

namespace detail {
template <class T>
Decoded<T> decode_as(DecodeMode mode, const Json* value, std::string_view text) {
  T out{};
  if (auto error = decode_input(mode, value, text, member_ops<T>(), &out)) return std::unexpected(std::move(*error));
  return out;
}
}  // namespace detail

// Decodes T from a JSON value (members visited in ascending byte order; no repeated keys possible).
template <class T>
Decoded<T> decode_value(const Json& value) {
  return detail::decode_as<T>(detail::DecodeMode::Value, &value, {});
}

// As decode_value, but the value is consumed: its strings and nested values are moved into the result. The
// value is left in a valid but unspecified state, whether decoding succeeds or fails.
template <class T>
Decoded<T> decode_value(Json&& value) {
  return detail::decode_as<T>(detail::DecodeMode::ConsumedValue, &value, {});
}

// Decodes T from a value held as buffered content: as decode_value, but unit values also accept `{}` and union
// tags may be variant indexes; surplus array elements read "N elements in sequence".
template <class T>
Decoded<T> decode_content(const Json& value) {
  return detail::decode_as<T>(detail::DecodeMode::Content, &value, {});
}

// Decodes T straight from JSON text: members in input order, a repeated key fails with "duplicate field",
// only white space may follow the value, and messages end with " at line L column C".
template <class T>
Decoded<T> decode_text(std::string_view text) {
  return detail::decode_as<T>(detail::DecodeMode::Text, nullptr, text);
}

}  // namespace quillet::core::json
