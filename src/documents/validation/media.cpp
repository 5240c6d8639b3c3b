#include "documents/validation/media.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/api_error.h"
#include "core/text.h"
#include "documents/projection/embedded.h"
#include "markdown/markdown.h"
#include "memo_files/annotation_spans.h"
#include "memo_files/attachment_references.h"

namespace quillet::documents {

namespace {

using markdown::Element;
using markdown::EventType;

constexpr std::string_view kDrawingInfo = "excalidraw";

using core::equals_ignore_ascii_case;

// The info string up to its first Unicode white space.
std::string_view first_word(std::string_view info) {
  std::size_t pos = 0;
  while (pos < info.size()) {
    const auto c = core::decode_char(info, pos);
    if (c && core::is_unicode_white_space(c->value)) break;
    pos += c ? c->length : 1;
  }
  return info.substr(0, pos);
}

std::string_view slice(std::string_view text, markdown::Range range) {
  return text.substr(range.start, range.end - range.start);
}

using core::api_failure;

bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The characters that the URL standard forbids in a domain once its percent-escapes are decoded.
bool is_forbidden_domain_byte(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u == 0x7F) return true;
  return std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

using core::is_ascii_hex_digit;

// The dot-separated labels of a host; a single empty label after a final dot is dropped (unless it is the only one).
std::vector<std::string_view> host_labels(std::string_view host) {
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    labels.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
  return labels;
}

// The value of one label of a numeric host: "0x" or "0X" then hexadecimal digits (none means 0), "0" then octal
// digits, or decimal digits; none when the label is empty or holds a digit its base does not have. Values above
// 2^32 are held at 2^32, which is too large for any label.
std::optional<std::uint64_t> ipv4_number(std::string_view label) {
  if (label.empty()) return std::nullopt;
  std::uint64_t base = 10;
  if (label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
    label.remove_prefix(2);
    base = 16;
  } else if (label.size() >= 2 && label[0] == '0') {
    label.remove_prefix(1);
    base = 8;
  }
  constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 32;
  std::uint64_t value = 0;
  for (char c : label) {
    std::uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint64_t>(c - '0');
    } else if (base == 16 && is_ascii_hex_digit(c)) {
      digit = static_cast<std::uint64_t>((c | 0x20) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    if (digit >= base) return std::nullopt;
    value = std::min(value * base + digit, kTooLarge);
  }
  return value;
}

// True when the last label of a host is all decimal digits or a hexadecimal number: such a host must be an IPv4
// address and is never read as a domain name.
bool ends_in_a_number(std::string_view host) {
  const std::vector<std::string_view> labels = host_labels(host);
  const std::string_view last = labels.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  return ipv4_number(last).has_value();
}

// True when a host is an IPv4 address in one of the forms browsers accept: one to four numeric labels, every label
// but the last at most 255, the last filling the remaining bytes (below 256 to the power of 5 minus the labels).
bool is_ipv4_host(std::string_view host) {
  const std::vector<std::string_view> labels = host_labels(host);
  if (labels.size() > 4) return false;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::optional<std::uint64_t> value = ipv4_number(labels[i]);
    if (!value) return false;
    if (i + 1 < labels.size() ? *value > 255 : *value >= std::uint64_t{1} << (8 * (5 - labels.size()))) return false;
  }
  return true;
}

// A local attachment name as the medium writes it, or the refusal of a name that cannot be one.
core::Result<std::string> local_attachment_name(std::string_view text) {
  std::string name = memo_files::decode_link_destination(text);
  if (name.starts_with("./")) name.erase(0, 2);
  if (name.empty() || name == "." || name == ".." || name.find_first_of("#/:?\\") != std::string::npos) {
    return api_failure(core::ErrorCode::ValidationFailed, "Media must reference an attachment available to this memo");
  }
  return name;
}

core::Result<void> check_new_entry(const MediaEntry& entry, const LocalMediaResolver& resolve) {
  if (entry.kind == MediaKind::Html) {
    return api_failure(core::ErrorCode::CapabilityUnavailable, "Changed HTML requires the supported media service",
                       true);
  }
  if (entry.kind == MediaKind::Image) {
    if (entry.text.starts_with("data:image/")) {
      if (!decode_embedded_image(entry.text)) {
        return api_failure(core::ErrorCode::ValidationFailed, "Invalid embedded image data");
      }
      return {};
    }
    if (is_web_address_with_host(entry.text)) return {};
  }
  const std::string name = QUILLET_TRY(local_attachment_name(entry.text));
  return resolve(name, entry.kind);
}

}  // namespace

std::vector<MediaEntry> collect_document_media(std::string_view text) {
  std::vector<markdown::Range> attribute_ranges;
  for (const memo_files::AnnotationSpan& span : memo_files::parse_annotation_spans(text)) {
    attribute_ranges.push_back({span.close, span.end});
  }
  auto in_attributes = [&](std::size_t pos) {
    for (const markdown::Range& r : attribute_ranges) {
      if (pos >= r.start && pos < r.end) return true;
    }
    return false;
  };

  const markdown::Document doc = markdown::parse(text, markdown::Options::all());
  std::vector<MediaEntry> entries;
  std::optional<std::string> drawing;
  for (const markdown::Event& event : doc.events) {
    if (!attribute_ranges.empty() && in_attributes(event.range.start)) continue;
    switch (event.type) {
      case EventType::start:
        if (event.element == Element::code_block) {
          const markdown::CodeBlock& block = doc.code_block(event);
          const std::string_view word = first_word(block.info);
          if (block.fenced && equals_ignore_ascii_case(word, kDrawingInfo)) {
            drawing.emplace();
          }
        } else if (event.element == Element::image) {
          entries.push_back({MediaKind::Image, doc.link(event).destination});
        }
        break;
      case EventType::text:
        if (drawing) drawing->append(slice(text, event.range));
        break;
      case EventType::end:
        if (event.element == Element::code_block && drawing) {
          entries.push_back({MediaKind::Drawing, std::string(core::trim(*drawing))});
          drawing.reset();
        }
        break;
      case EventType::html:
      case EventType::inline_html: {
        const std::string_view piece = slice(text, event.range);
        if (!is_line_break_tag(piece)) entries.push_back({MediaKind::Html, std::string(piece)});
        break;
      }
      default:
        break;
    }
  }
  return entries;
}

bool is_line_break_tag(std::string_view fragment) {
  const std::string_view tag = core::trim(fragment);
  if (tag.size() < 2 || tag.front() != '<' || tag.back() != '>') return false;
  std::string_view inner = core::trim(tag.substr(1, tag.size() - 2));
  if (inner.ends_with('/')) inner = core::trim(inner.substr(0, inner.size() - 1));
  return equals_ignore_ascii_case(inner, "br");
}

bool is_web_address_with_host(std::string_view text) {
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  std::string url;
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') url.push_back(c);
  }

  const std::size_t colon = url.find(':');
  if (colon == std::string::npos) return false;
  const std::string_view scheme = std::string_view(url).substr(0, colon);
  if (!equals_ignore_ascii_case(scheme, "http") && !equals_ignore_ascii_case(scheme, "https")) return false;

  std::size_t pos = colon + 1;
  while (pos < url.size() && (url[pos] == '/' || url[pos] == '\\')) ++pos;
  const std::size_t authority_end = url.find_first_of("/\\?#", pos);
  std::string_view authority =
      std::string_view(url).substr(pos, authority_end == std::string::npos ? std::string::npos : authority_end - pos);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string_view host = authority;
  std::optional<std::string_view> port;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    if (close + 1 < host.size()) {
      if (host[close + 1] != ':') return false;
      port = host.substr(close + 2);
    }
    host = host.substr(0, close + 1);
    const std::string_view address = host.substr(1, host.size() - 2);
    if (address.empty()) return false;
    for (char c : address) {
      if (!is_ascii_hex_digit(c) && c != ':' && c != '.') return false;
    }
  } else {
    if (const std::size_t port_colon = host.find(':'); port_colon != std::string_view::npos) {
      port = host.substr(port_colon + 1);
      host = host.substr(0, port_colon);
    }
    const std::string domain = memo_files::decode_link_destination(host);
    if (domain.empty()) return false;
    for (char c : domain) {
      if (is_forbidden_domain_byte(c)) return false;
    }
    if (ends_in_a_number(domain) && !is_ipv4_host(domain)) return false;
  }

  if (port) {
    std::uint32_t value = 0;
    for (char c : *port) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      if (value > 65535) return false;
    }
  }
  return true;
}

core::Result<void> check_document_media(const std::vector<std::string>& baseline_texts, std::string_view candidate,
                                        const LocalMediaResolver& resolve) {
  std::map<MediaEntry, std::size_t> allowance;
  for (const std::string& baseline : baseline_texts) {
    std::map<MediaEntry, std::size_t> counts;
    for (MediaEntry& entry : collect_document_media(baseline)) ++counts[std::move(entry)];
    for (auto& [entry, count] : counts) {
      std::size_t& allowed = allowance[entry];
      if (count > allowed) allowed = count;
    }
  }
  for (const MediaEntry& entry : collect_document_media(candidate)) {
    const auto found = allowance.find(entry);
    if (found != allowance.end() && found->second > 0) {
      --found->second;
      continue;
    }
    QUILLET_TRY(check_new_entry(entry, resolve));
  }
  return {};
}

}  // namespace quillet::documents
