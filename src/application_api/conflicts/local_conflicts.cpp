#include "application_api/conflicts/local_conflicts.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/crypto.h"
#include "core/json/codec.h"
#include "db/db.h"
#include "documents/conflicts/editing_conflicts.h"
#include "documents/conflicts/previous_versions.h"
#include "documents/memo_loading.h"
#include "documents/previous/previous_versions.h"
#include "documents/store/paths.h"

namespace quillet::application_api {

namespace fs = std::filesystem;
using core::ApiError;
using core::ErrorCode;
using documents::LoadedConflict;
using documents::PreviousIdentity;

namespace {

std::unexpected<core::Error> api_failure(ApiError e) { return std::unexpected(core::into_error(std::move(e))); }

std::unexpected<core::Error> invalid_argument(std::string message) {
  return api_failure(ApiError::make(ErrorCode::InvalidArgument, std::move(message), false));
}

std::unexpected<core::Error> os_failure(const std::error_code& ec) { return core::fail(core::Error::os(ec.value())); }

ApiError retained_copy_unavailable() {
  nlohmann::json details = nlohmann::json::object();
  details["reason"] = "retained_copy_unavailable";
  details["repair_operations"] = nlohmann::json::array({"conflicts.list", "recovery.list"});
  details["repair_guidance"] =
      "List current conflicts or retained drafts for the same memo. A resolved or discarded copy is no longer "
      "readable; do not retry its old conflict_id or recreate it to satisfy an already completed action.";
  return ApiError::make(ErrorCode::NotFound, "This retained editing conflict is no longer available", false,
                        std::move(details));
}

core::Result<LoadedConflict> load_editing_conflict(const fs::path& store_dir, std::string_view conflict_id) {
  auto identity = documents::parse_editing_conflict_id(conflict_id);
  if (!identity) return api_failure(std::move(identity).error());
  if (auto checked = documents::retained_draft_relative_path(store_dir, identity->owner, identity->recovery_id);
      !checked) {
    return core::fail(std::move(checked).error());
  }
  auto retained = documents::load_retained_editing_conflict(store_dir, *identity);
  if (!retained) {
    if (retained.error().is_os_error(ENOENT)) return api_failure(retained_copy_unavailable());
    return core::fail(std::move(retained).error());
  }
  return documents::build_editing_conflict(std::move(*retained));
}

std::unexpected<core::Error> no_previous_version() {
  return api_failure(
      ApiError::make(ErrorCode::NotFound, "There is no supported previous version for this live owner", false));
}

bool is_previous_kind(std::string_view kind) {
  return kind == "note" || kind == "run" || kind == "label" || kind == "folder";
}

// Whether `path` equals `dir` or lies below it, compared by whole components.
bool lies_within(const fs::path& path, const fs::path& dir) {
  auto p = path.begin();
  for (auto d = dir.begin(); d != dir.end(); ++d, ++p) {
    if (d->empty()) continue;  // a trailing separator of the directory
    if (p == path.end() || *p != *d) return false;
  }
  return true;
}

core::Result<LoadedConflict> load_previous_conflict(db::AppDatabase& database, const fs::path& store_dir,
                                                    std::string_view conflict_id) {
  constexpr std::string_view kPrefix = "previous:";
  const std::string_view token = conflict_id.substr(kPrefix.size());

  auto bytes = core::base64url_decode(token);
  if (!bytes) return invalid_argument("Invalid saved-version review identity");
  auto decoded = core::json::decode_text<PreviousIdentity>(*bytes);
  if (!decoded) return invalid_argument("Invalid saved-version review identity");
  const PreviousIdentity identity = std::move(*decoded);
  if (!is_previous_kind(identity.kind) || !documents::is_safe_document_id(identity.id))
    return invalid_argument("Invalid saved-version owner");
  if (core::base64url_encode(documents::encode_previous_identity(identity)) != token)
    return invalid_argument("Noncanonical saved-version review identity");

  // Bring the store up to date with the database before reading it, under the storage gate.
  QUILLET_TRY(database.with_storage([](core::Connection&) -> core::Result<void> { return {}; }));

  const std::string relative = "recovery/" + documents::document_relative_path(identity.kind, identity.id);
  const fs::path file = store_dir / relative;
  std::error_code ec;
  const bool exists = fs::exists(file, ec);
  if (ec) return os_failure(ec);
  if (!exists) return no_previous_version();
  const fs::path canonical_file = fs::canonical(file, ec);
  if (ec) return os_failure(ec);
  const fs::path canonical_store = fs::canonical(store_dir, ec);
  if (ec) return os_failure(ec);
  if (!lies_within(canonical_file, canonical_store)) return core::fail("Invalid previous-version file");

  // The previous version read and paired as the recovery view does: a blank earlier note, one equal to the live
  // document or one whose live document is gone offers nothing to review.
  documents::Document previous = QUILLET_TRY(documents::read_previous_version(store_dir, relative));
  const std::optional<std::string> modified = QUILLET_TRY(documents::previous_version_saved_at(file));
  auto pair = QUILLET_TRY(documents::load_previous_comparison(store_dir, std::move(previous), modified.value_or("")));
  if (!pair) return no_previous_version();
  return documents::build_previous_version_conflict(std::move(pair->current), std::move(pair->previous), modified);
}

}  // namespace

core::Result<LoadedConflict> load_local_conflict(db::AppDatabase& database, const fs::path& store_dir,
                                                 std::string_view conflict_id,
                                                 const std::optional<std::string>& expected_revision) {
  core::Result<LoadedConflict> loaded = [&]() -> core::Result<LoadedConflict> {
    if (conflict_id.starts_with("editing:")) return load_editing_conflict(store_dir, conflict_id);
    if (conflict_id.starts_with("previous:")) return load_previous_conflict(database, store_dir, conflict_id);
    return invalid_argument("Invalid saved-version review identity");
  }();
  if (!loaded) return loaded;
  // A memo under review must still be one that may be read: not gone, not an expired review draft.
  if (loaded->snapshot.owner.kind == application_api_types::ConflictDocumentKind::Memo) {
    QUILLET_TRY(database.with_connection([&](core::Connection& c) {
      return documents::check_memo_reviewable(c, loaded->snapshot.owner.resource_id);
    }));
  }
  if (expected_revision && *expected_revision != loaded->snapshot.revision)
    return api_failure(documents::stale_conflict_review_error());
  return loaded;
}

core::Result<LoadedConflict> load_local_conflict(std::string_view conflict_id,
                                                 const std::optional<std::string>& expected_revision) {
  return load_local_conflict(db::app_database(), documents::document_store_dir(), conflict_id, expected_revision);
}

core::Result<LocalConflictReview> local_conflict_review(LoadedConflict loaded) {
  if (loaded.snapshot.variants.size() < 2 || loaded.other_contents.empty()) {
    return core::fail("Conflict review has no version to compare");
  }
  if (!loaded.live_document) {
    return api_failure(ApiError::make(ErrorCode::NotFound, "Live recovery owner no longer exists", false));
  }
  LocalConflictReview review;
  if (loaded.draft_text_layer) {
    auto identity = documents::parse_editing_conflict_id(loaded.snapshot.conflict_id);
    if (!identity) return api_failure(std::move(identity).error());
    review.editing = ConflictEditingContext{std::move(*loaded.draft_text_layer), std::move(identity->owner),
                                            std::move(identity->recovery_id), loaded.draft_revision.value_or("")};
  }
  review.snapshot = std::move(loaded.snapshot);
  review.local_document = std::move(loaded.first_content);
  review.other_documents = std::move(loaded.other_contents);
  review.live_document = std::move(*loaded.live_document);
  return review;
}

core::Result<LocalConflictReview> load_local_conflict_review(db::AppDatabase& database, const fs::path& store_dir,
                                                             std::string_view conflict_id,
                                                             const std::optional<std::string>& expected_revision) {
  return local_conflict_review(QUILLET_TRY(load_local_conflict(database, store_dir, conflict_id, expected_revision)));
}

std::expected<ConflictVariantRef, ApiError> find_conflict_variant(const LoadedConflict& conflict,
                                                                  std::string_view variant_id) {
  const auto& variants = conflict.snapshot.variants;
  for (std::size_t k = 0; k < variants.size(); ++k) {
    if (variants[k].variant_id != variant_id) continue;
    const documents::Document* content = k == 0 ? &conflict.first_content : &conflict.other_contents[k - 1];
    return ConflictVariantRef{&variants[k], content};
  }
  return std::unexpected(documents::unknown_conflict_variant_error());
}

nlohmann::json write_conflict_result(application_api_types::ConflictSnapshot snapshot) {
  return documents::write_conflict_snapshot(snapshot);
}

}  // namespace quillet::application_api
