#include "documents/conflicts/loaded_conflict.h"

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/members.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/codec/verified_loading.h"
#include "documents/comparison/related_data.h"
#include "documents/review/conflict_review.h"

namespace quillet::documents {

using application_api_types::ConflictSnapshot;
using application_api_types::ConflictVariant;

core::Result<LoadedConflict> make_loaded_conflict(std::string conflict_id, std::vector<ConflictVersion> versions,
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
    variant.source = v.source;
    variant.version = review_fingerprint(QUILLET_TRY(encode_document(v.content, true)));
    variant.verified = verify_document_checksum(v.content).has_value();
    variant.mergeable = v.content.kind == "note";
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

std::expected<application_api_types::ConflictOwner, core::ApiError> owner_of_reviewed_document(
    const Document& document) {
  using application_api_types::ConflictDocumentKind;
  const auto owner = [&](ConflictDocumentKind kind) { return application_api_types::ConflictOwner{kind, document.id}; };
  if (document.kind == "note") return owner(ConflictDocumentKind::Memo);
  if (document.kind == "folder") return owner(ConflictDocumentKind::Folder);
  if (document.kind == "run") return owner(ConflictDocumentKind::Report);
  if (document.kind == "label") {
    const std::string* kind = core::json::find_string_member(document.metadata, "kind");
    if (kind && *kind == "tag") return owner(ConflictDocumentKind::Tag);
    if (kind && *kind == "category") return owner(ConflictDocumentKind::Category);
    return std::unexpected(
        core::ApiError::make(core::ErrorCode::InvalidArgument, "Invalid reviewed label kind", false));
  }
  return std::unexpected(core::ApiError::make(core::ErrorCode::InvalidArgument, "Invalid reviewed owner kind", false));
}

std::string conflict_title(const Document& document) {
  if (const nlohmann::json* memo = core::json::find_member(document.metadata, "memo")) {
    const std::string* title = core::json::find_string_member(*memo, "title");
    if (title && !title->empty()) return *title;
  }
  for (const char* key : {"name", "user_request"}) {
    if (const std::string* text = core::json::find_string_member(document.metadata, key)) return *text;
  }
  if (document.body.empty()) return document.id;
  std::string_view line(document.body);
  if (const auto end = line.find('\n'); end != std::string_view::npos) {
    line = line.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  return std::string(line);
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
