#include "documents/store/paths.h"

#include "core/crypto.h"
#include "core/paths.h"
#include "core/text.h"

namespace quillet::documents {

std::filesystem::path document_store_dir() { return core::app_data_dir() / "document-store"; }

namespace {

bool is_reserved_stem_name(std::string_view identity) {
  const std::string lower = core::ascii_lowercase(identity);
  if (lower.size() == 3) return lower == "con" || lower == "prn" || lower == "aux" || lower == "nul";
  if (lower.size() == 4) {
    const std::string_view head = std::string_view(lower).substr(0, 3);
    return (head == "com" || head == "lpt") && lower[3] >= '1' && lower[3] <= '9';
  }
  return false;
}

bool is_plain_stem_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string document_file_stem(std::string_view identity) {
  bool plain = !identity.empty() && identity.size() <= 128 && !is_reserved_stem_name(identity);
  for (std::size_t k = 0; plain && k < identity.size(); ++k) plain = is_plain_stem_char(identity[k]);
  if (plain) return std::string(identity);
  // Appended rather than written as "~" + text: GCC 12 at -O3 reports a false overlap (-Wrestrict) for that form.
  std::string stem = "~";
  stem += core::sha256_hex(identity);
  return stem;
}

std::string document_relative_path(std::string_view kind, std::string_view identity) {
  std::string_view dir = "labels";
  std::string_view ext = "json";
  if (kind == "note") {
    dir = "notes";
    ext = "md";
  } else if (kind == "run") {
    dir = "runs";
    ext = "md";
  } else if (kind == "folder") {
    dir = "folders";
  }
  std::string out(dir);
  out += '/';
  out += document_file_stem(identity);
  out += '.';
  out += ext;
  return out;
}

core::Result<Document> read_unverified_document(const std::filesystem::path& path) {
  return decode_document(QUILLET_TRY(read_document_file(path)));
}

bool is_safe_document_id(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return false;
  for (std::size_t pos = 0; pos < id.size();) {
    const auto c = core::decode_char(id, pos);
    if (!c) return false;
    const char32_t v = c->value;
    if (v == U'/' || v == U'\\' || v <= 0x1F || (v >= 0x7F && v <= 0x9F)) return false;
    pos += c->length;
  }
  return true;
}

}  // namespace quillet::documents
