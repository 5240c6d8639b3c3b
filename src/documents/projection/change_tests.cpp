#include "documents/projection/change_tests.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/json/members.h"
#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/store/paths.h"
#include "documents/projection/comparison.h"

namespace quillet::documents {

using nlohmann::json;

namespace {

// The asset names a document refers to: "asset" and the string "dependencies" of each "files" object, the
// top-level "audio", and "trace" for kinds other than "run"; sorted, without repeats.
std::vector<std::string> referenced_asset_names(const Document& document) {
  std::vector<std::string> names;
  const json& metadata = document.metadata;
  const json* files = core::json::find_member(metadata, "files");
  if (files != nullptr && files->is_array()) {
    for (const json& entry : *files) {
      if (const std::string* asset = core::json::find_string_member(entry, "asset")) names.push_back(*asset);
    }
    for (const json& entry : *files) {
      const json* dependencies = core::json::find_member(entry, "dependencies");
      if (dependencies == nullptr || !dependencies->is_array()) continue;
      for (const json& name : *dependencies) {
        if (name.is_string()) names.push_back(name.get<std::string>());
      }
    }
  }
  for (const char* member : {"audio", "trace"}) {
    if (document.kind == "run" && std::string_view(member) == "trace") continue;
    if (const std::string* name = core::json::find_string_member(metadata, member)) names.push_back(*name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// For one document: asset name to the file names of the "files" entries that use it as "asset" or dependency.
ReleasedAssets asset_file_names(const Document& document) {
  ReleasedAssets index;
  const json* files = core::json::find_member(document.metadata, "files");
  if (files == nullptr || !files->is_array()) return index;
  for (const json& entry : *files) {
    const std::string* filename = core::json::find_string_member(entry, "filename");
    if (filename == nullptr) continue;
    if (const std::string* asset = core::json::find_string_member(entry, "asset")) index[*asset].insert(*filename);
    const json* dependencies = core::json::find_member(entry, "dependencies");
    if (dependencies == nullptr || !dependencies->is_array()) continue;
    for (const json& name : *dependencies) {
      if (name.is_string()) index[name.get<std::string>()].insert(*filename);
    }
  }
  return index;
}

// A note of a fast recording or a run of an assistant chat: it never leaves this device.
bool device_only(const Document& document) {
  if (document.kind == "run") return core::json::find_string_member(document.metadata, "assistantChatId") != nullptr;
  if (document.kind != "note") return false;
  const json* memo = core::json::find_member(document.metadata, "memo");
  const json* fast = memo == nullptr ? nullptr : core::json::find_member(*memo, "is_fast_record");
  if (fast == nullptr) return false;
  if (fast->is_boolean()) return fast->get<bool>();
  if (fast->is_number_integer()) {
    return fast->is_number_unsigned() ? fast->get<std::uint64_t>() != 0 && fast->get<std::uint64_t>() <= INT64_MAX
                                      : fast->get<std::int64_t>() != 0;
  }
  return false;
}

// The file text of a document without its checksum: a note or run as its body, the envelope marker, the indented
// metadata JSON with "<" and ">" escaped, and the trailer; a label or folder as the JSON followed by a line feed.
core::Result<std::string> encode_without_checksum(const Document& document) {
  json object = json::object();
  object["format"] = document.format;
  object["kind"] = document.kind;
  object["id"] = document.id;
  object["metadata"] = document.metadata;
  std::string text = core::json::write_document(object);
  if (document.kind == "note" || document.kind == "run") {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
      if (c == '<') {
        escaped += "\\u003c";
      } else if (c == '>') {
        escaped += "\\u003e";
      } else {
        escaped += c;
      }
    }
    return core::concat({document.body, "\n\n<!-- qlt-document\n", escaped, "\n-->\n"});
  }
  if (!document.body.empty()) return core::fail("JSON document cannot have a Markdown body");
  text += '\n';
  return text;
}

// The deepest nesting of arrays and objects in `value`, the value itself counting as 1 when it is one; walked
// without recursion, so any depth is measured.
std::size_t nesting_depth(const json& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const json*, std::size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    deepest = std::max(deepest, depth);
    for (const json& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return deepest;
}

}  // namespace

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
  if (device_only(previous)) return;
  const std::vector<std::string> next_references = referenced_asset_names(next);
  const ReleasedAssets previous_index = asset_file_names(previous);
  const ReleasedAssets next_index = asset_file_names(next);
  for (const std::string& name : referenced_asset_names(previous)) {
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
  QUILLET_TRY(validate_document(document));
  // The decoder reads at most kMaxDepth levels, the document object and its "metadata" member taking the first
  // two; a deeper document would be written and then refused by every reader of the library.
  if (nesting_depth(document.metadata) > core::json::kMaxDepth - 1) {
    return core::fail("Document metadata is nested too deeply");
  }
  return encode_without_checksum(document);
}

}  // namespace quillet::documents
