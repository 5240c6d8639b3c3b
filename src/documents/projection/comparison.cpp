#include "documents/projection/comparison.h"

#include <nlohmann/json.hpp>

#include "core/json/write.h"

namespace quillet::documents {

using nlohmann::json;

namespace {

// The member `key` of the object `value`, added as null when it is absent.
json& member_or_null(json& value, const char* key) {
  auto found = value.find(key);
  if (found != value.end()) return *found;
  return value[key] = nullptr;
}

void erase_member(json& value, const char* key) {
  if (value.is_object()) value.erase(key);
}

// Removes "updated_at" from every object element of the array `value`; anything else stays as it is.
void drop_element_updated_at(json& value) {
  if (!value.is_array()) return;
  for (json& element : value) erase_member(element, "updated_at");
}

// The copy of the metadata every view starts from, without the members all three views drop.
json metadata_without_volatile_members(const Document& document) {
  json copy = document.metadata.is_object() ? document.metadata : json::object();
  copy.erase("settings_modified_at");
  copy.erase("notifications");
  if (document.kind == "folder") copy.erase("updated_at");
  return copy;
}

}  // namespace

json equivalence_metadata(const Document& document) {
  json copy = metadata_without_volatile_members(document);
  erase_member(member_or_null(copy, "memo"), "last_edited_at");
  erase_member(member_or_null(copy, "placement"), "position");
  return copy;
}

bool documents_equivalent(const Document& a, const Document& b) {
  if (a.format != b.format || a.kind != b.kind || a.id != b.id || a.body != b.body) return false;
  return core::json::json_equal(equivalence_metadata(a), equivalence_metadata(b));
}

json comparison_metadata(const Document& document) {
  json copy = metadata_without_volatile_members(document);
  json& memo = member_or_null(copy, "memo");
  if (memo.is_object()) {
    memo.erase("last_edited_at");
    for (const char* layer : {"source_text", "processed_text"}) {
      auto text = memo.find(layer);
      if (text != memo.end() && text->is_string() && text->get_ref<const std::string&>() == document.body) {
        *text = nullptr;
      }
    }
  }
  for (const char* list : {"plans", "selections"}) {
    auto found = copy.find(list);
    if (found != copy.end()) drop_element_updated_at(*found);
  }
  return copy;
}

json document_settings_version(const Document& document) {
  json copy = metadata_without_volatile_members(document);
  for (const char* list : {"plans", "selections"}) {
    auto found = copy.find(list);
    if (found == copy.end()) continue;
    if (!found->is_array()) *found = json::array();
    drop_element_updated_at(*found);
  }
  auto memo = copy.find("memo");
  if (memo != copy.end()) {
    if (!memo->is_object()) *memo = json::object();
    for (const char* member : {"last_text_layer", "processed_text", "source_text", "last_edited_at"}) {
      memo->erase(member);
    }
  }
  return copy;
}

}  // namespace quillet::documents
