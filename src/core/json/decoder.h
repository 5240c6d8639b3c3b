// The decoder behind the typed codec: one class over three inputs (a JSON value, buffered union content, JSON
// text), with the argument path and the first failure. Internal to the codec and its tests.
//
// What is read and what the rules are differ: a JSON value is read by the rules of a value, or, where it stands
// for buffered content (inside a union, or through decode_content), by the rules of buffered content; a copy
// made from text is always read by the rules of buffered content. A decoder lives on the stack; decoding a
// union's members opens a second one over the same tree (or over a copy, for text) and reports its failure at
// the union's own path.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.h"
#include "core/json/text_reader.h"

namespace quillet::core::json {

// Buffered content: a copy of one JSON value that keeps an object's entries in their order, repeats included.
struct Content {
  using Items = std::vector<Content>;
  using Entries = std::vector<std::pair<std::string, Content>>;
  std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Items, Entries> v;
};

Content content_from_value(const Json& value);
void content_to_value(const Content& content, Json& out);

enum class ValueKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// Which rules a decoder follows; see DecodeMode in codec.h.
enum class Rules : std::uint8_t { Value, Content, Text };

class Decoder {
 public:
  // A JSON value, read by the rules of a value or of buffered content. With `consume`, strings and nested values
  // are moved out of it as they are read.
  Decoder(const Json& value, Rules rules);
  Decoder(Json& value, Rules rules, bool consume);
  // The members of a union held in a tree: the object `body` without its member `skip_key`, or the array `body`
  // without its first element. Read by the rules of buffered content.
  Decoder(const Json& body, std::string_view skip_key, bool consume);
  Decoder(const Content& body, std::string_view skip_key);
  // Buffered content.
  explicit Decoder(const Content& content);
  // JSON text.
  explicit Decoder(std::string_view text);

  Decoder(Decoder&&) = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  Rules rules() const { return rules_; }
  // Whether values are moved out of the input as they are read.
  bool consumes() const { return consume_; }
  // Whether the input is a tree (a JSON value or buffered content) rather than text.
  bool is_tree() const { return source_ != Source::Text; }

  // The kind of the next value (text: fails at the end of input or on a byte that starts no value).
  bool peek(ValueKind& kind);
  bool read_null();
  bool read_bool(bool& out);
  bool read_number(Number& out);
  bool read_string(std::string& out);
  // A string as a view of the input, or of `scratch` when it has to be decoded (text with escapes).
  bool read_string_view(std::string_view& out, std::string& scratch);
  bool read_any(Json& out);
  bool read_content(Content& out);
  bool skip();
  // Reads as much of the next value as it takes to name it in an "invalid type" text ("integer `5`", "map").
  bool describe_next(std::string& found);

  // Arrays: next_element() tells whether another element follows; end_array() after the last one.
  bool begin_array(std::size_t& size_hint);
  bool next_element(bool& has);
  bool end_array();
  // Ends an array read in positional form after `taken` elements; surplus elements fail by the rules in force.
  bool end_fixed_array(std::size_t taken);

  // Objects: next_key() gives each member's name, the member's value is next. The name is a view of the input,
  // or of `scratch` when text escapes it; it stays valid until the next call with the same scratch.
  bool begin_object();
  bool next_key(std::string_view& key, std::string& scratch, bool& has);
  bool end_object();

  // An enumeration written as an object with one member: its name, then the member's value is next.
  bool read_enum_key(std::string_view& key, std::string& scratch);
  bool end_enum_object();
  // Text only: the next byte cannot start what is wanted here ("expected value" at that byte).
  bool expected_value_at_next();
  // After a decoder of text read its value: only white space may follow ("trailing characters").
  bool finish();

  // Tree inputs: a decoder over the next value by `rules`, or over the members of the union object or array that
  // is next, without its tag, by the rules of buffered content. The next value stays next in this decoder. A
  // nested decoder moves values out only with `consume`, when it is the only one to read them.
  Decoder nested(Rules rules, bool consume);
  Decoder nested_body(std::string_view skip_key);
  // A decoder over `entries`, members of the object this decoder is reading that a flattened record takes: read
  // by the rules of buffered content and from this decoder's path, so a failure among them names the member's
  // key as the record's own members do. `entries` and this decoder's path outlive it.
  Decoder flattened(const Content& entries) const;
  // Tree inputs: the next value, when it is a JSON value.
  const Json* next_json() const { return source_ == Source::Json ? next_json_ : nullptr; }

  // Failures. fail() records the message (text: with the position reached) and the current path; only the first
  // failure is kept.
  bool fail(std::string message);
  bool invalid_type(std::string_view expected);
  bool invalid_value(std::string_view found, std::string_view expected);
  bool has_error() const { return error_.has_value(); }
  // Records the failure of a decoder made by flattened(): its message (text: with the position reached here) at
  // its path.
  bool fail_from(DecodeError inner);
  DecodeError take_error();
  // The message of the failure, for a decoder whose failure is reported by another one.
  std::string take_message();

  // Argument path: a segment names a key (a field's key, a map key, a variant name) or an array index. A key is
  // kept as a view, valid until the segment is popped; the text is built only when a failure is recorded.
  void push_key(std::string_view key) { path_.push(Segment{key.data(), key.size(), false}); }
  void push_index(std::size_t index) { path_.push(Segment{nullptr, index, true}); }
  void pop() { path_.pop(); }
  std::string path_text() const;

 private:
  enum class Source : std::uint8_t { Json, Content, Text };

  struct Segment {
    const char* key;
    std::size_t size_or_index;
    bool is_index;
  };
  // A stack that keeps its first segments inline, so a decode allocates nothing for its path.
  class Path {
   public:
    void push(Segment s) {
      if (size_ < inline_.size()) inline_[size_++] = s;
      else push_more(s);
    }
    void pop() {
      if (--size_ >= inline_.size()) more_.pop_back();
    }
    [[gnu::noinline]] void push_more(Segment s) {
      more_.push_back(s);
      ++size_;
    }
    std::size_t size() const { return size_; }
    const Segment& operator[](std::size_t k) const { return k < inline_.size() ? inline_[k] : more_[k - inline_.size()]; }

   private:
    std::array<Segment, 24> inline_;
    std::vector<Segment> more_;
    std::size_t size_ = 0;
  };

  // One open array or object of a tree. In a union's body the tag is left out: the member named skip_key_, or
  // the first element.
  struct Frame {
    const void* container;
    std::size_t index;                // next element, or next entry of a Content map
    Json::object_t::iterator member;  // next member of a Json object
    bool body;
  };

  Decoder(Source source, Rules rules);

  // Turns a failure of the text reader into the decoder's.
  bool syntax(bool ok) { return ok || syntax_failure(); }
  bool syntax_failure();
  bool fail_raw(std::string message);
  std::string with_position(std::string message);
  bool open_container();
  bool close_container();
  bool next_in(char close, bool& has);
  bool parse_content(Content& out, std::size_t depth);
  std::size_t text_depth_left() const { return kMaxDepth - depth_; }
  // Tree inputs: how many arrays and objects are open around the next value, counted from the input's root (a
  // nested decoder starts at its parent's count). Opening one more than kMaxDepth fails, as in text.
  std::size_t tree_depth() const { return depth_base_ + frames_.size() + enum_objects_; }
  bool open_tree_container();
  // Fails unless the next JSON value nests at most as deep as the levels left below the open containers.
  bool json_depth_fits();

  Source source_;
  Rules rules_;
  bool consume_ = false;

  // Tree inputs: the next value and the open containers. A union body's root container leaves out its tag.
  Json* next_json_ = nullptr;
  const Content* next_content_ = nullptr;
  std::vector<Frame> frames_;
  std::size_t depth_base_ = 0;
  // Enumeration objects of a tree whose single member is being read.
  std::size_t enum_objects_ = 0;
  const void* body_ = nullptr;
  std::string_view skip_key_;

  // Text input, and one flag per open array or object: whether its first element is still to come.
  std::optional<TextReader> reader_;
  std::array<bool, kMaxDepth + 1> firsts_{};
  std::size_t depth_ = 0;

  Path path_;
  std::optional<DecodeError> error_;
};

// How a value is named in "invalid type" and "invalid value" texts. A text is cut to its first 256 characters
// before it is quoted, so no message grows with the input.
std::string describe_number(const Number& n);
std::string describe_string(std::string_view text);
// A text in double quotes, escaped as debug output shows it: `"` and `\` with a backslash, tab, carriage
// return, line feed and NUL as \t \r \n \0, other characters that do not print as \u{hex}.
std::string debug_quoted(std::string_view text);

}  // namespace quillet::core::json
