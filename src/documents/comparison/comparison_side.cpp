#include "documents/comparison/comparison_side.h"

#include "core/text.h"
#include "documents/codec/document.h"
#include "documents/codec/verified_loading.h"
#include "documents/comparison/related_data.h"

namespace quillet::documents {

ComparisonSide build_comparison_side(std::string_view path, std::string_view bytes) {
  ComparisonSide side;
  side.path = std::string(path);
  side.version = review_fingerprint(bytes);
  auto decoded = decode_document(bytes);
  if (!decoded) {
    side.text = core::utf8_lossy(bytes);
    return side;
  }
  side.verified = verify_document_checksum(*decoded).has_value();
  side.metadata = decoded->metadata;
  side.text = decoded->body;
  side.mergeable = decoded->kind == "note";
  return side;
}

}  // namespace quillet::documents
