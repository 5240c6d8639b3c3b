#include "core/json/parse.h"

#include <nlohmann/json.hpp>

#include "core/json/text_reader.h"

namespace quillet::core::json {

namespace {

bool parse_container(TextReader& reader, Json& out, char close, std::size_t depth_left) {
  if (depth_left == 0) return reader.fail_at_next("recursion limit exceeded");
  reader.advance();
  bool first = true;
  if (close == ']') {
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    for (;;) {
      bool has = false;
      if (!reader.next_element(']', first, has)) return false;
      if (!has) return true;
      if (!parse_value_into(reader, items.emplace_back(), depth_left - 1)) return false;
    }
  }
  out = Json::object();
  auto& members = out.get_ref<Json::object_t&>();
  std::string key;
  for (;;) {
    bool has = false;
    if (!reader.next_element('}', first, has)) return false;
    if (!has) return true;
    if (!reader.read_key(key)) return false;
    Json value;
    if (!parse_value_into(reader, value, depth_left - 1)) return false;
    // A repeated key keeps the value read last.
    members.insert_or_assign(std::move(key), std::move(value));
  }
}

}  // namespace

bool parse_value_into(TextReader& reader, Json& out, std::size_t depth_left) {
  int c = reader.peek_nonspace();
  switch (c) {
    case -1: return reader.fail_here("EOF while parsing a value");
    case 'n':
      out = nullptr;
      return reader.read_literal("null");
    case 't':
      out = true;
      return reader.read_literal("true");
    case 'f':
      out = false;
      return reader.read_literal("false");
    case '"': {
      std::string text;
      if (!reader.read_string(text)) return false;
      out = std::move(text);
      return true;
    }
    case '[': return parse_container(reader, out, ']', depth_left);
    case '{': return parse_container(reader, out, '}', depth_left);
    default: {
      if (c != '-' && (c < '0' || c > '9')) return reader.fail_at_next("expected value");
      Number n;
      if (!reader.read_number(n)) return false;
      switch (n.form) {
        case Number::Form::Unsigned: out = n.u; break;
        case Number::Form::Signed: out = n.i; break;
        case Number::Form::Float: out = n.f; break;
      }
      return true;
    }
  }
}

std::expected<Json, ParseError> parse(std::string_view text) {
  TextReader reader(text);
  Json value;
  if (!parse_value_into(reader, value, kMaxDepth)) return std::unexpected(reader.take_error());
  if (reader.peek_nonspace() != -1) {
    reader.fail_at_next("trailing characters");
    return std::unexpected(reader.take_error());
  }
  return value;
}

}  // namespace quillet::core::json
