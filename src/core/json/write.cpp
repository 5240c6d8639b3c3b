#include "core/json/write.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillet::core::json {
namespace {

// ---- Strings -------------------------------------------------------------------------------------------------

// For each byte: 0 when written raw, 'u' for the \u00XX form, otherwise the letter after the backslash.
constexpr std::array<char, 256> kEscape = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

constexpr char kHex[] = "0123456789abcdef";

// ---- Numbers -------------------------------------------------------------------------------------------------

// Room for any number this file writes: "-", 17 digits, point and "e-324" fit in 24 bytes.
constexpr std::size_t kNumberRoom = 32;

// Where a float is written plainly and how its exponent is marked. The position of the decimal point relative
// to the first digit is `point` (1.5 has point 1, 0.015 has point -1); plain when lowest < point <= highest.
struct FloatLayout {
  int lowest;
  int highest;
  bool exponent_plus;
};

constexpr FloatLayout kGeneric64{-5, 16, false};
constexpr FloatLayout kDocument64{-5, 16, true};
constexpr FloatLayout kGeneric32{-6, 13, false};

// Lays out the shortest scientific text std::to_chars gave ("d.ddde±x") as described by `layout`.
std::size_t lay_out_float(char* out, const char* sci, const char* sci_end, bool negative, const FloatLayout& layout) {
  char digits[20];
  int n = 0;
  const char* p = sci;
  for (; p != sci_end && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int exponent = 0;  // power of ten of the first digit
  if (p != sci_end) {
    ++p;  // 'e'
    bool exponent_negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::from_chars(p, sci_end, exponent);
    if (exponent_negative) exponent = -exponent;
  }
  const int point = exponent + 1;

  char* o = out;
  if (negative) *o++ = '-';
  if (point > layout.lowest && point <= layout.highest) {
    if (point >= n) {  // integral: digits, zeros up to the point, ".0"
      std::memcpy(o, digits, n);
      o += n;
      std::memset(o, '0', point - n);
      o += point - n;
      *o++ = '.';
      *o++ = '0';
    } else if (point > 0) {  // the point falls inside the digits
      std::memcpy(o, digits, point);
      o += point;
      *o++ = '.';
      std::memcpy(o, digits + point, n - point);
      o += n - point;
    } else {  // below one: "0.", zeros, digits
      *o++ = '0';
      *o++ = '.';
      std::memset(o, '0', -point);
      o += -point;
      std::memcpy(o, digits, n);
      o += n;
    }
  } else {
    *o++ = digits[0];
    if (n > 1) {
      *o++ = '.';
      std::memcpy(o, digits + 1, n - 1);
      o += n - 1;
    }
    *o++ = 'e';
    if (exponent < 0) {
      *o++ = '-';
      exponent = -exponent;
    } else if (layout.exponent_plus) {
      *o++ = '+';
    }
    o = std::to_chars(o, out + kNumberRoom, exponent).ptr;
  }
  return static_cast<std::size_t>(o - out);
}

template <typename Float>
std::size_t format_to(char* out, Float value, const FloatLayout& layout) {
  if (!std::isfinite(value)) {
    std::memcpy(out, "null", 4);
    return 4;
  }
  const bool negative = std::signbit(value);
  if (value == 0) {
    char* o = out;
    if (negative) *o++ = '-';
    std::memcpy(o, "0.0", 3);
    return static_cast<std::size_t>(o + 3 - out);
  }
  char sci[kNumberRoom];
  // Without a precision, to_chars gives the shortest digits that read back to the same value.
  auto result = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
  return lay_out_float(out, sci, result.ptr, negative, layout);
}

const FloatLayout& layout_of(FloatStyle style) {
  return style == FloatStyle::Document ? kDocument64 : kGeneric64;
}

// Writes a scalar (anything but a non-empty container) into `out`, which has kNumberRoom bytes, when it is not
// a string; returns its length. Binary values never come from JSON text; they are written as null.
std::size_t format_scalar(char* out, const Json& value, FloatStyle style) {
  switch (value.type()) {
    case Json::value_t::boolean:
      if (value.get_ref<const Json::boolean_t&>()) {
        std::memcpy(out, "true", 4);
        return 4;
      }
      std::memcpy(out, "false", 5);
      return 5;
    case Json::value_t::number_integer:
      return std::to_chars(out, out + kNumberRoom, value.get_ref<const Json::number_integer_t&>()).ptr - out;
    case Json::value_t::number_unsigned:
      return std::to_chars(out, out + kNumberRoom, value.get_ref<const Json::number_unsigned_t&>()).ptr - out;
    case Json::value_t::number_float:
      return format_to(out, value.get_ref<const Json::number_float_t&>(), layout_of(style));
    case Json::value_t::object:
      std::memcpy(out, "{}", 2);
      return 2;
    case Json::value_t::array:
      std::memcpy(out, "[]", 2);
      return 2;
    default:
      std::memcpy(out, "null", 4);
      return 4;
  }
}

// ---- Walking a value without recursion -----------------------------------------------------------------------

// One open non-empty container during a walk.
struct Frame {
  const Json* node;
  Json::object_t::const_iterator member;  // next member of an object
  std::size_t element;                    // next element of an array
};

// A stack of frames that lives on the call stack up to a usual depth and moves to the heap beyond it.
class FrameStack {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  Frame& back() { return size_ <= kInline ? inline_[size_ - 1] : heap_[size_ - 1 - kInline]; }
  void push(const Frame& frame) {
    if (size_ < kInline) {
      inline_[size_] = frame;
    } else {
      heap_.push_back(frame);
    }
    ++size_;
  }
  void pop() {
    if (size_ > kInline) heap_.pop_back();
    --size_;
  }

 private:
  static constexpr std::size_t kInline = 32;
  std::array<Frame, kInline> inline_;
  std::vector<Frame> heap_;
  std::size_t size_ = 0;
};

bool is_open_container(const Json& value) {
  return (value.is_object() || value.is_array()) && !value.empty();
}

// Visits `root` in writing order. The sink receives:
//   scalar(value)                  a value that is not a non-empty container (empty ones included)
//   open(is_object)                the start of a non-empty container
//   member(name, first, depth)     before each member value; depth is the member's own (the root is at 0)
//   element(first, depth)          before each array element
//   close(is_object, depth)        the end of a non-empty container at `depth`
template <typename Sink>
void walk(const Json& root, Sink& sink) {
  FrameStack stack;
  const Json* next = &root;
  for (;;) {
    if (is_open_container(*next)) {
      sink.open(next->is_object());
      Frame frame{next, {}, 0};
      if (next->is_object()) frame.member = next->get_ref<const Json::object_t&>().begin();
      stack.push(frame);
    } else {
      sink.scalar(*next);
    }
    next = nullptr;
    while (next == nullptr && !stack.empty()) {
      Frame& top = stack.back();
      const std::size_t depth = stack.size();
      if (top.node->is_object()) {
        const auto& members = top.node->get_ref<const Json::object_t&>();
        if (top.member != members.end()) {
          sink.member(top.member->first, top.member == members.begin(), depth);
          next = &top.member->second;
          ++top.member;
          continue;
        }
      } else {
        const auto& elements = top.node->get_ref<const Json::array_t&>();
        if (top.element != elements.size()) {
          sink.element(top.element == 0, depth);
          next = &elements[top.element];
          ++top.element;
          continue;
        }
      }
      sink.close(top.node->is_object(), depth - 1);
      stack.pop();
    }
    if (next == nullptr) return;
  }
}

void append_scalar(std::string& out, const Json& value, FloatStyle style) {
  if (value.is_string()) {
    append_escaped(out, value.get_ref<const Json::string_t&>());
  } else {
    char buffer[kNumberRoom];
    out.append(buffer, format_scalar(buffer, value, style));
  }
}

struct CompactSink {
  std::string& out;
  FloatStyle style;

  void scalar(const Json& value) { append_scalar(out, value, style); }
  void open(bool is_object) { out.push_back(is_object ? '{' : '['); }
  void member(std::string_view name, bool first, std::size_t) {
    if (!first) out.push_back(',');
    append_escaped(out, name);
    out.push_back(':');
  }
  void element(bool first, std::size_t) {
    if (!first) out.push_back(',');
  }
  void close(bool is_object, std::size_t) { out.push_back(is_object ? '}' : ']'); }
};

struct LengthSink {
  FloatStyle style;
  std::size_t total = 0;

  void scalar(const Json& value) {
    if (value.is_string()) {
      total += escaped_size(value.get_ref<const Json::string_t&>());
    } else {
      char buffer[kNumberRoom];
      total += format_scalar(buffer, value, style);
    }
  }
  void open(bool) { ++total; }
  void member(std::string_view name, bool first, std::size_t) { total += escaped_size(name) + (first ? 1 : 2); }
  void element(bool first, std::size_t) { total += first ? 0 : 1; }
  void close(bool, std::size_t) { ++total; }
};

struct DocumentSink {
  std::string& out;

  void new_line(std::size_t depth) {
    out.push_back('\n');
    out.append(2 * depth, ' ');
  }
  void scalar(const Json& value) { append_scalar(out, value, FloatStyle::Document); }
  void open(bool is_object) { out.push_back(is_object ? '{' : '['); }
  void member(std::string_view name, bool first, std::size_t depth) {
    if (!first) out.push_back(',');
    new_line(depth);
    append_escaped(out, name);
    out.append(": ", 2);
  }
  void element(bool first, std::size_t depth) {
    if (!first) out.push_back(',');
    new_line(depth);
  }
  void close(bool is_object, std::size_t depth) {
    new_line(depth);
    out.push_back(is_object ? '}' : ']');
  }
};

// ---- Equality ------------------------------------------------------------------------------------------------

bool is_integer(const Json& v) { return v.is_number_integer(); }  // signed or unsigned storage

// Integers by mathematical value, whichever storage each side uses.
bool integers_equal(const Json& a, const Json& b) {
  using Signed = Json::number_integer_t;
  using Unsigned = Json::number_unsigned_t;
  const bool a_signed = a.type() == Json::value_t::number_integer;
  const bool b_signed = b.type() == Json::value_t::number_integer;
  if (a_signed && b_signed) return a.get_ref<const Signed&>() == b.get_ref<const Signed&>();
  if (!a_signed && !b_signed) return a.get_ref<const Unsigned&>() == b.get_ref<const Unsigned&>();
  const Signed s = (a_signed ? a : b).get_ref<const Signed&>();
  const Unsigned u = (a_signed ? b : a).get_ref<const Unsigned&>();
  return s >= 0 && static_cast<Unsigned>(s) == u;
}

// Compares two values that are not both containers of the same kind.
bool scalars_equal(const Json& a, const Json& b) {
  if (is_integer(a) || is_integer(b)) return is_integer(a) && is_integer(b) && integers_equal(a, b);
  if (a.is_number_float() || b.is_number_float()) {
    return a.is_number_float() && b.is_number_float() &&
           a.get_ref<const Json::number_float_t&>() == b.get_ref<const Json::number_float_t&>();
  }
  return a == b;  // null, boolean, string, binary: no number is involved
}

}  // namespace

// ---- Public functions ----------------------------------------------------------------------------------------

void append_escaped(std::string& out, std::string_view text) {
  out.push_back('"');
  const char* run = text.data();
  const char* const end = text.data() + text.size();
  for (const char* p = run; p != end; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    const char escape = kEscape[byte];
    if (escape == 0) continue;
    out.append(run, p);
    if (escape == 'u') {
      const char seq[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xf]};
      out.append(seq, 6);
    } else {
      const char seq[2] = {'\\', escape};
      out.append(seq, 2);
    }
    run = p + 1;
  }
  out.append(run, end);
  out.push_back('"');
}

std::size_t escaped_size(std::string_view text) {
  std::size_t size = text.size() + 2;
  for (char c : text) {
    const char escape = kEscape[static_cast<unsigned char>(c)];
    if (escape != 0) size += escape == 'u' ? 5 : 1;
  }
  return size;
}

void append_float(std::string& out, double value, FloatStyle style) {
  char buffer[kNumberRoom];
  out.append(buffer, format_to(buffer, value, layout_of(style)));
}

std::string format_float(double value, FloatStyle style) {
  char buffer[kNumberRoom];
  return std::string(buffer, format_to(buffer, value, layout_of(style)));
}

void append_f32(std::string& out, float value) {
  char buffer[kNumberRoom];
  out.append(buffer, format_to(buffer, value, kGeneric32));
}

std::string write_compact(const Json& value, FloatStyle style) {
  std::string out;
  append_compact(out, value, style);
  return out;
}

void append_compact(std::string& out, const Json& value, FloatStyle style) {
  CompactSink sink{out, style};
  walk(value, sink);
}

std::size_t compact_len(const Json& value, FloatStyle style) {
  LengthSink sink{style};
  walk(value, sink);
  return sink.total;
}

std::string write_document(const Json& value) {
  std::string out;
  DocumentSink sink{out};
  walk(value, sink);
  return out;
}

bool json_equal(const Json& a, const Json& b) {
  std::vector<std::pair<const Json*, const Json*>> pending;
  const Json* x = &a;
  const Json* y = &b;
  for (;;) {
    if (x->is_object() && y->is_object()) {
      const auto& xs = x->get_ref<const Json::object_t&>();
      const auto& ys = y->get_ref<const Json::object_t&>();
      if (xs.size() != ys.size()) return false;
      for (auto i = xs.begin(), j = ys.begin(); i != xs.end(); ++i, ++j) {
        if (i->first != j->first) return false;
        pending.emplace_back(&i->second, &j->second);
      }
    } else if (x->is_array() && y->is_array()) {
      const auto& xs = x->get_ref<const Json::array_t&>();
      const auto& ys = y->get_ref<const Json::array_t&>();
      if (xs.size() != ys.size()) return false;
      for (std::size_t i = 0; i < xs.size(); ++i) pending.emplace_back(&xs[i], &ys[i]);
    } else if (x->is_structured() || y->is_structured() || !scalars_equal(*x, *y)) {
      return false;
    }
    if (pending.empty()) return true;
    x = pending.back().first;
    y = pending.back().second;
    pending.pop_back();
  }
}

// ---- TextWriter ----------------------------------------------------------------------------------------------

TextWriter::TextWriter() : TextWriter(FloatStyle::Generic) {}

TextWriter::TextWriter(FloatStyle style) : style_(style) { out_.reserve(128); }

void TextWriter::separate() {
  if (after_key_) {
    after_key_ = false;
  } else if (!open_.empty()) {
    if (open_.back() != 0) out_.push_back(',');
    open_.back() = 1;
  }
}

void TextWriter::begin_object() {
  separate();
  out_.push_back('{');
  open_.push_back(0);
}

void TextWriter::end_object() {
  out_.push_back('}');
  open_.pop_back();
}

void TextWriter::begin_array() {
  separate();
  out_.push_back('[');
  open_.push_back(0);
}

void TextWriter::end_array() {
  out_.push_back(']');
  open_.pop_back();
}

void TextWriter::key(std::string_view name) {
  separate();
  append_escaped(out_, name);
  out_.push_back(':');
  after_key_ = true;
}

void TextWriter::null() {
  separate();
  out_.append("null", 4);
}

void TextWriter::boolean(bool value) {
  separate();
  if (value) {
    out_.append("true", 4);
  } else {
    out_.append("false", 5);
  }
}

void TextWriter::number(std::uint64_t value) {
  separate();
  char buffer[kNumberRoom];
  out_.append(buffer, std::to_chars(buffer, buffer + kNumberRoom, value).ptr);
}

void TextWriter::number(std::int64_t value) {
  separate();
  char buffer[kNumberRoom];
  out_.append(buffer, std::to_chars(buffer, buffer + kNumberRoom, value).ptr);
}

void TextWriter::number(double value) {
  separate();
  append_float(out_, value, style_);
}

void TextWriter::number(float value) {
  separate();
  append_f32(out_, value);
}

void TextWriter::string(std::string_view value) {
  separate();
  append_escaped(out_, value);
}

void TextWriter::value(const Json& value) {
  separate();
  append_compact(out_, value, style_);
}

void TextWriter::raw(std::string_view json_text) {
  separate();
  out_.append(json_text);
}

}  // namespace quillet::core::json
