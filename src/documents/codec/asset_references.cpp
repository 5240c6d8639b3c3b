#include "documents/codec/asset_references.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/json/members.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

using core::json::find_string_member;

// The attachment entries of a document: the object elements of its "files" array.
template <class Each>
void for_each_file_entry(const Document& document, Each&& each) {
  if (!document.metadata.is_object()) return;
  const auto files = document.metadata.find("files");
  if (files == document.metadata.end() || !files->is_array()) return;
  for (const json& entry : *files) {
    if (entry.is_object()) each(entry);
  }
}

template <class Each>
void for_each_dependency(const json& entry, Each&& each) {
  const auto dependencies = entry.find("dependencies");
  if (dependencies == entry.end() || !dependencies->is_array()) return;
  for (const json& name : *dependencies) {
    if (name.is_string()) each(name.get_ref<const std::string&>());
  }
}

}  // namespace

std::vector<std::string> document_asset_references(const Document& document) {
  std::vector<std::string> names;
  for_each_file_entry(document, [&](const json& entry) {
    if (const std::string* asset = find_string_member(entry, "asset")) names.push_back(*asset);
  });
  for_each_file_entry(document, [&](const json& entry) {
    for_each_dependency(entry, [&](const std::string& name) { names.push_back(name); });
  });
  if (document.metadata.is_object()) {
    for (const char* member : {"audio", "trace"}) {
      if (document.kind == "run" && std::string_view(member) == "trace") continue;
      if (const std::string* name = find_string_member(document.metadata, member)) names.push_back(*name);
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::map<std::string, std::set<std::string>> asset_filename_index(std::span<const Document> documents) {
  std::map<std::string, std::set<std::string>> index;
  for (const Document& document : documents) {
    for_each_file_entry(document, [&](const json& entry) {
      const std::string* filename = find_string_member(entry, "filename");
      if (filename == nullptr) return;
      if (const std::string* asset = find_string_member(entry, "asset")) index[*asset].insert(*filename);
      for_each_dependency(entry, [&](const std::string& name) { index[name].insert(*filename); });
    });
  }
  return index;
}

}  // namespace quillet::documents
