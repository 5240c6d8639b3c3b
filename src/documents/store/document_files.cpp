#include "documents/store/document_files.h"

#include <nlohmann/json.hpp>

#include "documents/codec/checksum_encoding.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace {

// The Markdown envelope must not hold "-->" or an HTML tag of its own: "<" and ">" are written as escapes.
std::string escape_angle_brackets(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

core::Result<std::string> encode_document_file(const Document& document) {
  QUILLET_TRY(validate_document(document));
  const nlohmann::json outer = {
      {"format", document.format}, {"id", document.id}, {"kind", document.kind}, {"metadata", document.metadata}};
  const std::string json = outer.dump(2);
  if (document.kind == "note" || document.kind == "run") {
    std::string out = document.body;
    out += "\n\n<!-- qlt-document\n";
    out += escape_angle_brackets(json);
    out += "\n-->\n";
    return out;
  }
  return json + "\n";
}

core::Result<Document> load_document_file(const std::filesystem::path& path) {
  Document document = QUILLET_TRY(read_unverified_document(path));
  if (!document.checksum.empty()) {
    const std::string computed = QUILLET_TRY(compute_document_checksum(document));
    if (computed != document.checksum) {
      return core::fail("Document is incomplete or modified outside the app; import it explicitly");
    }
  }
  return document;
}

}  // namespace quillet::documents
