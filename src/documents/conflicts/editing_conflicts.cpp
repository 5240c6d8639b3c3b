#include "documents/conflicts/editing_conflicts.h"

#include <cerrno>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/text.h"
#include "core/uuid.h"
#include "documents/store/paths.h"

namespace quillet::documents {

std::string editing_conflict_id(std::string_view owner, std::string_view recovery_id) {
  core::json::TextWriter w;
  w.begin_array();
  w.string(owner);
  w.string(recovery_id);
  w.end_array();
  return "editing:" + core::base64url_encode(w.text());
}

core::ApiError invalid_editing_conflict_id_error() {
  nlohmann::json details = nlohmann::json::object();
  details["argument_path"] = "conflict_id";
  details["repair_operations"] = nlohmann::json::array({"conflicts.list"});
  details["repair_guidance"] =
      "Copy the exact conflict_id from conflicts.list/get, recovery metadata or the editor receipt using an "
      "output/pointer reference. It is opaque; do not shorten, reconstruct or decode it to form another ID.";
  return core::ApiError::make(core::ErrorCode::InvalidArgument,
                              "Invalid editing conflict identity. Use the complete conflict_id returned by the "
                              "application.",
                              false, std::move(details));
}

std::expected<EditingIdentity, core::ApiError> parse_editing_conflict_id(std::string_view conflict_id) {
  constexpr std::string_view kPrefix = "editing:";
  auto refuse = [] { return std::unexpected(invalid_editing_conflict_id_error()); };
  if (!conflict_id.starts_with(kPrefix)) return refuse();
  auto bytes = core::base64url_decode(conflict_id.substr(kPrefix.size()));
  if (!bytes) return refuse();
  auto pair = core::json::decode_text<std::vector<std::string>>(*bytes);
  if (!pair || pair->size() != 2) return refuse();
  EditingIdentity identity{std::move((*pair)[0]), std::move((*pair)[1])};
  if (editing_conflict_id(identity.owner, identity.recovery_id) != conflict_id) return refuse();
  if (!is_safe_document_id(identity.owner)) return refuse();
  if (!core::Uuid::parse_canonical(identity.recovery_id)) return refuse();
  return identity;
}

core::Result<std::string> retained_draft_relative_path(const std::filesystem::path& store_dir, std::string_view owner,
                                                       std::string_view recovery_id) {
  const std::string owner_folder = core::sha256_hex(owner);
  for (const std::filesystem::path& folder :
       {store_dir / "editing-recovery", store_dir / "editing-recovery" / owner_folder}) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(folder, ec);
    if (ec) {
      if (ec == std::errc::no_such_file_or_directory) continue;
      return core::fail(core::concat({"Cannot inspect ", folder.string(), ": ", ec.message()}));
    }
    if (status.type() == std::filesystem::file_type::not_found) continue;
    if (status.type() != std::filesystem::file_type::directory) {
      return core::fail(core::into_error(
          core::ApiError::make(core::ErrorCode::Forbidden, "Invalid retained draft directory", false)));
    }
  }
  if (!core::Uuid::parse_canonical(recovery_id)) return core::fail("Invalid recovery identity");
  return core::concat({"editing-recovery/", owner_folder, "/", recovery_id, ".md"});
}

const core::json::RecordSpec& describe(const RetainedDraftMetadata*) {
  using M = RetainedDraftMetadata;
  static const auto spec = core::json::record<M>("Metadata", core::json::open)
                               .field<&M::memo_id>("memoId")
                               .field<&M::text_layer>("textLayer")
                               .field<&M::baseline_revision>("baselineRevision")
                               .field<&M::title>("title")
                               .field<&M::updated_at>("updatedAt")
                               .field<&M::saved>("saved")
                               .field<&M::base>("base")
                               .field<&M::saved_by_agent>("savedByAgent", core::json::defaulted)
                               .field<&M::files>("files", core::json::defaulted)
                               .field<&M::audio>("audio", core::json::defaulted)
                               .build();
  return spec;
}

core::Result<RetainedEditingConflict> load_retained_editing_conflict(const std::filesystem::path& store_dir,
                                                                     const EditingIdentity& identity) {
  const std::filesystem::path path =
      store_dir / "editing-recovery" / core::sha256_hex(identity.owner) / (identity.recovery_id + ".md");
  const std::string bytes = QUILLET_TRY(read_document_file(path));
  RetainedEditingConflict retained;
  retained.identity = identity;
  retained.draft = QUILLET_TRY(decode_document(bytes));
  if (retained.draft.kind != "note" || retained.draft.id != identity.recovery_id)
    return core::fail("Retained draft owner mismatch");
  auto metadata = core::json::decode_value<RetainedDraftMetadata>(retained.draft.metadata);
  if (!metadata) return core::fail(std::move(metadata.error().message));
  retained.metadata = std::move(*metadata);
  if (retained.metadata.memo_id != identity.owner) return core::fail("Retained draft owner mismatch");
  if (retained.metadata.text_layer != "source" && retained.metadata.text_layer != "processed")
    return core::fail("Invalid recovery text layer");
  if (retained.metadata.saved) retained.saved = QUILLET_TRY(decode_document(*retained.metadata.saved));

  auto current = read_document_file(store_dir / "library" / document_relative_path("note", identity.owner));
  if (current) {
    retained.current = QUILLET_TRY(decode_document(*current));
  } else if (!current.error().is_os_error(ENOENT)) {
    return core::fail(std::move(current).error());
  }
  return retained;
}

namespace {

bool same_version(const Document& a, const Document& b) {
  return a.body == b.body && core::json::json_equal(a.metadata, b.metadata);
}

}  // namespace

core::Result<LoadedConflict> build_editing_conflict(RetainedEditingConflict retained) {
  using application_api_types::ConflictChoiceKind;
  using application_api_types::ConflictVariantSource;
  // The owner is the memo the draft belongs to, as its current saved note names it when there is one.
  application_api_types::ConflictOwner owner{application_api_types::ConflictDocumentKind::Memo,
                                             retained.identity.owner};
  if (retained.current) {
    auto named = owner_of_reviewed_document(*retained.current);
    if (!named) return core::fail(core::into_error(std::move(named).error()));
    owner = std::move(*named);
  }

  std::optional<Document> live = retained.current;
  std::vector<ConflictVersion> versions;
  versions.push_back({"local", "Your version", std::move(retained.draft), ConflictVariantSource::Local});
  const bool current_differs =
      retained.current && (!retained.saved || !same_version(*retained.current, *retained.saved));
  if (retained.saved) {
    const bool by_agent = retained.metadata.saved_by_agent;
    versions.push_back({"saved", by_agent ? "Agent" : "Saved version at conflict", std::move(*retained.saved),
                        by_agent ? ConflictVariantSource::Agent : ConflictVariantSource::Saved});
  }
  if (current_differs) {
    versions.push_back(
        {"current", "Current saved version", std::move(*retained.current), ConflictVariantSource::Saved});
  }
  if (versions.size() < 2) return core::fail("Retained draft has no saved version to compare");
  LoadedConflict loaded = QUILLET_TRY(make_loaded_conflict(
      editing_conflict_id(retained.identity.owner, retained.identity.recovery_id), std::move(versions), std::nullopt));
  loaded.live_document = std::move(live);
  loaded.draft_text_layer = retained.metadata.text_layer;
  auto& snapshot = loaded.snapshot;
  snapshot.source = application_api_types::ConflictSource::Editing;
  snapshot.kind = application_api_types::ConflictKind::ChangedCopies;
  snapshot.owner = std::move(owner);
  snapshot.title = std::move(retained.metadata.title);
  snapshot.local_available = true;
  snapshot.available_choices = {ConflictChoiceKind::Local, ConflictChoiceKind::Remote, ConflictChoiceKind::Merge,
                                ConflictChoiceKind::Later};
  return loaded;
}

}  // namespace quillet::documents
