#include "documents/import/fingerprint.h"

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/projection/comparison.h"

namespace quillet::documents {

core::Result<std::string> document_fingerprint(const Document& document) {
  nlohmann::json notifications;
  if (document.metadata.is_object()) {
    if (const auto found = document.metadata.find("notifications"); found != document.metadata.end()) {
      notifications = *found;
    }
  }
  const nlohmann::json parts = nlohmann::json::array(
      {document.format, document.kind, document.id, document.body, comparison_metadata(document), notifications});
  const std::string text = core::json::write_compact(parts, core::json::FloatStyle::Document);
  if (!core::is_valid_utf8(text)) return core::fail("Document is not UTF-8");
  return core::sha256_hex(text);
}

}  // namespace quillet::documents
