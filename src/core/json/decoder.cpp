#include "core/json/decoder.h"

#include <fmt/format.h>

#include "core/json/write.h"
#include "core/text.h"

namespace quillet::core::json {

// ------------------------------------------------------------------------------------------------------------
// Descriptions.

std::string describe_number(const Number& n) {
  switch (n.form) {
    case Number::Form::Unsigned: return fmt::format("integer `{}`", n.u);
    case Number::Form::Signed: return fmt::format("integer `{}`", n.i);
    case Number::Form::Float: return fmt::format("floating point `{}`", format_float(n.f));
  }
  return {};
}

std::string describe_string(std::string_view text) { return "string " + debug_quoted(cut_chars(text, kQuotedChars)); }

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  std::size_t k = 0;
  while (k < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[k]);
    std::uint32_t cp = c;
    std::size_t len = 1;
    if (c >= 0xF0 && k + 3 < text.size()) {
      cp = ((c & 0x07u) << 18) | ((text[k + 1] & 0x3Fu) << 12) | ((text[k + 2] & 0x3Fu) << 6) | (text[k + 3] & 0x3Fu);
      len = 4;
    } else if (c >= 0xE0 && k + 2 < text.size()) {
      cp = ((c & 0x0Fu) << 12) | ((text[k + 1] & 0x3Fu) << 6) | (text[k + 2] & 0x3Fu);
      len = 3;
    } else if (c >= 0xC0 && k + 1 < text.size()) {
      cp = ((c & 0x1Fu) << 6) | (text[k + 1] & 0x3Fu);
      len = 2;
    }
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default: {
        bool printable = !(cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
                           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF);
        if (printable) out.append(text.substr(k, len));
        else out += fmt::format("\\u{{{:x}}}", cp);
      }
    }
    k += len;
  }
  out += '"';
  return out;
}

namespace {

const char* describe_bool(bool b) { return b ? "boolean `true`" : "boolean `false`"; }

std::string expected_in_sequence(std::size_t n) {
  return n == 1 ? "1 element in sequence" : fmt::format("{} elements in sequence", n);
}

Number number_of(const Json& v) {
  Number n;
  if (v.is_number_unsigned()) {
    n.form = Number::Form::Unsigned;
    n.u = v.get<std::uint64_t>();
  } else if (v.is_number_integer()) {
    std::int64_t i = v.get<std::int64_t>();
    if (i >= 0) {
      n.form = Number::Form::Unsigned;
      n.u = static_cast<std::uint64_t>(i);
    } else {
      n.form = Number::Form::Signed;
      n.i = i;
    }
  } else {
    n.form = Number::Form::Float;
    n.f = v.get<double>();
  }
  return n;
}

Number number_of(const Content& c) {
  Number n;
  if (const auto* u = std::get_if<std::uint64_t>(&c.v)) {
    n.form = Number::Form::Unsigned;
    n.u = *u;
  } else if (const auto* i = std::get_if<std::int64_t>(&c.v)) {
    n.form = Number::Form::Signed;
    n.i = *i;
  } else {
    n.form = Number::Form::Float;
    n.f = std::get<double>(c.v);
  }
  return n;
}

ValueKind kind_of(const Json& v) {
  switch (v.type()) {
    case Json::value_t::boolean: return ValueKind::Bool;
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer:
    case Json::value_t::number_float: return ValueKind::Number;
    case Json::value_t::string: return ValueKind::String;
    case Json::value_t::array: return ValueKind::Array;
    case Json::value_t::object: return ValueKind::Object;
    default: return ValueKind::Null;
  }
}

ValueKind kind_of(const Content& c) {
  switch (c.v.index()) {
    case 1: return ValueKind::Bool;
    case 2:
    case 3:
    case 4: return ValueKind::Number;
    case 5: return ValueKind::String;
    case 6: return ValueKind::Array;
    case 7: return ValueKind::Object;
    default: return ValueKind::Null;
  }
}

}  // namespace

std::string describe_found(const Json& v) {
  switch (v.type()) {
    case Json::value_t::boolean: return describe_bool(v.get<bool>());
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer:
    case Json::value_t::number_float: return describe_number(number_of(v));
    case Json::value_t::string: return describe_string(v.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "null";
  }
}

namespace {

std::string describe_value(const Content& c) {
  switch (kind_of(c)) {
    case ValueKind::Null: return "null";
    case ValueKind::Bool: return describe_bool(std::get<bool>(c.v));
    case ValueKind::Number: return describe_number(number_of(c));
    case ValueKind::String: return describe_string(std::get<std::string>(c.v));
    case ValueKind::Array: return "sequence";
    case ValueKind::Object: return "map";
  }
  return {};
}

Json::object_t& object_of(const void* container) {
  return const_cast<Json*>(static_cast<const Json*>(container))->get_ref<Json::object_t&>();
}
const Json::array_t& array_of(const void* container) {
  return static_cast<const Json*>(container)->get_ref<const Json::array_t&>();
}
const Content::Items& items_of(const void* container) {
  return std::get<Content::Items>(static_cast<const Content*>(container)->v);
}
const Content::Entries& entries_of(const void* container) {
  return std::get<Content::Entries>(static_cast<const Content*>(container)->v);
}

}  // namespace

// ------------------------------------------------------------------------------------------------------------
// Content conversions.

Content content_from_value(const Json& value) {
  Content c;
  switch (value.type()) {
    case Json::value_t::boolean: c.v = value.get<bool>(); break;
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer:
    case Json::value_t::number_float: {
      Number n = number_of(value);
      if (n.form == Number::Form::Unsigned) c.v = n.u;
      else if (n.form == Number::Form::Signed) c.v = n.i;
      else c.v = n.f;
      break;
    }
    case Json::value_t::string: c.v = value.get_ref<const std::string&>(); break;
    case Json::value_t::array: {
      Content::Items items;
      items.reserve(value.size());
      for (const Json& item : value) items.push_back(content_from_value(item));
      c.v = std::move(items);
      break;
    }
    case Json::value_t::object: {
      Content::Entries entries;
      entries.reserve(value.size());
      for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) entries.emplace_back(key, content_from_value(item));
      c.v = std::move(entries);
      break;
    }
    default: break;
  }
  return c;
}

void content_to_value(const Content& c, Json& out) {
  switch (c.v.index()) {
    case 0: out = nullptr; break;
    case 1: out = std::get<bool>(c.v); break;
    case 2: out = std::get<std::uint64_t>(c.v); break;
    case 3: out = std::get<std::int64_t>(c.v); break;
    case 4: out = std::get<double>(c.v); break;
    case 5: out = std::get<std::string>(c.v); break;
    case 6: {
      out = Json::array();
      auto& items = out.get_ref<Json::array_t&>();
      items.reserve(std::get<Content::Items>(c.v).size());
      for (const Content& item : std::get<Content::Items>(c.v)) content_to_value(item, items.emplace_back());
      break;
    }
    case 7: {
      out = Json::object();
      auto& members = out.get_ref<Json::object_t&>();
      for (const auto& [key, item] : std::get<Content::Entries>(c.v)) {
        Json v;
        content_to_value(item, v);
        members.insert_or_assign(key, std::move(v));  // a repeated key keeps the value read last
      }
      break;
    }
  }
}

// ------------------------------------------------------------------------------------------------------------
// Construction.

Decoder::Decoder(Source source, Rules rules) : source_(source), rules_(rules) {}

Decoder::Decoder(const Json& value, Rules rules) : Decoder(Source::Json, rules) {
  next_json_ = const_cast<Json*>(&value);
}

Decoder::Decoder(Json& value, Rules rules, bool consume) : Decoder(Source::Json, rules) {
  next_json_ = &value;
  consume_ = consume;
}

Decoder::Decoder(const Json& body, std::string_view skip_key, bool consume) : Decoder(Source::Json, Rules::Content) {
  next_json_ = const_cast<Json*>(&body);
  consume_ = consume;
  body_ = &body;
  skip_key_ = skip_key;
}

Decoder::Decoder(const Content& body, std::string_view skip_key) : Decoder(Source::Content, Rules::Content) {
  next_content_ = &body;
  body_ = &body;
  skip_key_ = skip_key;
}

Decoder::Decoder(const Content& content) : Decoder(Source::Content, Rules::Content) { next_content_ = &content; }

Decoder::Decoder(std::string_view text) : Decoder(Source::Text, Rules::Text) { reader_.emplace(text); }

Decoder Decoder::nested(Rules rules, bool consume) {
  Decoder inner = source_ == Source::Json ? Decoder(*next_json_, rules, consume) : Decoder(*next_content_);
  inner.depth_base_ = tree_depth();
  return inner;
}

Decoder Decoder::nested_body(std::string_view skip_key) {
  Decoder inner = source_ == Source::Json ? Decoder(*next_json_, skip_key, consume_) : Decoder(*next_content_, skip_key);
  inner.depth_base_ = tree_depth();
  return inner;
}

Decoder Decoder::flattened(const Content& entries) const {
  Decoder inner(entries);
  for (std::size_t k = 0; k < path_.size(); ++k) inner.path_.push(path_[k]);
  return inner;
}

// ------------------------------------------------------------------------------------------------------------
// Nesting of tree inputs.

namespace {

// Whether an array or object of `root` sits more than `levels` containers deep (root itself at level 1). Walks
// with a stack of its own, so a value of any depth is measured without recursion.
bool nests_deeper_than(const Json& root, std::size_t levels) {
  if (!root.is_structured()) return false;
  std::vector<std::pair<const Json*, std::size_t>> todo{{&root, 1}};
  while (!todo.empty()) {
    auto [value, level] = todo.back();
    todo.pop_back();
    if (level > levels) return true;
    for (const Json& child : *value) {
      if (child.is_structured()) todo.emplace_back(&child, level + 1);
    }
  }
  return false;
}

}  // namespace

bool Decoder::open_tree_container() {
  if (tree_depth() >= kMaxDepth) return fail("recursion limit exceeded");
  return true;
}

bool Decoder::json_depth_fits() {
  if (nests_deeper_than(*next_json_, kMaxDepth - tree_depth())) return fail("recursion limit exceeded");
  return true;
}

// ------------------------------------------------------------------------------------------------------------
// Failures and the path.

bool Decoder::fail_raw(std::string message) {
  if (!error_) error_ = DecodeError{std::move(message), path_text()};
  return false;
}

bool Decoder::fail(std::string message) { return fail_raw(with_position(std::move(message))); }

bool Decoder::fail_from(DecodeError inner) {
  if (!error_) error_ = DecodeError{with_position(std::move(inner.message)), std::move(inner.path)};
  return false;
}

std::string Decoder::with_position(std::string message) {
  if (source_ != Source::Text) return message;
  reader_->fail_here(std::move(message));
  return reader_->error().text();
}

bool Decoder::syntax_failure() { return fail_raw(reader_->error().text()); }

bool Decoder::invalid_type(std::string_view expected) {
  std::string found;
  if (!describe_next(found)) return false;
  return fail(fmt::format("invalid type: {}, expected {}", found, expected));
}

bool Decoder::invalid_value(std::string_view found, std::string_view expected) {
  return fail(fmt::format("invalid value: {}, expected {}", found, expected));
}

DecodeError Decoder::take_error() {
  if (!error_) return DecodeError{"decoding failed", path_text()};
  return std::move(*error_);
}

std::string Decoder::take_message() { return take_error().message; }

std::string Decoder::path_text() const {
  if (path_.size() == 0) return ".";
  std::string out;
  for (std::size_t k = 0; k < path_.size(); ++k) {
    const Segment& s = path_[k];
    if (s.is_index) {
      out += fmt::format("[{}]", s.size_or_index);
    } else {
      if (k > 0) out += '.';
      out += cut_chars(std::string_view(s.key, s.size_or_index), kQuotedChars);
    }
  }
  return out;
}

// ------------------------------------------------------------------------------------------------------------
// Values.

bool Decoder::peek(ValueKind& kind) {
  switch (source_) {
    case Source::Json: kind = kind_of(*next_json_); return true;
    case Source::Content: kind = kind_of(*next_content_); return true;
    case Source::Text: break;
  }
  int c = reader_->peek_nonspace();
  switch (c) {
    case -1: return syntax(reader_->fail_here("EOF while parsing a value"));
    case 'n': kind = ValueKind::Null; return true;
    case 't':
    case 'f': kind = ValueKind::Bool; return true;
    case '"': kind = ValueKind::String; return true;
    case '[': kind = ValueKind::Array; return true;
    case '{': kind = ValueKind::Object; return true;
    default:
      if (c == '-' || (c >= '0' && c <= '9')) {
        kind = ValueKind::Number;
        return true;
      }
      return syntax(reader_->fail_at_next("expected value"));
  }
}

bool Decoder::read_null() {
  if (source_ != Source::Text) return true;
  return syntax(reader_->read_literal("null"));
}

bool Decoder::read_bool(bool& out) {
  switch (source_) {
    case Source::Json: out = next_json_->get<bool>(); return true;
    case Source::Content: out = std::get<bool>(next_content_->v); return true;
    case Source::Text: break;
  }
  out = reader_->peek() == 't';
  return syntax(reader_->read_literal(out ? "true" : "false"));
}

bool Decoder::read_number(Number& out) {
  switch (source_) {
    case Source::Json: out = number_of(*next_json_); return true;
    case Source::Content: out = number_of(*next_content_); return true;
    case Source::Text: break;
  }
  return syntax(reader_->read_number(out));
}

bool Decoder::read_string(std::string& out) {
  switch (source_) {
    case Source::Json:
      if (consume_) out = std::move(next_json_->get_ref<std::string&>());
      else out = next_json_->get_ref<const std::string&>();
      return true;
    case Source::Content: out = std::get<std::string>(next_content_->v); return true;
    case Source::Text: break;
  }
  return syntax(reader_->read_string(out));
}

bool Decoder::read_string_view(std::string_view& out, std::string& scratch) {
  switch (source_) {
    case Source::Json: out = next_json_->get_ref<const std::string&>(); return true;
    case Source::Content: out = std::get<std::string>(next_content_->v); return true;
    case Source::Text: break;
  }
  return syntax(reader_->read_string_view(out, scratch));
}

bool Decoder::read_any(Json& out) {
  switch (source_) {
    case Source::Json:
      if (!json_depth_fits()) return false;
      if (consume_) out = std::move(*next_json_);
      else out = *next_json_;
      return true;
    case Source::Content: content_to_value(*next_content_, out); return true;
    case Source::Text: break;
  }
  return syntax(parse_value_into(*reader_, out, text_depth_left()));
}

bool Decoder::read_content(Content& out) {
  switch (source_) {
    case Source::Json:
      if (!json_depth_fits()) return false;
      out = content_from_value(*next_json_);
      return true;
    case Source::Content: out = *next_content_; return true;
    case Source::Text: break;
  }
  return syntax(parse_content(out, text_depth_left()));
}

bool Decoder::skip() {
  if (source_ != Source::Text) return true;
  return syntax(reader_->skip_value(text_depth_left()));
}

bool Decoder::describe_next(std::string& found) {
  switch (source_) {
    case Source::Json: found = describe_found(*next_json_); return true;
    case Source::Content: found = describe_value(*next_content_); return true;
    case Source::Text: break;
  }
  ValueKind kind;
  if (!peek(kind)) return false;
  switch (kind) {
    case ValueKind::Null:
      found = "null";
      return read_null();
    case ValueKind::Bool: {
      bool b = false;
      if (!read_bool(b)) return false;
      found = describe_bool(b);
      return true;
    }
    case ValueKind::Number: {
      Number n;
      if (!read_number(n)) return false;
      found = describe_number(n);
      return true;
    }
    case ValueKind::String: {
      std::string_view s;
      std::string scratch;
      if (!syntax(reader_->read_string_view(s, scratch))) return false;
      found = describe_string(s);
      return true;
    }
    case ValueKind::Array:
      reader_->advance();
      found = "sequence";
      return true;
    case ValueKind::Object:
      reader_->advance();
      found = "map";
      return true;
  }
  return true;
}

// ------------------------------------------------------------------------------------------------------------
// Arrays.

bool Decoder::begin_array(std::size_t& size_hint) {
  switch (source_) {
    case Source::Json: {
      if (!open_tree_container()) return false;
      const bool body = next_json_ == body_;
      size_hint = next_json_->size() - (body ? 1 : 0);
      frames_.push_back(Frame{next_json_, body ? 1u : 0u, {}, body});
      return true;
    }
    case Source::Content: {
      if (!open_tree_container()) return false;
      const bool body = next_content_ == body_;
      size_hint = std::get<Content::Items>(next_content_->v).size() - (body ? 1 : 0);
      frames_.push_back(Frame{next_content_, body ? 1u : 0u, {}, body});
      return true;
    }
    case Source::Text: break;
  }
  size_hint = 0;
  return open_container();
}

bool Decoder::next_element(bool& has) {
  switch (source_) {
    case Source::Json: {
      Frame& f = frames_.back();
      const auto& items = array_of(f.container);
      has = f.index < items.size();
      if (has) next_json_ = const_cast<Json*>(&items[f.index++]);
      return true;
    }
    case Source::Content: {
      Frame& f = frames_.back();
      const auto& items = items_of(f.container);
      has = f.index < items.size();
      if (has) next_content_ = &items[f.index++];
      return true;
    }
    case Source::Text: break;
  }
  return next_in(']', has);
}

bool Decoder::end_array() {
  if (source_ != Source::Text) {
    frames_.pop_back();
    return true;
  }
  return close_container();
}

bool Decoder::end_fixed_array(std::size_t taken) {
  if (source_ == Source::Text) {
    int c = reader_->peek_nonspace();
    if (c == ']') return close_container();
    if (c == -1) return syntax(reader_->fail_here("EOF while parsing a list"));
    if (c != ',') return syntax(reader_->fail_at_next("expected `,` or `]`"));
    reader_->advance();
    if (reader_->peek_nonspace() == ']') return syntax(reader_->fail_at_next("trailing comma"));
    return syntax(reader_->fail_at_next("trailing characters"));
  }
  const Frame& f = frames_.back();
  const std::size_t first = f.body ? 1 : 0;
  const std::size_t size =
      (source_ == Source::Json ? array_of(f.container).size() : items_of(f.container).size()) - first;
  if (f.index - first < size) {
    if (rules_ == Rules::Content) return fail(fmt::format("invalid length {}, expected {}", size, expected_in_sequence(taken)));
    return fail(fmt::format("invalid length {}, expected fewer elements in array", size));
  }
  frames_.pop_back();
  return true;
}

// ------------------------------------------------------------------------------------------------------------
// Objects.

bool Decoder::begin_object() {
  switch (source_) {
    case Source::Json: {
      if (!open_tree_container()) return false;
      const bool body = next_json_ == body_;
      frames_.push_back(Frame{next_json_, 0, next_json_->get_ref<Json::object_t&>().begin(), body});
      return true;
    }
    case Source::Content:
      if (!open_tree_container()) return false;
      frames_.push_back(Frame{next_content_, 0, {}, next_content_ == body_});
      return true;
    case Source::Text: break;
  }
  return open_container();
}

bool Decoder::next_key(std::string_view& key, std::string& scratch, bool& has) {
  switch (source_) {
    case Source::Json: {
      Frame& f = frames_.back();
      auto& members = object_of(f.container);
      if (f.body && f.member != members.end() && f.member->first == skip_key_) ++f.member;
      has = f.member != members.end();
      if (has) {
        key = f.member->first;
        next_json_ = &f.member->second;
        ++f.member;
      }
      return true;
    }
    case Source::Content: {
      Frame& f = frames_.back();
      const auto& entries = entries_of(f.container);
      if (f.body && f.index < entries.size() && entries[f.index].first == skip_key_) ++f.index;
      has = f.index < entries.size();
      if (has) {
        const auto& entry = entries[f.index++];
        key = entry.first;
        next_content_ = &entry.second;
      }
      return true;
    }
    case Source::Text: break;
  }
  if (!next_in('}', has)) return false;
  if (!has) return true;
  return syntax(reader_->read_key_view(key, scratch));
}

bool Decoder::end_object() {
  if (source_ != Source::Text) {
    frames_.pop_back();
    return true;
  }
  return close_container();
}

bool Decoder::read_enum_key(std::string_view& key, std::string& scratch) {
  switch (source_) {
    case Source::Json: {
      auto& members = next_json_->get_ref<Json::object_t&>();
      if (members.size() != 1) return invalid_value("map", "map with a single key");
      if (!open_tree_container()) return false;
      ++enum_objects_;
      key = members.begin()->first;
      next_json_ = &members.begin()->second;
      return true;
    }
    case Source::Content: {
      const auto& entries = std::get<Content::Entries>(next_content_->v);
      if (entries.size() != 1) return invalid_value("map", "map with a single key");
      if (!open_tree_container()) return false;
      ++enum_objects_;
      key = entries.front().first;
      next_content_ = &entries.front().second;
      return true;
    }
    case Source::Text: break;
  }
  if (!open_container()) return false;
  ValueKind kind;
  if (!peek(kind)) return false;
  if (kind != ValueKind::String) return invalid_type("variant identifier");
  if (!syntax(reader_->read_string_view(key, scratch))) return false;
  return syntax(reader_->read_colon());
}

bool Decoder::end_enum_object() {
  if (source_ != Source::Text) {
    --enum_objects_;
    return true;
  }
  int c = reader_->peek_nonspace();
  if (c == '}') return close_container();
  if (c == -1) return syntax(reader_->fail_here("EOF while parsing an object"));
  return fail("expected value");
}

bool Decoder::expected_value_at_next() {
  reader_->peek_nonspace();
  return syntax(reader_->fail_at_next("expected value"));
}

bool Decoder::finish() {
  if (source_ != Source::Text || reader_->peek_nonspace() == -1) return true;
  return syntax(reader_->fail_at_next("trailing characters"));
}

// ------------------------------------------------------------------------------------------------------------
// Text containers.

bool Decoder::open_container() {
  if (depth_ >= kMaxDepth) return syntax(reader_->fail_at_next("recursion limit exceeded"));
  reader_->advance();
  firsts_[depth_++] = true;
  return true;
}

bool Decoder::close_container() {
  reader_->advance();
  --depth_;
  return true;
}

bool Decoder::next_in(char close, bool& has) {
  int c = reader_->peek_nonspace();
  if (c == close) {
    has = false;
    return true;
  }
  if (c == -1)
    return syntax(reader_->fail_here(close == ']' ? "EOF while parsing a list" : "EOF while parsing an object"));
  bool& first = firsts_[depth_ - 1];
  if (!first) {
    if (c != ',') return syntax(reader_->fail_at_next(close == ']' ? "expected `,` or `]`" : "expected `,` or `}`"));
    reader_->advance();
    c = reader_->peek_nonspace();
    if (c == close) return syntax(reader_->fail_at_next("trailing comma"));
    if (c == -1) return syntax(reader_->fail_here("EOF while parsing a value"));
  }
  first = false;
  has = true;
  return true;
}

bool Decoder::parse_content(Content& out, std::size_t depth) {
  TextReader& r = *reader_;
  int c = r.peek_nonspace();
  switch (c) {
    case -1: return r.fail_here("EOF while parsing a value");
    case 'n': out.v = nullptr; return r.read_literal("null");
    case 't': out.v = true; return r.read_literal("true");
    case 'f': out.v = false; return r.read_literal("false");
    case '"': return r.read_string(out.v.emplace<std::string>());
    case '[':
    case '{': {
      if (depth == 0) return r.fail_at_next("recursion limit exceeded");
      const char close = c == '{' ? '}' : ']';
      r.advance();
      bool first = true;
      if (close == ']') {
        auto& items = out.v.emplace<Content::Items>();
        for (;;) {
          bool has = false;
          if (!r.next_element(close, first, has)) return false;
          if (!has) return true;
          if (!parse_content(items.emplace_back(), depth - 1)) return false;
        }
      }
      auto& entries = out.v.emplace<Content::Entries>();
      for (;;) {
        bool has = false;
        if (!r.next_element(close, first, has)) return false;
        if (!has) return true;
        auto& entry = entries.emplace_back();
        if (!r.read_key(entry.first)) return false;
        if (!parse_content(entry.second, depth - 1)) return false;
      }
    }
    default: {
      if (c != '-' && (c < '0' || c > '9')) return r.fail_at_next("expected value");
      Number n;
      if (!r.read_number(n)) return false;
      switch (n.form) {
        case Number::Form::Unsigned: out.v = n.u; break;
        case Number::Form::Signed: out.v = n.i; break;
        case Number::Form::Float: out.v = n.f; break;
      }
      return true;
    }
  }
}

}  // namespace quillet::core::json
