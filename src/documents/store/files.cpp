#include "documents/store/files.h"

#include <optional>

#include "core/crypto.h"
#include "core/text.h"

namespace quillet::documents {

namespace {

bool is_reserved_device_name(std::string_view name) {
  static constexpr std::string_view kReserved[] = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
      "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "COM\u00B9", "COM\u00B2",
      "COM\u00B3", "LPT\u00B9", "LPT\u00B2", "LPT\u00B3", "CONIN$", "CONOUT$",
  };
  const std::string_view stem = core::trim_end(name.substr(0, name.find('.')));
  for (std::string_view reserved : kReserved) {
    if (core::equals_ignore_ascii_case(stem, reserved)) return true;
  }
  return false;
}

using core::is_ascii_alnum;

bool stands_after_link_opening(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  if (std::string_view("\"'(/:<").find(text[at - 1]) != std::string_view::npos) return true;
  return core::trim_end(text.substr(0, at)).ends_with("]:");
}

bool stands_before_link_closing(std::string_view text, std::size_t end) {
  if (end == text.size()) return true;
  if (std::string_view("\"#')>?").find(text[end]) != std::string_view::npos) return true;
  const std::optional<core::DecodedChar> next = core::decode_char(text, end);
  return next && core::is_unicode_white_space(next->value);
}

std::string replace_reference_text(std::string_view text, std::string_view needle, std::string_view replacement) {
  std::string out;
  std::size_t copied = 0;
  std::size_t from = 0;
  while (!needle.empty()) {
    const std::size_t at = text.find(needle, from);
    if (at == std::string_view::npos) break;
    const std::size_t end = at + needle.size();
    if (stands_after_link_opening(text, at) && stands_before_link_closing(text, end)) {
      out.append(text.substr(copied, at - copied));
      out.append(replacement);
      copied = end;
    }
    from = end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

bool is_valid_stored_file_name(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  if (name.back() == ' ' || name.back() == '.') return false;
  if (!core::is_valid_utf8(name)) return false;
  for (std::size_t i = 0; i < name.size();) {
    const core::DecodedChar c = *core::decode_char(name, i);
    if (c.value <= 0x1F || (c.value >= 0x7F && c.value <= 0x9F)) return false;
    if (c.value < 0x80 && std::string_view("<>:\"/\\|?*").find(static_cast<char>(c.value)) != std::string_view::npos)
      return false;
    i += c.length;
  }
  return !is_reserved_device_name(name);
}

std::string imported_file_name(std::string_view name) {
  if (is_valid_stored_file_name(name)) return std::string(name);
  std::string out = "import-" + core::sha256_hex(name);
  // The final component of the name read as a slash-separated path (trailing slashes ignored).
  std::string_view component = name;
  while (component.size() > 1 && component.back() == '/') component.remove_suffix(1);
  if (const std::size_t slash = component.rfind('/'); slash != std::string_view::npos) {
    component.remove_prefix(slash + 1);
  }
  if (component == "." || component == "..") return out;
  const std::size_t dot = component.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return out;
  const std::string_view extension = component.substr(dot + 1);
  if (extension.empty() || extension.size() > 16) return out;
  for (char c : extension) {
    if (!is_ascii_alnum(c)) return out;
  }
  return out + "." + std::string(extension);
}

std::string replace_file_reference(std::string_view text, std::string_view old_name, std::string_view new_name) {
  const std::string plain = replace_reference_text(text, old_name, new_name);
  return replace_reference_text(plain, percent_encode_name(old_name), percent_encode_name(new_name));
}

std::string percent_encode_name(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    if (is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

}  // namespace quillet::documents
