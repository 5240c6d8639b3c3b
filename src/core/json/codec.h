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
//         .field<&MemoRef::id>("id", json::doc("Memo id."))
//         .field<&MemoRef::title>("title")
//         .field<&MemoRef::tags>("tags", json::defaulted, json::omit_empty)
//         .field<&MemoRef::limit>("limit", json::defaulted)
//         .build();
//     return spec;
//   }
//
// `describe` is found by argument-dependent lookup, so it lives in the record's namespace; declare it in the
// record's header and define it in its .cpp. Unit enumerations, tagged unions (std::variant of alternative
// records) and untagged unions are described the same way with unit_enum, tagged and untagged.
//
// Decoding stops at the first failure and never yields a partly decoded value. The error texts and argument
// paths are the program's fixed ones ("missing field `id`", "invalid type: integer `5`, expected a string",
// ...), and each input mode keeps its own rules: members of a JSON value are visited in ascending byte order,
// text is read in input order with repeated keys refused and positions appended to messages, and buffered
// union content also accepts integer variant indexes and `{}` for unit values.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <memory>
#include <optional>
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
struct Content;

// A decoding failure: the message text (with " at line L column C" when read from text) and the path of the
// value that failed ("." for the top level, "sources[0].assets[2].upload" below it).
struct DecodeError {
  std::string message;
  std::string path;
};

template <class T>
using Decoded = std::expected<T, DecodeError>;

// Where the path of an unknown or repeated member points: at the member's key (the default), or at the record
// that holds it ("." for the top level), as some operations report it.
enum class KeyErrorPath : std::uint8_t { Key, Record };

struct DecodeOptions {
  KeyErrorPath key_errors_at = KeyErrorPath::Key;
};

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
  bool next(std::string& key, bool& has);
  void done();
  bool end();

 private:
  Decoder& d_;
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
  static void to_value(const std::vector<T>& v, Json& out) {
    detail::to_value_array(out, v.size());
    for (const T& item : v) Codec<T>::to_value(item, detail::to_value_push(out));
  }
  static void write(const std::vector<T>& v, TextWriter& w) {
    detail::write_begin_array(w);
    for (const T& item : v) Codec<T>::write(item, w);
    detail::write_end_array(w);
  }
  static void schema(SchemaContext& ctx, Json& out) { Codec<T>::schema(ctx, detail::schema_array(out)); }
};

template <class T>
struct Codec<std::map<std::string, T>> {
  static bool decode(Decoder& d, std::map<std::string, T>& out) {
    detail::MapReader map(d);
    if (!map.begin()) return false;
    out.clear();
    std::string key;
    for (;;) {
      bool has = false;
      if (!map.next(key, has)) return false;
      if (!has) break;
      T value{};
      if (!Codec<T>::decode(d, value)) return false;
      out.insert_or_assign(std::move(key), std::move(value));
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

enum class Presence : std::uint8_t {
  Required,   // absent: "missing field"; null only when the type itself accepts null
  Optional,   // absent or null: none
  Defaulted,  // absent: the default; present: decoded by the type (null refused unless the type is optional)
};

// Validation keywords of a field's schema.
enum class Bound : std::uint8_t { MinLength, MaxLength, Minimum, Maximum };

struct RecordSpec;

// One field of a record, with the operations generated for its member.
struct FieldSpec {
  std::string key;
  Presence presence = Presence::Required;
  bool flatten = false;
  std::string doc;
  std::vector<std::pair<Bound, std::uint64_t>> bounds;

  bool (*decode)(Decoder&, void* record) = nullptr;
  void (*to_value)(const void* record, Json& out) = nullptr;
  void (*write)(const void* record, TextWriter& w) = nullptr;
  void (*schema)(SchemaContext& ctx, Json& out) = nullptr;
  // Whether the writers leave the field out for this record (null when they never do).
  bool (*omit)(const void* record) = nullptr;
  // The field's default as a JSON value, for the schema (null for fields without one).
  void (*default_value)(Json& out) = nullptr;
  // Flattened fields: the record spec of the member and the member's address inside the record.
  const RecordSpec& (*flat_spec)() = nullptr;
  void* (*flat_member)(void* record) = nullptr;
  const void* (*flat_member_const)(const void* record) = nullptr;
};

struct RecordSpec {
  std::string name;
  std::string identity;
  bool closed = true;
  std::string doc;
  std::vector<FieldSpec> fields;
  bool has_flatten = false;
  // A default-constructed record, for deciding whether a field's default is written out.
  const void* (*default_record)() = nullptr;
};

struct UnitEnumSpec {
  std::string name;
  std::string identity;
  std::string doc;
  std::vector<std::string> names;  // in declaration order
  std::vector<std::string> docs;   // empty, or one description per value
};

// How an alternative of a tagged union holds its fields.
enum class AlternativeForm : std::uint8_t {
  Struct,   // the alternative's own fields ("struct variant Union::Variant" in texts)
  Newtype,  // a record that is read by its own codec ("struct Record")
};

struct AlternativeSpec {
  std::string tag;      // the tag value, e.g. "edit"
  std::string variant;  // the alternative's name in texts, e.g. "Edit"
  AlternativeForm form = AlternativeForm::Struct;
  const RecordSpec& (*fields)() = nullptr;
};

struct TaggedSpec {
  std::string name;
  std::string identity;
  std::string doc;
  std::string tag_key;
  bool closed = true;
  std::vector<AlternativeSpec> alternatives;
};

struct UntaggedSpec {
  std::string name;
  std::string identity;
  std::string doc;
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
void unit_enum_schema_body(const UnitEnumSpec& spec, Json& out);

// Decodes a tagged union: `select(index)` must return the address of a fresh alternative `index` in the value.
bool decode_tagged(Decoder& d, const TaggedSpec& spec, void* value, void* (*select)(void* value, std::size_t index));
void tagged_to_value(const TaggedSpec& spec, std::size_t index, const void* alternative, Json& out);
void write_tagged(const TaggedSpec& spec, std::size_t index, const void* alternative, TextWriter& w);
void tagged_schema(SchemaContext& ctx, const TaggedSpec& spec, Json& out);
void tagged_schema_body(SchemaContext& ctx, const TaggedSpec& spec, Json& out);

// Decodes an untagged union by trying `attempt(decoder, value, index)` for each alternative in order on a
// buffered copy of the value.
bool decode_untagged(Decoder& d, const UntaggedSpec& spec, std::size_t count, void* value,
                     bool (*attempt)(Decoder& d, void* value, std::size_t index));
using SchemaFn = void (*)(SchemaContext&, Json&);
void untagged_schema(SchemaContext& ctx, const UntaggedSpec& spec, const std::vector<SchemaFn>& schemas, Json& out);
void untagged_schema_body(SchemaContext& ctx, const UntaggedSpec& spec, const std::vector<SchemaFn>& schemas,
                          Json& out);

template <class T>
struct Tag {};

}  // namespace detail

// True for types whose `describe(const T*)` returns a RecordSpec.
template <class T>
concept DescribedRecord = requires(const T* p) {
  { describe(p) } -> std::same_as<const RecordSpec&>;
};
template <class T>
concept DescribedUnitEnum = requires(const T* p) {
  { describe(p) } -> std::same_as<const UnitEnumSpec&>;
};
template <class T>
concept DescribedTagged = requires(const T* p) {
  { describe(p) } -> std::same_as<const TaggedSpec&>;
};
template <class T>
concept DescribedUntagged = requires(const T* p) {
  { describe(p) } -> std::same_as<const UntaggedSpec&>;
};

template <class T>
const auto& spec_of() {
  return describe(static_cast<const T*>(nullptr));
}

template <DescribedRecord T>
struct Codec<T> {
  static bool decode(Decoder& d, T& out) { return detail::decode_record(d, spec_of<T>(), &out); }
  static void to_value(const T& v, Json& out) { detail::record_to_value(spec_of<T>(), &v, out); }
  static void write(const T& v, TextWriter& w) { detail::write_record(spec_of<T>(), &v, w); }
  static void schema(SchemaContext& ctx, Json& out) { detail::record_schema(ctx, spec_of<T>(), out); }
  static void schema_body(SchemaContext& ctx, Json& out) { detail::record_schema_body(ctx, spec_of<T>(), out); }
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
  static void schema_body(SchemaContext&, Json& out) { detail::unit_enum_schema_body(spec_of<T>(), out); }
  static const std::string& schema_name() { return spec_of<T>().name; }
  static const std::string& schema_identity() { return spec_of<T>().identity; }
  static const std::string& name(T v) { return spec_of<T>().names[static_cast<std::size_t>(v)]; }
};

template <class... Alts>
  requires DescribedTagged<std::variant<Alts...>>
struct Codec<std::variant<Alts...>> {
  using V = std::variant<Alts...>;

  static bool decode(Decoder& d, V& out) { return detail::decode_tagged(d, spec_of<V>(), &out, &select); }
  static void to_value(const V& v, Json& out) {
    std::visit([&](const auto& alt) { detail::tagged_to_value(spec_of<V>(), v.index(), &alt, out); }, v);
  }
  static void write(const V& v, TextWriter& w) {
    std::visit([&](const auto& alt) { detail::write_tagged(spec_of<V>(), v.index(), &alt, w); }, v);
  }
  static void schema(SchemaContext& ctx, Json& out) { detail::tagged_schema(ctx, spec_of<V>(), out); }
  static void schema_body(SchemaContext& ctx, Json& out) { detail::tagged_schema_body(ctx, spec_of<V>(), out); }
  static const std::string& schema_name() { return spec_of<V>().name; }
  static const std::string& schema_identity() { return spec_of<V>().identity; }

 private:
  static void* select(void* value, std::size_t index) {
    return select_at(*static_cast<V*>(value), index, std::index_sequence_for<Alts...>{});
  }
  template <std::size_t... I>
  static void* select_at(V& v, std::size_t index, std::index_sequence<I...>) {
    void* out = nullptr;
    ((index == I ? (out = &v.template emplace<I>(), 0) : 0), ...);
    return out;
  }
};

template <class... Alts>
  requires DescribedUntagged<std::variant<Alts...>>
struct Codec<std::variant<Alts...>> {
  using V = std::variant<Alts...>;

  static bool decode(Decoder& d, V& out) {
    return detail::decode_untagged(d, spec_of<V>(), sizeof...(Alts), &out, &attempt);
  }
  static void to_value(const V& v, Json& out) {
    std::visit([&](const auto& alt) { Codec<std::decay_t<decltype(alt)>>::to_value(alt, out); }, v);
  }
  static void write(const V& v, TextWriter& w) {
    std::visit([&](const auto& alt) { Codec<std::decay_t<decltype(alt)>>::write(alt, w); }, v);
  }
  static void schema(SchemaContext& ctx, Json& out) {
    detail::untagged_schema(ctx, spec_of<V>(), {&Codec<Alts>::schema...}, out);
  }
  static void schema_body(SchemaContext& ctx, Json& out) {
    detail::untagged_schema_body(ctx, spec_of<V>(), {&Codec<Alts>::schema...}, out);
  }
  static const std::string& schema_name() { return spec_of<V>().name; }
  static const std::string& schema_identity() { return spec_of<V>().identity; }

 private:
  static bool attempt(Decoder& d, void* value, std::size_t index) {
    return attempt_at(d, *static_cast<V*>(value), index, std::index_sequence_for<Alts...>{});
  }
  template <std::size_t... I>
  static bool attempt_at(Decoder& d, V& v, std::size_t index, std::index_sequence<I...>) {
    bool ok = false;
    ((index == I ? (ok = Codec<std::variant_alternative_t<I, V>>::decode(d, v.template emplace<I>()), 0) : 0), ...);
    return ok;
  }
};

// ------------------------------------------------------------------------------------------------------------
// Describing types.

struct Closed {};
struct Open {};
inline constexpr Closed closed{};
inline constexpr Open open{};

// Field options.
struct DefaultedOption {};
inline constexpr DefaultedOption defaulted{};  // absent gives the member's initial value
struct FlattenOption {};
inline constexpr FlattenOption flatten{};      // the member's fields sit in this record's object
struct OmitNoneOption {};
inline constexpr OmitNoneOption omit_none{};    // writers leave the key out when the optional is none
struct OmitEmptyOption {};
inline constexpr OmitEmptyOption omit_empty{};  // writers leave the key out when the list or map is empty
struct OmitFalseOption {};
inline constexpr OmitFalseOption omit_false{};  // writers leave the key out when the flag is false
struct Doc {
  std::string_view text;
};
inline Doc doc(std::string_view text) { return Doc{text}; }
struct BoundOption {
  Bound bound;
  std::uint64_t value;
};
inline BoundOption min_length(std::uint64_t v) { return {Bound::MinLength, v}; }
inline BoundOption max_length(std::uint64_t v) { return {Bound::MaxLength, v}; }
inline BoundOption minimum(std::uint64_t v) { return {Bound::Minimum, v}; }
inline BoundOption maximum(std::uint64_t v) { return {Bound::Maximum, v}; }

namespace detail {

template <class M>
struct IsOptional : std::false_type {};
template <class M>
struct IsOptional<std::optional<M>> : std::true_type {};

template <class T, class M, M T::*MP>
struct FieldOps {
  static bool decode(Decoder& d, void* r) { return Codec<M>::decode(d, static_cast<T*>(r)->*MP); }
  static void to_value(const void* r, Json& out) { Codec<M>::to_value(static_cast<const T*>(r)->*MP, out); }
  static void write(const void* r, TextWriter& w) { Codec<M>::write(static_cast<const T*>(r)->*MP, w); }
  static void schema(SchemaContext& ctx, Json& out) { Codec<M>::schema(ctx, out); }
  static void default_value(Json& out) {
    static const T fresh{};
    Codec<M>::to_value(fresh.*MP, out);
  }
  static bool omit_none(const void* r) { return !(static_cast<const T*>(r)->*MP).has_value(); }
  static bool omit_empty(const void* r) { return (static_cast<const T*>(r)->*MP).empty(); }
  static bool omit_false(const void* r) { return !(static_cast<const T*>(r)->*MP); }
  static const RecordSpec& flat_spec() { return spec_of<M>(); }
  static void* flat_member(void* r) { return &(static_cast<T*>(r)->*MP); }
  static const void* flat_member_const(const void* r) { return &(static_cast<const T*>(r)->*MP); }
};

template <class T>
struct MemberPointer;
template <class T, class M>
struct MemberPointer<M T::*> {
  using Record = T;
  using Member = M;
};

std::string default_identity(std::string_view name, const char* type_name);
// "agent_schedule" -> "AgentSchedule".
std::string upper_camel(std::string_view snake);

}  // namespace detail

// "application_api_types::" + module + "::" + name ("application_api_types::" + name for an empty module).
std::string api_identity(std::string_view module, std::string_view name);

template <class T>
class RecordBuilder {
 public:
  RecordBuilder(std::string name, bool closed) {
    spec_.identity = detail::default_identity(name, typeid(T).name());
    spec_.name = std::move(name);
    spec_.closed = closed;
    spec_.default_record = []() -> const void* {
      static const T fresh{};
      return &fresh;
    };
  }

  // Adds the field for member MP under `key`. A std::optional member is optional unless `defaulted` is given.
  template <auto MP, class... Options>
  RecordBuilder& field(std::string key, Options... options) {
    using M = typename detail::MemberPointer<decltype(MP)>::Member;
    using Ops = detail::FieldOps<T, M, MP>;
    FieldSpec f;
    f.key = std::move(key);
    f.presence = detail::IsOptional<M>::value ? Presence::Optional : Presence::Required;
    f.decode = &Ops::decode;
    f.to_value = &Ops::to_value;
    f.write = &Ops::write;
    f.schema = &Ops::schema;
    (apply<Ops, M>(f, options), ...);
    if (f.flatten) spec_.has_flatten = true;
    spec_.fields.push_back(std::move(f));
    return *this;
  }

  // Identity of an application API type: "application_api_types::" + module + "::" + name, or without the
  // module part for types of the library root (module empty).
  RecordBuilder& api_module(std::string_view module) {
    spec_.identity = api_identity(module, spec_.name);
    return *this;
  }
  RecordBuilder& describe_as(std::string doc) {
    spec_.doc = std::move(doc);
    return *this;
  }

  RecordSpec build() { return std::move(spec_); }

 private:
  template <class Ops, class M>
  static void apply(FieldSpec& f, DefaultedOption) {
    f.presence = Presence::Defaulted;
    f.default_value = &Ops::default_value;
  }
  template <class Ops, class M>
  static void apply(FieldSpec& f, FlattenOption) {
    f.flatten = true;
    f.flat_spec = &Ops::flat_spec;
    f.flat_member = &Ops::flat_member;
    f.flat_member_const = &Ops::flat_member_const;
  }
  template <class Ops, class M>
  static void apply(FieldSpec& f, OmitNoneOption) {
    static_assert(detail::IsOptional<M>::value, "omit_none needs a std::optional member");
    f.omit = &Ops::omit_none;
  }
  template <class Ops, class M>
  static void apply(FieldSpec& f, OmitEmptyOption) {
    f.omit = &Ops::omit_empty;
  }
  template <class Ops, class M>
  static void apply(FieldSpec& f, OmitFalseOption) {
    static_assert(std::is_same_v<M, bool>, "omit_false needs a bool member");
    f.omit = &Ops::omit_false;
  }
  template <class Ops, class M>
  static void apply(FieldSpec& f, Doc d) {
    f.doc = std::string(d.text);
  }
  template <class Ops, class M>
  static void apply(FieldSpec& f, BoundOption b) {
    f.bounds.emplace_back(b.bound, b.value);
  }

  RecordSpec spec_;
};

template <class T>
RecordBuilder<T> record(std::string name, Closed) {
  return RecordBuilder<T>(std::move(name), true);
}
template <class T>
RecordBuilder<T> record(std::string name, Open) {
  return RecordBuilder<T>(std::move(name), false);
}

// A unit enumeration whose C++ values are 0, 1, 2... in declaration order, written as `names`.
template <class E>
UnitEnumSpec unit_enum(std::string name, std::vector<std::string> names, std::vector<std::string> docs = {}) {
  UnitEnumSpec spec;
  spec.identity = detail::default_identity(name, typeid(E).name());
  spec.name = std::move(name);
  spec.names = std::move(names);
  spec.docs = std::move(docs);
  return spec;
}

// An alternative of a tagged union: its tag value and the record type that holds its fields (a record with
// no fields makes an alternative without fields of its own). The variant name in error texts is the tag in
// upper camel case ("agent_schedule" -> "AgentSchedule") unless given.
template <class A>
AlternativeSpec alternative(std::string tag, std::string variant = {}) {
  AlternativeSpec a;
  a.variant = variant.empty() ? detail::upper_camel(tag) : std::move(variant);
  a.tag = std::move(tag);
  a.form = AlternativeForm::Struct;
  a.fields = []() -> const RecordSpec& { return spec_of<A>(); };
  return a;
}
// An alternative that holds a record read by the record's own codec (texts name "struct <Record>").
template <class A>
AlternativeSpec newtype_alternative(std::string tag, std::string variant = {}) {
  AlternativeSpec a = alternative<A>(std::move(tag), std::move(variant));
  a.form = AlternativeForm::Newtype;
  return a;
}

template <class V>
TaggedSpec tagged(std::string name, std::string tag_key, Closed, std::vector<AlternativeSpec> alternatives) {
  TaggedSpec spec;
  spec.identity = detail::default_identity(name, typeid(V).name());
  spec.name = std::move(name);
  spec.tag_key = std::move(tag_key);
  spec.closed = true;
  spec.alternatives = std::move(alternatives);
  return spec;
}
template <class V>
TaggedSpec tagged(std::string name, std::string tag_key, Open, std::vector<AlternativeSpec> alternatives) {
  TaggedSpec spec = tagged<V>(std::move(name), std::move(tag_key), closed, std::move(alternatives));
  spec.closed = false;
  return spec;
}

template <class V>
UntaggedSpec untagged(std::string name) {
  UntaggedSpec spec;
  spec.identity = detail::default_identity(name, typeid(V).name());
  spec.name = std::move(name);
  return spec;
}

// ------------------------------------------------------------------------------------------------------------
// Entry points.

namespace detail {

// Owns a decoder over one input; defined in codec.cpp.
class DecodeRun {
 public:
  enum class Mode : std::uint8_t { Value, Content, Text };
  DecodeRun(Mode mode, const Json* value, std::string_view text, DecodeOptions options = {});
  ~DecodeRun();
  DecodeRun(const DecodeRun&) = delete;
  DecodeRun& operator=(const DecodeRun&) = delete;

  Decoder& decoder() { return *decoder_; }
  // After a successful decode of the whole input: refuses anything but white space after the value (text).
  bool finish();
  DecodeError take_error();

 private:
  std::unique_ptr<Content> content_;
  Decoder* decoder_;
};

}  // namespace detail

// Decodes T from a JSON value (members visited in ascending byte order; no repeated keys possible).
template <class T>
Decoded<T> decode_value(const Json& value, DecodeOptions options = {}) {
  detail::DecodeRun run(detail::DecodeRun::Mode::Value, &value, {}, options);
  T out{};
  if (!Codec<T>::decode(run.decoder(), out)) return std::unexpected(run.take_error());
  return out;
}

// Decodes T from a value held as buffered content: as decode_value, but unit values also accept `{}` and union
// tags may be variant indexes; surplus array elements read "N elements in sequence".
template <class T>
Decoded<T> decode_content(const Json& value) {
  detail::DecodeRun run(detail::DecodeRun::Mode::Content, &value, {});
  T out{};
  if (!Codec<T>::decode(run.decoder(), out)) return std::unexpected(run.take_error());
  return out;
}

// Decodes T straight from JSON text: members in input order, a repeated key fails with "duplicate field",
// only white space may follow the value, and messages end with " at line L column C".
template <class T>
Decoded<T> decode_text(std::string_view text) {
  detail::DecodeRun run(detail::DecodeRun::Mode::Text, nullptr, text);
  T out{};
  if (!Codec<T>::decode(run.decoder(), out) || !run.finish()) return std::unexpected(run.take_error());
  return out;
}

}  // namespace quillet::core::json
