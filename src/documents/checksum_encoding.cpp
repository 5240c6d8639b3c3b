#include "documents/checksum_encoding.h"

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/write.h"
#include "documents/projection/projection.h"

namespace quillet::documents {

core::Result<std::string> compute_document_checksum(const Document& document) {
  std::string out;
  out.reserve(128);
  out += "{\"body\":";
  core::json::append_escaped(out, document.body);
  out += ",\"format\":";
  out += std::to_string(document.format);
  out += ",\"id\":";
  core::json::append_escaped(out, document.id);
  out += ",\"kind\":";
  core::json::append_escaped(out, document.kind);
  out += ",\"metadata\":";
  core::json::append_compact(out, document.metadata, core::json::FloatStyle::Document);
  out += '}';
  return core::sha256_hex(out);
}

core::Result<Document> make_checksummed_document(std::string_view kind, std::string_view id, nlohmann::json metadata,
                                                 std::string body) {
  Document document = QUILLET_TRY(make_document(kind, id, std::move(metadata), std::move(body)));
  document.checksum = QUILLET_TRY(compute_document_checksum(document));
  return document;
}

}  // namespace quillet::documents
