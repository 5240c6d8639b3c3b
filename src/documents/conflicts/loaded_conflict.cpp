#include "documents/conflicts/loaded_conflict.h"

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "documents/review/conflict_review.h"

namespace quillet::documents {

using application_api_types::ConflictSnapshot;
using application_api_types::ConflictVariant;

LoadedConflict make_loaded_conflict(std::string conflict_id, std::vector<ConflictVersion> versions,
                                    const std::optional<std::string>& observed) {
  core::json::TextWriter w;
  w.begin_array();
  w.string(conflict_id);
  w.begin_array();
  for (const ConflictVersion& v : versions) {
    w.begin_array();
    w.string(v.variant_id);
    w.string(v.label);
    w.string(core::sha256_hex(v.content.body));
    w.string(core::sha256_hex(core::json::write_compact(v.content.metadata)));
    w.end_array();
  }
  w.end_array();
  if (observed) w.string(*observed);
  else w.null();
  w.end_array();

  LoadedConflict loaded;
  loaded.snapshot.conflict_id = std::move(conflict_id);
  loaded.snapshot.revision = core::sha256_hex(w.text());
  for (std::size_t k = 0; k < versions.size(); ++k) {
    ConflictVersion& v = versions[k];
    ConflictVariant variant;
    variant.variant_id = std::move(v.variant_id);
    variant.label = std::move(v.label);
    const std::string metadata_text = core::json::write_compact(v.content.metadata);
    variant.body_bytes = v.content.body.size();
    variant.body_digest = core::sha256_hex(v.content.body);
    variant.metadata_bytes = metadata_text.size();
    variant.metadata_digest = core::sha256_hex(metadata_text);
    variant.attachment_count = conflict_attachment_sources(v.content.metadata).size();
    loaded.snapshot.variants.push_back(std::move(variant));
    if (k == 0) loaded.first_content = std::move(v.content);
    else loaded.other_contents.push_back(std::move(v.content));
  }
  return loaded;
}

nlohmann::json write_conflict_snapshot(const ConflictSnapshot& snapshot) { return core::json::to_value(snapshot); }

nlohmann::json serialize_conflict_variants(const std::vector<ConflictVariant>& variants) {
  return core::json::to_value(variants);
}

nlohmann::json serialize_conflict_deletion_groups(
    const std::vector<application_api_types::ConflictDeletionGroup>& groups) {
  return core::json::to_value(groups);
}

nlohmann::json conflict_variant_source_name(application_api_types::ConflictVariantSource source) {
  return core::json::to_value(source);
}

nlohmann::json conflict_source_name(application_api_types::ConflictSource source) {
  return core::json::to_value(source);
}

nlohmann::json serialize_conflict_owner(const application_api_types::ConflictOwner& owner) {
  return core::json::to_value(owner);
}

namespace {

nlohmann::json stale_details() {
  nlohmann::json details = nlohmann::json::object();
  details["repair_operations"] = nlohmann::json::array({"conflicts.get", "conflicts.preview_resolution"});
  details["repair_guidance"] =
      "Inspect conflicts.get for the same conflict_id. Use its root /revision for expected_revision and an "
      "actual /variants/*/variant_id for the requested copy. A conflict_id, listing revision or variant version "
      "is not that pair. Obtain a new preview before saving a resolution.";
  return details;
}

}  // namespace

core::ApiError stale_conflict_review_error() {
  return core::ApiError::make(core::ErrorCode::StaleConflict,
                              "The reviewed versions changed; reread and preview the decision again", false,
                              stale_details());
}

core::ApiError unknown_conflict_variant_error() {
  core::ApiError e = stale_conflict_review_error();
  e.message = "The selected variant_id is not present in this conflict snapshot";
  e.details["repair_guidance"] =
      "Use an exact /variants/*/variant_id from conflicts.get for this conflict_id, preferably through a source "
      "binding instead of retyping the identifier. Changing expected_revision alone cannot repair an unknown "
      "variant. The current snapshot still requires the ordinary version and preview checks.";
  e.details["reason"] = "unknown_variant";
  return e;
}

}  // namespace quillet::documents
