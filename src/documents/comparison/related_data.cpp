#include "documents/comparison/related_data.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/verified_loading.h"
#include "documents/projection/comparison.h"

namespace quillet::documents {

namespace {

bool selection_bound(const nlohmann::json& plan) {
  if (!plan.is_object()) return false;
  auto it = plan.find("selection_id");
  return it != plan.end() && it->is_string();
}

// The elements of metadata[key] when it is an array, keeping those for which `keep` says so.
template <class Keep>
nlohmann::json filtered_plans(const nlohmann::json& metadata, Keep keep) {
  nlohmann::json kept = nlohmann::json::array();
  if (!metadata.is_object()) return kept;
  auto plans = metadata.find("plans");
  if (plans == metadata.end() || !plans->is_array()) return kept;
  for (const nlohmann::json& plan : *plans) {
    if (keep(plan)) kept.push_back(plan);
  }
  return kept;
}

nlohmann::json member_or_empty_array(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nlohmann::json::array() : *it;
}

const Document* named_version(std::string_view side, const Document& local, const Document& remote) {
  if (side == "local") return &local;
  if (side == "remote") return &remote;
  return nullptr;
}

core::Error choose_version_error() {
  return core::into_error(
      core::ApiError::make(core::ErrorCode::InvalidArgument, "Choose a document version", false));
}

}  // namespace

nlohmann::json settings_comparison_value(const Document& document) {
  nlohmann::json value = comparison_metadata(document);
  if (!value.is_object()) return value;
  value.erase("selections");
  value.erase("selectionLinks");
  nlohmann::json own = filtered_plans(value, [](const nlohmann::json& plan) { return !selection_bound(plan); });
  value["plans"] = std::move(own);
  return value;
}

nlohmann::json related_data_value(const Document& document) {
  const nlohmann::json value = comparison_metadata(document);
  nlohmann::json related = nlohmann::json::object();
  related["plans"] = filtered_plans(value, selection_bound);
  related["selectionLinks"] = value.is_object() ? member_or_empty_array(value, "selectionLinks") : nlohmann::json::array();
  related["selections"] = value.is_object() ? member_or_empty_array(value, "selections") : nlohmann::json::array();
  return related;
}

core::Result<Document> compose_merged_note(const Document& local, const Document& remote,
                                           std::string_view metadata_source,
                                           const std::optional<std::string>& related_source, std::string_view markdown) {
  const Document* base = named_version(metadata_source, local, remote);
  if (!base) return std::unexpected(choose_version_error());
  const std::string_view effective = related_source ? std::string_view(*related_source) : metadata_source;
  const Document* related = named_version(effective, local, remote);
  if (!related) return std::unexpected(choose_version_error());
  const bool same_related_data =
      !related_source && core::json::json_equal(related_data_value(local), related_data_value(remote));
  if (!same_related_data && markdown != related->body) {
    return std::unexpected(core::into_error(core::ApiError::make(
        core::ErrorCode::RelatedDataLoss, "Choose the Markdown and related changes together", false)));
  }

  Document merged = *base;
  if (merged.metadata.is_object()) {
    for (const char* key : {"selections", "selectionLinks"}) {
      auto from = related->metadata.is_object() ? related->metadata.find(key) : related->metadata.end();
      if (related->metadata.is_object() && from != related->metadata.end()) merged.metadata[key] = *from;
      else merged.metadata.erase(key);
    }
    nlohmann::json plans = filtered_plans(merged.metadata, [](const nlohmann::json& p) { return !selection_bound(p); });
    for (nlohmann::json& plan : filtered_plans(related->metadata, selection_bound)) plans.push_back(std::move(plan));
    merged.metadata["plans"] = std::move(plans);
  }
  return replace_note_text(merged, std::string(markdown));
}

core::Result<Document> carry_referenced_attachments(const Document& base, const Document& other,
                                                    std::string_view markdown) {
  nlohmann::json metadata = base.metadata;
  nlohmann::json files = nlohmann::json::array();
  if (metadata.is_object()) {
    auto own = metadata.find("files");
    if (own != metadata.end() && own->is_array()) files = *own;
  }
  const auto listed = [&files](const std::string& filename) {
    for (const nlohmann::json& entry : files) {
      if (entry.is_object()) {
        auto name = entry.find("filename");
        if (name != entry.end() && name->is_string() && name->get_ref<const std::string&>() == filename) return true;
      }
    }
    return false;
  };
  if (other.metadata.is_object()) {
    auto theirs = other.metadata.find("files");
    if (theirs != other.metadata.end() && theirs->is_array()) {
      for (const nlohmann::json& entry : *theirs) {
        if (!entry.is_object()) continue;
        auto name = entry.find("filename");
        if (name == entry.end() || !name->is_string()) continue;
        const auto& filename = name->get_ref<const std::string&>();
        if (markdown.find(filename) == std::string_view::npos || listed(filename)) continue;
        files.push_back(entry);
      }
    }
  }
  if (metadata.is_object()) metadata["files"] = std::move(files);
  return make_checksummed_document(base.kind, base.id, std::move(metadata), base.body);
}

core::Result<std::string> write_compact_bounded(const nlohmann::json& value, std::size_t max_depth) {
  // Depth-first walk with an explicit stack: the outermost container is level 1.
  std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth > max_depth) return std::unexpected(core::Error("JSON value is nested too deeply"));
    for (const nlohmann::json& child : *node) {
      if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
  }
  return core::json::write_compact(value, core::json::FloatStyle::Document);
}

std::string review_fingerprint(std::string_view bytes) {
  const std::string raw = core::concat({"raw:", core::sha256_hex(bytes)});
  auto document = decode_external_document(bytes);
  if (!document) return raw;
  nlohmann::json content = nlohmann::json::object();
  content["body"] = document->body;
  content["format"] = document->format;
  content["id"] = document->id;
  content["kind"] = document->kind;
  content["metadata"] = comparison_metadata(*document);
  nlohmann::json notifications = nullptr;
  if (document->metadata.is_object()) {
    auto it = document->metadata.find("notifications");
    if (it != document->metadata.end()) notifications = *it;
  }
  content["notifications"] = std::move(notifications);
  // The metadata sits one level below the content object; anything deeper than a decoded file can hold is named
  // by its bytes.
  auto text = write_compact_bounded(content, core::json::kMaxDepth + 1);
  if (!text) return raw;
  return core::concat({"review:", core::sha256_hex(*text)});
}

bool differs_for_review(const Document& document, const Document& other) {
  if (document.kind == "note" && core::is_blank(document.body)) return false;
  return !documents_equivalent(document, other);
}

}  // namespace quillet::documents
