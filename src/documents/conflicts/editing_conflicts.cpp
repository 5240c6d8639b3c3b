#include "documents/conflicts/editing_conflicts.h"

#include <cerrno>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/json/members.h"
#include "core/text.h"
#include "core/uuid.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/verified_loading.h"
#include "documents/comparison/related_data.h"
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
  const auto memo_note = [&](const Document& snapshot) {
    return snapshot.kind == "note" && snapshot.id == identity.owner;
  };
  if (retained.metadata.saved) {
    retained.saved = QUILLET_TRY(decode_verified_document(*retained.metadata.saved));
    if (!memo_note(*retained.saved)) return core::fail("Retained comparison owner changed");
  }
  if (retained.metadata.base) {
    retained.base = QUILLET_TRY(decode_verified_document(*retained.metadata.base));
    if (!memo_note(*retained.base)) return core::fail("Retained baseline owner changed");
  }

  auto current = read_document_file(store_dir / "library" / document_relative_path("note", identity.owner));
  if (current) {
    retained.current = QUILLET_TRY(decode_verified_document(*current));
  } else if (!current.error().is_os_error(ENOENT)) {
    return core::fail(std::move(current).error());
  }
  return retained;
}

core::Result<Document> note_document_for_text_layer(std::string_view layer, const Document& note) {
  nlohmann::json metadata = note.metadata.is_object() ? note.metadata : nlohmann::json::object();
  nlohmann::json& memo = metadata["memo"];
  if (!memo.is_object()) memo = nlohmann::json::object();
  std::string body;
  if (const std::string* text = core::json::find_string_member(memo, core::concat({layer, "_text"}))) body = *text;
  memo["last_text_layer"] = std::string(layer);
  return make_checksummed_document("note", note.id, std::move(metadata), std::move(body));
}

core::Result<Document> retained_draft_note(const RetainedEditingConflict& retained) {
  const std::optional<Document>& baseline =
      retained.base ? retained.base : retained.saved ? retained.saved : retained.current;
  if (!baseline) return core::fail("Retained draft has no saved version to compare");
  const RetainedDraftMetadata& record = retained.metadata;
  const std::string& markdown = retained.draft.body;

  nlohmann::json metadata = baseline->metadata.is_object() ? baseline->metadata : nlohmann::json::object();
  nlohmann::json& memo = metadata["memo"];
  if (!memo.is_object()) memo = nlohmann::json::object();
  memo["title"] = record.title;
  memo[core::concat({record.text_layer, "_text"})] = markdown;
  memo["last_text_layer"] = record.text_layer;
  const Document draft =
      QUILLET_TRY(make_checksummed_document("note", retained.identity.owner, std::move(metadata), markdown));

  // The attachments the draft kept join the baseline's own where its Markdown names them.
  Document kept = *baseline;
  if (!kept.metadata.is_object()) kept.metadata = nlohmann::json::object();
  kept.metadata["files"] = record.files;
  return carry_referenced_attachments(draft, kept, markdown);
}

namespace {

// The version a review shows for a document: the fingerprint of its file.
core::Result<std::string> shown_version(const Document& document) {
  return review_fingerprint(QUILLET_TRY(encode_document(document, true)));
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

  // Every version is shown in the text layer the draft edits.
  const std::string& layer = retained.metadata.text_layer;
  Document draft = QUILLET_TRY(retained_draft_note(retained));
  std::optional<Document> saved;
  if (retained.saved) saved = QUILLET_TRY(note_document_for_text_layer(layer, *retained.saved));
  std::optional<Document> current;
  if (retained.current) current = QUILLET_TRY(note_document_for_text_layer(layer, *retained.current));
  bool current_differs = current.has_value();
  if (current && saved) current_differs = QUILLET_TRY(shown_version(*current)) != QUILLET_TRY(shown_version(*saved));

  std::vector<ConflictVersion> versions;
  versions.push_back({"local", "Your version", std::move(draft), ConflictVariantSource::Local});
  if (saved) {
    const bool by_agent = retained.metadata.saved_by_agent;
    versions.push_back({"saved", by_agent ? "Agent" : "Saved version at conflict", std::move(*saved),
                        by_agent ? ConflictVariantSource::Agent : ConflictVariantSource::Saved});
  }
  if (current_differs) {
    versions.push_back({"current", "Current saved version", std::move(*current), ConflictVariantSource::Saved});
  }
  if (versions.size() < 2) return core::fail("Retained draft has no saved version to compare");
  std::optional<std::string> observed;
  if (retained.current) observed = retained.current->checksum;
  LoadedConflict loaded = QUILLET_TRY(make_loaded_conflict(
      editing_conflict_id(retained.identity.owner, retained.identity.recovery_id), std::move(versions), observed));
  loaded.live_document = std::move(retained.current);
  loaded.draft_text_layer = layer;
  loaded.draft_revision = QUILLET_TRY(compute_document_checksum(retained.draft));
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
