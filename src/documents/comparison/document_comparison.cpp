#include "documents/comparison/document_comparison.h"

#include <initializer_list>

#include "core/json/write.h"
#include "documents/conflicts/loaded_conflict.h"

namespace quillet::documents {

namespace {

// Writes the members of `object` named in `keys`, in that order; a key the object lacks is left out.
void write_members_in_order(core::json::TextWriter& w, const nlohmann::json& object,
                            std::initializer_list<const char*> keys) {
  w.begin_object();
  for (const char* key : keys) {
    const auto found = object.find(key);
    if (found == object.end()) continue;
    w.key(key);
    w.value(*found);
  }
  w.end_object();
}

void write_side(core::json::TextWriter& w, const ComparisonSide& side) {
  w.begin_object();
  if (side.missing) {
    w.key("missing");
    w.boolean(true);
  }
  w.key("context");
  w.begin_object();
  w.key("documents");
  w.begin_array();
  for (const nlohmann::json& document : side.context.documents) w.value(document);
  w.end_array();
  w.key("issues");
  w.begin_array();
  for (const std::string& issue : side.context.issues) w.string(issue);
  w.end_array();
  w.end_object();
  w.key("path");
  w.string(side.path);
  w.key("text");
  w.string(side.text);
  w.key("metadata");
  if (side.metadata) {
    w.value(*side.metadata);
  } else {
    w.null();
  }
  w.key("verified");
  w.boolean(side.verified);
  w.key("truncated");
  w.boolean(side.truncated);
  w.key("version");
  w.string(side.version);
  w.key("mergeable");
  w.boolean(side.mergeable);
  w.end_object();
}

void write_review(core::json::TextWriter& w, const application_api_types::ConflictSnapshot& snapshot) {
  const nlohmann::json review = write_conflict_snapshot(snapshot);
  w.begin_object();
  for (const char* key : {"conflict_id", "revision", "source", "kind", "owner", "title", "local_available",
                          "available_choices"}) {
    w.key(key);
    w.value(review.at(key));
  }
  w.key("variants");
  w.begin_array();
  for (const nlohmann::json& variant : review.at("variants")) {
    write_members_in_order(w, variant,
                           {"missing", "variant_id", "source", "label", "version", "verified", "truncated",
                            "mergeable", "body_bytes", "body_digest", "metadata_bytes", "metadata_digest",
                            "attachment_count"});
  }
  w.end_array();
  for (const char* key : {"base_variant_id", "automatic_merge_available"}) {
    w.key(key);
    w.value(review.at(key));
  }
  w.key("related_deletions");
  w.begin_array();
  for (const nlohmann::json& group : review.at("related_deletions")) {
    write_members_in_order(w, group, {"dependency_conflict_id", "owner_conflict_ids"});
  }
  w.end_array();
  w.end_object();
}

}  // namespace

std::string write_comparison_side_json(const ComparisonSide& side) {
  core::json::TextWriter w;
  write_side(w, side);
  return w.take();
}

std::string write_document_comparison_json(const DocumentComparison& comparison) {
  core::json::TextWriter w;
  w.begin_object();
  if (comparison.review) {
    w.key("review");
    write_review(w, *comparison.review);
  }
  w.key("local");
  if (comparison.local) {
    write_side(w, *comparison.local);
  } else {
    w.null();
  }
  w.key("remote");
  w.begin_array();
  for (const ComparisonSide& side : comparison.remote) write_side(w, side);
  w.end_array();
  w.key("connection");
  w.string(comparison.connection);
  w.key("stale");
  w.boolean(comparison.stale);
  w.end_object();
  return w.take();
}

}  // namespace quillet::documents
