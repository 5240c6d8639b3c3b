#include "documents/comparison/document_views.h"

#include <string>

#include "core/json/write.h"
#include "documents/codec/checksum_encoding.h"

namespace quillet::documents {

namespace {

void drop_updated_at_of_elements(nlohmann::json& metadata, const char* key) {
  auto it = metadata.find(key);
  if (it == metadata.end() || !it->is_array()) return;
  for (nlohmann::json& element : *it) {
    if (element.is_object()) element.erase("updated_at");
  }
}

nlohmann::json equality_view(const Document& document) {
  nlohmann::json metadata = document.metadata;
  if (!metadata.is_object()) return metadata;
  metadata.erase("settings_modified_at");
  metadata.erase("notifications");
  if (auto memo = metadata.find("memo"); memo != metadata.end() && memo->is_object()) memo->erase("last_edited_at");
  if (auto placement = metadata.find("placement"); placement != metadata.end() && placement->is_object()) {
    placement->erase("position");
  }
  if (document.kind == "folder") metadata.erase("updated_at");
  return metadata;
}

std::string current_text_layer(const nlohmann::json& memo) {
  if (memo.is_object()) {
    auto layer = memo.find("last_text_layer");
    if (layer != memo.end() && layer->is_string()) return layer->get<std::string>();
  }
  return "source";
}

}  // namespace

nlohmann::json document_comparison_value(const Document& document) {
  nlohmann::json value = document.metadata;
  if (!value.is_object()) return value;
  value.erase("settings_modified_at");
  value.erase("notifications");
  nlohmann::json& memo = value["memo"];
  if (memo.is_object()) {
    memo.erase("last_edited_at");
    for (const char* layer : {"source_text", "processed_text"}) {
      auto it = memo.find(layer);
      if (it != memo.end() && it->is_string() && it->get_ref<const std::string&>() == document.body) *it = nullptr;
    }
  }
  if (document.kind == "folder") value.erase("updated_at");
  drop_updated_at_of_elements(value, "plans");
  drop_updated_at_of_elements(value, "selections");
  return value;
}

bool documents_equal(const Document& a, const Document& b) {
  return a.format == b.format && a.kind == b.kind && a.id == b.id && a.body == b.body &&
         core::json::json_equal(equality_view(a), equality_view(b));
}

core::Result<Document> replace_note_markdown(const Document& note, std::string_view markdown, core::UtcInstant now) {
  nlohmann::json metadata = note.metadata;
  if (metadata.is_object()) {
    nlohmann::json& memo = metadata["memo"];
    if (memo.is_null()) memo = nlohmann::json::object();
    if (memo.is_object()) {
      const std::string layer = current_text_layer(memo) == "processed" ? "processed" : "source";
      memo[layer + "_text"] = std::string(markdown);
      memo["last_edited_at"] = core::format_rfc3339_millis(now);
    }
  }
  return make_checksummed_document(note.kind, note.id, std::move(metadata), std::string(markdown));
}

core::Result<Document> decode_reviewable_document(std::string_view bytes) {
  auto decoded = decode_document(bytes);
  if (!decoded) return decoded;
  auto checksum = compute_document_checksum(*decoded);
  if (!checksum) return std::unexpected(std::move(checksum).error());
  if (*checksum == decoded->checksum) return decoded;
  if (decoded->kind != "note") {
    decoded->checksum = std::move(*checksum);
    return decoded;
  }
  const auto memo = decoded->metadata.find("memo");
  const std::string layer =
      memo == decoded->metadata.end() ? std::string("source") : current_text_layer(*memo);
  if (layer != "source" && layer != "processed") return std::unexpected(core::Error("Invalid text layer"));
  nlohmann::json metadata = decoded->metadata;
  if (auto m = metadata.find("memo"); m != metadata.end() && m->is_object()) (*m)[layer + "_text"] = decoded->body;
  return make_checksummed_document(decoded->kind, decoded->id, std::move(metadata), std::move(decoded->body));
}

}  // namespace quillet::documents
