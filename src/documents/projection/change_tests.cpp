#include "documents/projection/change_tests.h"

#include <algorithm>
#include <span>

#include <nlohmann/json.hpp>

#include "core/json/members.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/codec/asset_references.h"
#include "documents/store/paths.h"
#include "documents/projection/comparison.h"
#include "documents/shared_folders/placement.h"

namespace quillet::documents {

using nlohmann::json;

bool documents_identical(const Document& a, const Document& b) {
  return a.format == b.format && a.kind == b.kind && a.id == b.id && a.body == b.body &&
         core::json::json_equal(a.metadata, b.metadata);
}

bool only_volatile_changes(const Document& previous, const Document& next) {
  if (previous.kind != next.kind) return false;
  if (previous.kind != "note" && previous.kind != "label" && previous.kind != "folder") return false;
  if (previous.id != next.id || previous.format != next.format || previous.body != next.body) return false;
  const json* a = core::json::find_member(previous.metadata, "notifications");
  const json* b = core::json::find_member(next.metadata, "notifications");
  if ((a == nullptr) != (b == nullptr)) return false;
  if (a != nullptr && !core::json::json_equal(*a, *b)) return false;
  return core::json::json_equal(comparison_metadata(previous), comparison_metadata(next));
}

core::Result<void> keep_previous_version(const Document& previous, const Document& next, DocumentWriteQueue& queue) {
  if (previous.kind == "note" && core::trim(previous.body).empty()) return {};
  if (documents_equivalent(previous, next)) return {};
  std::string path = core::concat({"recovery/", document_relative_path(previous.kind, previous.id)});
  std::string content = QUILLET_TRY(encode_valid_document(previous));
  queue.emplace_back(std::move(path), std::move(content));
  return {};
}

void collect_released_assets(ReleasedAssets& released, const Document& previous, const Document& next) {
  if (is_device_only_document(previous)) return;
  const std::vector<std::string> next_references = document_asset_references(next);
  const ReleasedAssets previous_index = asset_filename_index(std::span(&previous, 1));
  const ReleasedAssets next_index = asset_filename_index(std::span(&next, 1));
  for (const std::string& name : document_asset_references(previous)) {
    const auto before = previous_index.find(name);
    bool release = !std::binary_search(next_references.begin(), next_references.end(), name);
    if (!release && before != previous_index.end()) {
      const auto after = next_index.find(name);
      release = after == next_index.end() ||
                !std::includes(after->second.begin(), after->second.end(), before->second.begin(),
                               before->second.end());
    }
    if (!release) continue;
    std::set<std::string>& files = released[name];
    if (before != previous_index.end()) files.insert(before->second.begin(), before->second.end());
  }
}

core::Result<std::string> encode_valid_document(const Document& document) {
  // Validation also refuses metadata nested deeper than the decoder reads back.
  QUILLET_TRY(validate_document(document));
  return encode_document(document, false);
}

}  // namespace quillet::documents
