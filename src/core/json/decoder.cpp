#include "core/json/decoder.h"

#include <fmt/format.h>

#include "core/json/write.h"

namespace quillet::core::json {

// ------------------------------------------------------------------------------------------------------------
// Descriptions and the failure record.

std::string describe_number(const Number& n) {
  switch (n.form) {
    case Number::Form::Unsigned: return fmt::format("integer `{}`", n.u);
    case Number::Form::Signed: return fmt::format("integer `{}`", n.i);
    case Number::Form::Float: return fmt::format("floating point `{}`", format_float(n.f));
  }
  return {};
}

std::string describe_string(std::string_view text) { return "string " + debug_quoted(text); }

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

bool Decoder::fail_raw(std::string message) {
  if (!error_) error_ = DecodeError{std::move(message), path_text()};
  return false;
}

bool Decoder::fail(std::string message) { return fail_raw(with_position(std::move(message))); }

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

std::string Decoder::path_text() const {
  if (path_.empty()) return ".";
  std::string out;
  for (std::size_t k = 0; k < path_.size(); ++k) {
    const Segment& s = path_[k];
    if (s.is_index) {
      out += fmt::format("[{}]", s.index);
    } else {
      if (k > 0) out += '.';
      out += s.key;
    }
  }
  return out;
}

// ------------------------------------------------------------------------------------------------------------
// Content conversions.

Content content_from_value(const Json& value) {
  Content c;
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: c.kind = Content::Kind::Null; break;
    case Json::value_t::boolean:
      c.kind = Content::Kind::Bool;
      c.b = value.get<bool>();
      break;
    case Json::value_t::number_unsigned:
      c.kind = Content::Kind::Unsigned;
      c.u = value.get<std::uint64_t>();
      break;
    case Json::value_t::number_integer: {
      std::int64_t i = value.get<std::int64_t>();
      if (i >= 0) {
        c.kind = Content::Kind::Unsigned;
        c.u = static_cast<std::uint64_t>(i);
      } else {
        c.kind = Content::Kind::Signed;
        c.i = i;
      }
      break;
    }
    case Json::value_t::number_float:
      c.kind = Content::Kind::Float;
      c.f = value.get<double>();
      break;
    case Json::value_t::string:
      c.kind = Content::Kind::String;
      c.s = value.get_ref<const std::string&>();
      break;
    case Json::value_t::array:
      c.kind = Content::Kind::Seq;
      c.seq.reserve(value.size());
      for (const Json& item : value) c.seq.push_back(content_from_value(item));
      break;
    case Json::value_t::object:
      c.kind = Content::Kind::Map;
      c.map.reserve(value.size());
      for (const auto& [key, item] : value.items()) c.map.emplace_back(key, content_from_value(item));
      break;
    case Json::value_t::binary: c.kind = Content::Kind::Null; break;
  }
  return c;
}

void content_to_value(const Content& c, Json& out) {
  switch (c.kind) {
    case Content::Kind::Null: out = nullptr; break;
    case Content::Kind::Bool: out = c.b; break;
    case Content::Kind::Unsigned: out = c.u; break;
    case Content::Kind::Signed: out = c.i; break;
    case Content::Kind::Float: out = c.f; break;
    case Content::Kind::String: out = c.s; break;
    case Content::Kind::Seq: {
      out = Json::array();
      auto& items = out.get_ref<Json::array_t&>();
      items.reserve(c.seq.size());
      for (const Content& item : c.seq) content_to_value(item, items.emplace_back());
      break;
    }
    case Content::Kind::Map: {
      out = Json::object();
      auto& members = out.get_ref<Json::object_t&>();
      for (const auto& [key, item] : c.map) {
        Json v;
        content_to_value(item, v);
        members.insert_or_assign(key, std::move(v));  // a repeated key keeps the value read last
      }
      break;
    }
  }
}

namespace {

const char* describe_bool(bool b) { return b ? "boolean `true`" : "boolean `false`"; }

std::string expected_in_sequence(std::size_t n) {
  return n == 1 ? "1 element in sequence" : fmt::format("{} elements in sequence", n);
}

// ------------------------------------------------------------------------------------------------------------
// From a JSON value.

class ValueDecoder final : public Decoder {
 public:
  explicit ValueDecoder(const Json& value) : Decoder(Mode::Value), next_(&value) {}

  bool peek(ValueKind& kind) override {
    switch (next_->type()) {
      case Json::value_t::boolean: kind = ValueKind::Bool; break;
      case Json::value_t::number_unsigned:
      case Json::value_t::number_integer:
      case Json::value_t::number_float: kind = ValueKind::Number; break;
      case Json::value_t::string: kind = ValueKind::String; break;
      case Json::value_t::array: kind = ValueKind::Array; break;
      case Json::value_t::object: kind = ValueKind::Object; break;
      default: kind = ValueKind::Null; break;
    }
    return true;
  }
  bool read_null() override { return true; }
  bool read_bool(bool& out) override {
    out = next_->get<bool>();
    return true;
  }
  bool read_number(Number& out) override {
    out = number_of(*next_);
    return true;
  }
  bool read_string(std::string& out) override {
    out = next_->get_ref<const std::string&>();
    return true;
  }
  bool read_any(Json& out) override {
    out = *next_;
    return true;
  }
  bool read_content(Content& out) override {
    out = content_from_value(*next_);
    return true;
  }
  bool skip() override { return true; }
  bool describe_next(std::string& found) override {
    found = describe_value(*next_);
    return true;
  }

  bool begin_array(std::size_t& size_hint) override {
    size_hint = next_->size();
    stack_.push_back(Frame{next_, 0, {}});
    return true;
  }
  bool next_element(bool& has) override {
    Frame& f = stack_.back();
    const auto& items = f.container->get_ref<const Json::array_t&>();
    has = f.index < items.size();
    if (has) next_ = &items[f.index++];
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool end_fixed_array(std::size_t) override {
    const Frame& f = stack_.back();
    std::size_t size = f.container->size();
    if (f.index < size) return fail(fmt::format("invalid length {}, expected fewer elements in array", size));
    stack_.pop_back();
    return true;
  }

  bool begin_object() override {
    stack_.push_back(Frame{next_, 0, next_->get_ref<const Json::object_t&>().begin()});
    return true;
  }
  bool next_key(std::string& key, bool& has) override {
    Frame& f = stack_.back();
    has = f.member != f.container->get_ref<const Json::object_t&>().end();
    if (has) {
      key = f.member->first;
      next_ = &f.member->second;
      ++f.member;
    }
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }

  bool read_enum_key(std::string& key) override {
    const auto& members = next_->get_ref<const Json::object_t&>();
    if (members.size() != 1) return invalid_value("map", "map with a single key");
    key = members.begin()->first;
    next_ = &members.begin()->second;
    return true;
  }
  bool end_enum_object() override { return true; }

  static Number number_of(const Json& v) {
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

  static std::string describe_value(const Json& v) {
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

 private:
  struct Frame {
    const Json* container;
    std::size_t index;
    Json::object_t::const_iterator member;
  };

  const Json* next_;
  std::vector<Frame> stack_;
};

// ------------------------------------------------------------------------------------------------------------
// From buffered content.

class ContentDecoder final : public Decoder {
 public:
  explicit ContentDecoder(const Content& content) : Decoder(Mode::Content), next_(&content) {}

  bool peek(ValueKind& kind) override {
    switch (next_->kind) {
      case Content::Kind::Null: kind = ValueKind::Null; break;
      case Content::Kind::Bool: kind = ValueKind::Bool; break;
      case Content::Kind::Unsigned:
      case Content::Kind::Signed:
      case Content::Kind::Float: kind = ValueKind::Number; break;
      case Content::Kind::String: kind = ValueKind::String; break;
      case Content::Kind::Seq: kind = ValueKind::Array; break;
      case Content::Kind::Map: kind = ValueKind::Object; break;
    }
    return true;
  }
  bool read_null() override { return true; }
  bool read_bool(bool& out) override {
    out = next_->b;
    return true;
  }
  bool read_number(Number& out) override {
    out = number_of(*next_);
    return true;
  }
  bool read_string(std::string& out) override {
    out = next_->s;
    return true;
  }
  bool read_any(Json& out) override {
    content_to_value(*next_, out);
    return true;
  }
  bool read_content(Content& out) override {
    out = *next_;
    return true;
  }
  bool skip() override { return true; }
  bool describe_next(std::string& found) override {
    switch (next_->kind) {
      case Content::Kind::Null: found = "null"; break;
      case Content::Kind::Bool: found = describe_bool(next_->b); break;
      case Content::Kind::Unsigned:
      case Content::Kind::Signed:
      case Content::Kind::Float: found = describe_number(number_of(*next_)); break;
      case Content::Kind::String: found = describe_string(next_->s); break;
      case Content::Kind::Seq: found = "sequence"; break;
      case Content::Kind::Map: found = "map"; break;
    }
    return true;
  }

  bool begin_array(std::size_t& size_hint) override {
    size_hint = next_->seq.size();
    stack_.push_back(Frame{next_, 0});
    return true;
  }
  bool next_element(bool& has) override {
    Frame& f = stack_.back();
    has = f.index < f.container->seq.size();
    if (has) next_ = &f.container->seq[f.index++];
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool end_fixed_array(std::size_t taken) override {
    const Frame& f = stack_.back();
    std::size_t size = f.container->seq.size();
    if (f.index < size) return fail(fmt::format("invalid length {}, expected {}", size, expected_in_sequence(taken)));
    stack_.pop_back();
    return true;
  }

  bool begin_object() override {
    stack_.push_back(Frame{next_, 0});
    return true;
  }
  bool next_key(std::string& key, bool& has) override {
    Frame& f = stack_.back();
    has = f.index < f.container->map.size();
    if (has) {
      const auto& entry = f.container->map[f.index++];
      key = entry.first;
      next_ = &entry.second;
    }
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }

  bool read_enum_key(std::string& key) override {
    const auto& entries = next_->map;
    if (entries.size() != 1) return invalid_value("map", "map with a single key");
    key = entries.front().first;
    next_ = &entries.front().second;
    return true;
  }
  bool end_enum_object() override { return true; }

 private:
  struct Frame {
    const Content* container;
    std::size_t index;
  };

  static Number number_of(const Content& c) {
    Number n;
    switch (c.kind) {
      case Content::Kind::Unsigned:
        n.form = Number::Form::Unsigned;
        n.u = c.u;
        break;
      case Content::Kind::Signed:
        n.form = Number::Form::Signed;
        n.i = c.i;
        break;
      default:
        n.form = Number::Form::Float;
        n.f = c.f;
        break;
    }
    return n;
  }

  const Content* next_;
  std::vector<Frame> stack_;
};

// ------------------------------------------------------------------------------------------------------------
// From JSON text.

class TextDecoder final : public Decoder {
 public:
  explicit TextDecoder(std::string_view text) : Decoder(Mode::Text), reader_(text) {}

  bool peek(ValueKind& kind) override {
    int c = reader_.peek_nonspace();
    switch (c) {
      case -1: return syntax(reader_.fail_here("EOF while parsing a value"));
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
        return syntax(reader_.fail_at_next("expected value"));
    }
  }
  bool read_null() override { return syntax(reader_.read_literal("null")); }
  bool read_bool(bool& out) override {
    out = reader_.peek() == 't';
    return syntax(reader_.read_literal(out ? "true" : "false"));
  }
  bool read_number(Number& out) override { return syntax(reader_.read_number(out)); }
  bool read_string(std::string& out) override { return syntax(reader_.read_string(out)); }
  bool read_any(Json& out) override { return syntax(parse_value_into(reader_, out, depth_left())); }
  bool read_content(Content& out) override { return syntax(parse_content(out, depth_left())); }
  bool skip() override { return syntax(reader_.skip_value(depth_left())); }
  bool describe_next(std::string& found) override {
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
        std::string s;
        if (!read_string(s)) return false;
        found = describe_string(s);
        return true;
      }
      case ValueKind::Array:
        reader_.advance();
        found = "sequence";
        return true;
      case ValueKind::Object:
        reader_.advance();
        found = "map";
        return true;
    }
    return true;
  }

  bool begin_array(std::size_t& size_hint) override {
    size_hint = 0;
    return open_container();
  }
  bool next_element(bool& has) override { return next_in(']', has); }
  bool end_array() override { return close_container(); }
  bool end_fixed_array(std::size_t) override {
    int c = reader_.peek_nonspace();
    if (c == ']') return close_container();
    if (c == -1) return syntax(reader_.fail_here("EOF while parsing a list"));
    if (c != ',') return syntax(reader_.fail_at_next("expected `,` or `]`"));
    reader_.advance();
    if (reader_.peek_nonspace() == ']') return syntax(reader_.fail_at_next("trailing comma"));
    return syntax(reader_.fail_at_next("trailing characters"));
  }

  bool begin_object() override { return open_container(); }
  bool next_key(std::string& key, bool& has) override {
    if (!next_in('}', has)) return false;
    if (!has) return true;
    return syntax(reader_.read_key(key));
  }
  bool end_object() override { return close_container(); }

  bool read_enum_key(std::string& key) override {
    if (!open_container()) return false;
    ValueKind kind;
    if (!peek(kind)) {
      return false;
    }
    if (kind != ValueKind::String) return invalid_type("variant identifier");
    if (!syntax(reader_.read_string(key))) return false;
    return syntax(reader_.read_colon());
  }
  bool end_enum_object() override {
    int c = reader_.peek_nonspace();
    if (c == '}') return close_container();
    if (c == -1) return syntax(reader_.fail_here("EOF while parsing an object"));
    return fail("expected value");
  }

  bool expected_value_at_next() override {
    reader_.peek_nonspace();
    return syntax(reader_.fail_at_next("expected value"));
  }

  // Whitespace only after the value.
  bool finish() {
    if (reader_.peek_nonspace() == -1) return true;
    return syntax(reader_.fail_at_next("trailing characters"));
  }

 protected:
  std::string with_position(std::string message) override {
    reader_.fail_here(std::move(message));
    return reader_.error().text();
  }

 private:
  std::size_t depth_left() const { return kMaxDepth - firsts_.size(); }

  bool open_container() {
    if (firsts_.size() >= kMaxDepth) return syntax(reader_.fail_at_next("recursion limit exceeded"));
    reader_.advance();
    firsts_.push_back(true);
    return true;
  }
  bool close_container() {
    reader_.advance();
    firsts_.pop_back();
    return true;
  }
  bool next_in(char close, bool& has) {
    int c = reader_.peek_nonspace();
    if (c == close) {
      has = false;
      return true;
    }
    if (c == -1) return syntax(reader_.fail_here(close == ']' ? "EOF while parsing a list" : "EOF while parsing an object"));
    if (!firsts_.back()) {
      if (c != ',') return syntax(reader_.fail_at_next(close == ']' ? "expected `,` or `]`" : "expected `,` or `}`"));
      reader_.advance();
      c = reader_.peek_nonspace();
      if (c == close) return syntax(reader_.fail_at_next("trailing comma"));
      if (c == -1) return syntax(reader_.fail_here("EOF while parsing a value"));
    }
    firsts_.back() = false;
    has = true;
    return true;
  }

  // Converts a syntax failure of the reader into the decoder's failure.
  bool syntax(bool ok) {
    if (ok) return true;
    return fail_raw(reader_.error().text());
  }

  bool parse_content(Content& out, std::size_t depth) {
    int c = reader_.peek_nonspace();
    switch (c) {
      case -1: return reader_.fail_here("EOF while parsing a value");
      case 'n': out.kind = Content::Kind::Null; return reader_.read_literal("null");
      case 't': out.kind = Content::Kind::Bool; out.b = true; return reader_.read_literal("true");
      case 'f': out.kind = Content::Kind::Bool; out.b = false; return reader_.read_literal("false");
      case '"': out.kind = Content::Kind::String; return reader_.read_string(out.s);
      case '[':
      case '{': {
        if (depth == 0) return reader_.fail_at_next("recursion limit exceeded");
        const char close = c == '{' ? '}' : ']';
        out.kind = c == '{' ? Content::Kind::Map : Content::Kind::Seq;
        reader_.advance();
        bool first = true;
        for (;;) {
          bool has = false;
          if (!reader_.next_element(close, first, has)) return false;
          if (!has) return true;
          if (close == '}') {
            auto& entry = out.map.emplace_back();
            if (!reader_.read_key(entry.first)) return false;
            if (!parse_content(entry.second, depth - 1)) return false;
          } else {
            if (!parse_content(out.seq.emplace_back(), depth - 1)) return false;
          }
        }
      }
      default: {
        if (c != '-' && (c < '0' || c > '9')) return reader_.fail_at_next("expected value");
        Number n;
        if (!reader_.read_number(n)) return false;
        switch (n.form) {
          case Number::Form::Unsigned: out.kind = Content::Kind::Unsigned; out.u = n.u; break;
          case Number::Form::Signed: out.kind = Content::Kind::Signed; out.i = n.i; break;
          case Number::Form::Float: out.kind = Content::Kind::Float; out.f = n.f; break;
        }
        return true;
      }
    }
  }

  TextReader reader_;
  // One flag per open array or object: whether its first element is still to come.
  std::vector<bool> firsts_;
};

}  // namespace

std::unique_ptr<Decoder> make_value_decoder(const Json& value) { return std::make_unique<ValueDecoder>(value); }
std::unique_ptr<Decoder> make_content_decoder(const Content& content) {
  return std::make_unique<ContentDecoder>(content);
}
std::unique_ptr<Decoder> make_text_decoder(std::string_view text) { return std::make_unique<TextDecoder>(text); }

bool finish_text(Decoder& d) { return static_cast<TextDecoder&>(d).finish(); }

}  // namespace quillet::core::json
