#include "documents/editor_recovery/drafts.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/text.h"
#include "core/time.h"
#include "core/uuid.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/verified_loading.h"
#include "documents/memo_loading.h"
#include "documents/store/file_batch.h"
#include "documents/store/file_io.h"
#include "documents/store/listing.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace fs = std::filesystem;

const core::json::RecordSpec& describe(const RecoverySummary*) {
  using S = RecoverySummary;
  static const auto spec = core::json::record<S>("RecoverySummary", core::json::closed)
                               .field<&S::recovery_id>("recoveryId")
                               .field<&S::revision>("revision")
                               .field<&S::text_layer>("textLayer")
                               .field<&S::title>("title")
                               .field<&S::updated_at>("updatedAt")
                               .field<&S::body_bytes>("bodyBytes")
                               .field<&S::conflict_id>("conflictId")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const RecoveryDraft*) {
  using D = RecoveryDraft;
  static const auto spec = core::json::record<D>("RecoveryDraft", core::json::closed)
                               .field<&D::summary>("summary")
                               .field<&D::memo_id>("memoId")
                               .field<&D::baseline_revision>("baselineRevision")
                               .field<&D::markdown>("markdown")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const RecoveryWrite*) {
  using W = RecoveryWrite;
  static const auto spec = core::json::record<W>("RecoveryWrite", core::json::open)
                               .field<&W::recovery_id>("recoveryId")
                               .field<&W::memo_id>("memoId")
                               .field<&W::text_layer>("textLayer")
                               .field<&W::baseline_revision>("baselineRevision")
                               .field<&W::title>("title")
                               .field<&W::markdown>("markdown")
                               .field<&W::expected_recovery_revision>("expectedRecoveryRevision")
                               .field<&W::operation_id>("operationId")
                               .build();
  return spec;
}

core::Error live_recovery_owner_missing() {
  return core::into_error(
      core::ApiError::make(core::ErrorCode::NotFound, "Live recovery owner no longer exists", false));
}

namespace {

constexpr std::string_view kDraftArea = "editing-recovery";

core::Error invalid_draft_directory() { return core::Error("Invalid retained draft directory"); }

bool is_text_layer(std::string_view layer) { return layer == "source" || layer == "processed"; }

core::Result<void> require_memo_row(core::Connection& c, std::string_view memo_id) {
  if (!QUILLET_TRY(load_memo_by_id(c, memo_id))) return core::fail(live_recovery_owner_missing());
  return {};
}

core::Result<RetainedDraftMetadata> decode_draft_metadata(const Document& draft) {
  auto metadata = core::json::decode_value<RetainedDraftMetadata>(draft.metadata);
  if (!metadata) return core::fail(std::move(metadata.error().message));
  return std::move(*metadata);
}

// The file text of a document with its checksum, after verifying it.
core::Result<std::string> verified_file_text(const Document& document) {
  QUILLET_TRY(verify_document_checksum(document));
  std::string text = QUILLET_TRY(encode_document(document, true));
  if (!core::is_valid_utf8(text)) return core::fail("Document is not UTF-8");
  return text;
}

core::Result<std::string> memo_revision(const Document& note) {
  return core::concat({"doc:", QUILLET_TRY(document_stable_checksum(note))});
}

bool is_operation_id(std::string_view id) {
  return id.size() == 64 && std::ranges::all_of(id, [](char ch) { return core::is_ascii_hex_digit(ch); });
}

bool string_member_is(const nlohmann::json& object, std::string_view key, std::string_view expected) {
  const auto found = object.find(std::string(key));
  return found != object.end() && found->is_string() && found->get_ref<const std::string&>() == expected;
}

// Whether the receipt of `operation_id` shows an outside client's operation whose result holds the memo at
// `revision`. Anything missing or malformed on the way means no.
bool saved_by_agent(const fs::path& store_dir, std::string_view operation_id, std::string_view memo_id,
                    std::string_view revision) {
  if (!is_operation_id(operation_id)) return false;
  auto bytes = read_store_file(store_dir / "operations" / core::concat({operation_id, ".json"}));
  if (!bytes) return false;
  const nlohmann::json receipt = nlohmann::json::parse(*bytes, nullptr, false);
  if (!receipt.is_object()) return false;
  const auto client = receipt.find("client_id");
  if (client == receipt.end() || !client->is_string() || *client == "internal:native-ui") return false;
  const auto result = receipt.find("result");
  if (result == receipt.end() || !result->is_object()) return false;
  if (const auto memo = result->find("memo"); memo != result->end() && memo->is_object() &&
                                              string_member_is(*memo, "memo_id", memo_id) &&
                                              string_member_is(*memo, "revision", revision)) {
    return true;
  }
  const auto resources = result->find("resources");
  if (resources == result->end() || !resources->is_array()) return false;
  return std::ranges::any_of(*resources, [&](const nlohmann::json& resource) {
    return resource.is_object() && string_member_is(resource, "kind", "memo") &&
           string_member_is(resource, "resource_id", memo_id) && string_member_is(resource, "revision", revision);
  });
}

core::Result<Document> read_library_note(const fs::path& store_dir, std::string_view memo_id) {
  return load_document_file(store_dir / "library" / document_relative_path("note", memo_id));
}

RecoverySummary summary_of(const Document& draft, const RetainedDraftMetadata& metadata) {
  return RecoverySummary{draft.id,
                         draft.checksum,
                         metadata.text_layer,
                         metadata.title,
                         metadata.updated_at,
                         draft.body.size(),
                         editing_conflict_id(metadata.memo_id, draft.id)};
}

// Merges the attachments of the live note and of the snapshots the metadata keeps.
core::Result<void> merge_snapshot_assets(RetainedDraftMetadata& metadata, const Document* live) {
  if (live != nullptr) merge_recovery_assets(metadata, *live);
  for (const std::optional<std::string>* snapshot : {&metadata.saved, &metadata.base}) {
    if (*snapshot) merge_recovery_assets(metadata, QUILLET_TRY(decode_verified_document(**snapshot)));
  }
  return {};
}

core::Result<std::string> encode_draft(std::string_view recovery_id, const RetainedDraftMetadata& metadata,
                                       std::string markdown) {
  Document draft =
      QUILLET_TRY(make_checksummed_document("note", recovery_id, core::json::to_value(metadata), std::move(markdown)));
  return encode_document(draft, true);
}

}  // namespace

core::Result<fs::path> recovery_owner_directory(const fs::path& store_dir, std::string_view memo_id) {
  const fs::path owner = store_dir / kDraftArea / core::sha256_hex(memo_id);
  for (const fs::path& folder : {store_dir / kDraftArea, owner}) {
    const auto type = QUILLET_TRY(core::file_type_at(folder, false));
    if (!type) break;
    if (*type != S_IFDIR) return core::fail(invalid_draft_directory());
  }
  return owner;
}

core::Result<std::string> recovery_draft_relative_path(const fs::path& store_dir, std::string_view memo_id,
                                                       std::string_view recovery_id) {
  const core::Uuid uuid = QUILLET_TRY(core::Uuid::parse_lenient(recovery_id));
  if (uuid.to_string() != recovery_id) return core::fail("Invalid recovery identity");
  QUILLET_TRY(recovery_owner_directory(store_dir, memo_id));
  return core::concat({kDraftArea, "/", core::sha256_hex(memo_id), "/", recovery_id, ".md"});
}

core::Result<RecoveryDraft> read_recovery_draft(const fs::path& store_dir, std::string_view memo_id,
                                                std::string_view recovery_id) {
  const std::string path = QUILLET_TRY(recovery_draft_relative_path(store_dir, memo_id, recovery_id));
  Document draft = QUILLET_TRY(load_document_file(store_dir / path));
  RetainedDraftMetadata metadata = QUILLET_TRY(decode_draft_metadata(draft));
  if (draft.kind != "note" || draft.id != recovery_id || metadata.memo_id != memo_id)
    return core::fail("Recovery ownership changed");
  if (!is_text_layer(metadata.text_layer)) return core::fail("Invalid recovery text layer");
  RecoveryDraft result{summary_of(draft, metadata), metadata.memo_id, metadata.baseline_revision,
                       std::move(draft.body)};
  return result;
}

core::Result<std::vector<RecoverySummary>> list_recovery_drafts(core::Connection& c, const fs::path& store_dir,
                                                                std::string_view memo_id) {
  QUILLET_TRY(require_memo_row(c, memo_id));
  const fs::path owner = QUILLET_TRY(recovery_owner_directory(store_dir, memo_id));
  if (!QUILLET_TRY(core::file_type_at(owner, true))) return std::vector<RecoverySummary>{};
  std::vector<RecoverySummary> summaries;
  for (const StoreEntry& entry : QUILLET_TRY(list_store_entries(owner))) {
    if (is_store_temporary_name(entry.name)) continue;
    if (entry.type != StoreEntryType::regular) return core::fail("Invalid recovery file");
    const std::string_view name = entry.name;
    if (!core::is_valid_utf8(name) || !name.ends_with(".md")) return core::fail("Invalid recovery filename");
    RecoveryDraft draft = QUILLET_TRY(read_recovery_draft(store_dir, memo_id, name.substr(0, name.size() - 3)));
    summaries.push_back(std::move(draft.summary));
  }
  std::ranges::sort(summaries, [](const RecoverySummary& a, const RecoverySummary& b) {
    if (a.updated_at != b.updated_at) return a.updated_at > b.updated_at;
    return a.recovery_id < b.recovery_id;
  });
  return summaries;
}

core::Result<RetainedDraftMetadata> build_recovery_metadata(const fs::path& store_dir, const RecoveryWrite& write) {
  const Document live = QUILLET_TRY(read_library_note(store_dir, write.memo_id));
  std::optional<Document> base;
  if (auto previous = load_document_file(store_dir / "recovery" / document_relative_path(live.kind, live.id))) {
    auto revision = memo_revision(*previous);
    if (revision && *revision == write.baseline_revision) base = std::move(*previous);
  }
  RetainedDraftMetadata metadata;
  metadata.memo_id = write.memo_id;
  metadata.text_layer = write.text_layer;
  metadata.baseline_revision = write.baseline_revision;
  metadata.title = write.title;
  metadata.updated_at = core::format_rfc3339(core::utc_now());
  if (write.operation_id) {
    auto current = memo_revision(live);
    metadata.saved_by_agent = current && saved_by_agent(store_dir, *write.operation_id, write.memo_id, *current);
  }
  metadata.saved = QUILLET_TRY(verified_file_text(live));
  if (base) metadata.base = QUILLET_TRY(verified_file_text(*base));
  return metadata;
}

void merge_recovery_assets(RetainedDraftMetadata& metadata, const Document& document) {
  if (!document.metadata.is_object()) return;
  const auto files = document.metadata.find("files");
  if (files != document.metadata.end() && files->is_array()) {
    for (const nlohmann::json& entry : *files) {
      const bool known = std::ranges::any_of(
          metadata.files, [&](const nlohmann::json& kept) { return core::json::json_equal(kept, entry); });
      if (!known) metadata.files.push_back(entry);
    }
  }
  if (metadata.audio.is_null()) {
    if (const auto audio = document.metadata.find("audio"); audio != document.metadata.end()) metadata.audio = *audio;
  }
}

core::Result<RecoverySummary> retain_recovery_draft(core::Connection& c, const fs::path& store_dir,
                                                    const RecoveryWrite& write) {
  QUILLET_TRY(require_memo_row(c, write.memo_id));
  if (!is_text_layer(write.text_layer)) return core::fail("Invalid recovery text layer");
  if (write.baseline_revision.empty()) return core::fail("Invalid recovery provenance");
  const std::string path = QUILLET_TRY(recovery_draft_relative_path(store_dir, write.memo_id, write.recovery_id));

  RetainedDraftMetadata metadata;
  if (QUILLET_TRY(store_entry_exists(store_dir / path))) {
    const RecoveryDraft stored = QUILLET_TRY(read_recovery_draft(store_dir, write.memo_id, write.recovery_id));
    constexpr std::string_view kChanged = "Recovered draft changed; reread it before replacing";
    if (write.expected_recovery_revision && *write.expected_recovery_revision != stored.summary.revision)
      return core::fail(std::string(kChanged));
    if (stored.markdown == write.markdown && stored.summary.title == write.title &&
        stored.summary.text_layer == write.text_layer && stored.baseline_revision == write.baseline_revision) {
      return stored.summary;
    }
    if (!write.expected_recovery_revision) return core::fail(std::string(kChanged));
    metadata = QUILLET_TRY(decode_draft_metadata(QUILLET_TRY(load_document_file(store_dir / path))));
    if (!metadata.saved) metadata = QUILLET_TRY(build_recovery_metadata(store_dir, write));
  } else {
    if (write.expected_recovery_revision) return core::fail("Recovered draft no longer exists");
    metadata = QUILLET_TRY(build_recovery_metadata(store_dir, write));
  }
  metadata.title = write.title;
  metadata.updated_at = core::format_rfc3339(core::utc_now());
  const Document live = QUILLET_TRY(read_library_note(store_dir, write.memo_id));
  QUILLET_TRY(merge_snapshot_assets(metadata, &live));
  std::string bytes = QUILLET_TRY(encode_draft(write.recovery_id, metadata, write.markdown));
  QUILLET_TRY(commit_document_file_changes(store_dir, {{path, std::move(bytes)}}));
  return QUILLET_TRY(read_recovery_draft(store_dir, write.memo_id, write.recovery_id)).summary;
}

core::Result<std::string> retained_draft_store_path(const fs::path& store_dir, const Document& draft) {
  const RetainedDraftMetadata metadata = QUILLET_TRY(decode_draft_metadata(draft));
  if (draft.kind != "note") return core::fail("Invalid retained draft kind");
  for (const std::optional<std::string>* snapshot : {&metadata.saved, &metadata.base}) {
    if (!*snapshot) continue;
    const Document document = QUILLET_TRY(decode_verified_document(**snapshot));
    if (document.kind != "note" || document.id != metadata.memo_id)
      return core::fail("Retained snapshot owner mismatch");
  }
  return recovery_draft_relative_path(store_dir, metadata.memo_id, draft.id);
}

core::Result<void> upgrade_retained_drafts(core::Connection& c, const fs::path& store_dir) {
  const fs::path root = store_dir / kDraftArea;
  const auto root_type = QUILLET_TRY(core::file_type_at(root, false));
  if (!root_type) return {};
  if (*root_type != S_IFDIR) return core::fail(invalid_draft_directory());
  for (const StoreEntry& owner : QUILLET_TRY(list_store_entries(root))) {
    if (owner.type != StoreEntryType::directory) return core::fail("Invalid retained owner directory");
    const fs::path owner_dir = root / owner.name;
    for (const StoreEntry& entry : QUILLET_TRY(list_store_entries(owner_dir))) {
      if (!core::utf8_lossy(entry.name).ends_with(".md")) continue;
      if (entry.type != StoreEntryType::regular) return core::fail("Invalid retained draft file");
      const Document draft = QUILLET_TRY(load_document_file(owner_dir / entry.name));
      const std::string path = QUILLET_TRY(retained_draft_store_path(store_dir, draft));
      if ((store_dir / path).lexically_normal() != (owner_dir / entry.name).lexically_normal())
        return core::fail("Retained draft owner mismatch");
      const RetainedDraftMetadata old = QUILLET_TRY(decode_draft_metadata(draft));
      if (old.saved) continue;
      if (!QUILLET_TRY(load_memo_by_id(c, old.memo_id))) continue;
      const RecoveryWrite write{draft.id, old.memo_id, old.text_layer, old.baseline_revision, old.title,
                                draft.body, std::nullopt, std::nullopt};
      RetainedDraftMetadata fresh = QUILLET_TRY(build_recovery_metadata(store_dir, write));
      QUILLET_TRY(merge_snapshot_assets(fresh, nullptr));
      std::string bytes = QUILLET_TRY(encode_draft(draft.id, fresh, draft.body));
      QUILLET_TRY(commit_document_file_changes(store_dir, {{path, std::move(bytes)}}));
    }
  }
  return {};
}

}  // namespace quillet::documents
