// The editor's recovery drafts: unsaved text of a memo kept as a note document at
// "editing-recovery/" + sha256_hex(memo id) + "/" + recovery id + ".md" under the store's root, whose metadata is a
// RetainedDraftMetadata (documents/conflicts/editing_conflicts.h) and whose checksum is the draft's revision.
//
// Reading, listing, writing and the start-up upgrade of older drafts. The operations that take a connection run
// while the caller holds the application database, which serialises writes of one draft; files are replaced only
// through pending batches, so a reader never sees half a draft.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"
#include "documents/codec/document.h"
#include "documents/conflicts/editing_conflicts.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// The summary of one draft, keys in this order.
struct RecoverySummary {
  std::string recovery_id;
  std::string revision;  // the draft document's checksum
  std::string text_layer;
  std::string title;
  std::string updated_at;
  std::uint64_t body_bytes = 0;
  std::string conflict_id;  // editing_conflict_id of the memo and the recovery id
  bool operator==(const RecoverySummary&) const = default;
};
const core::json::RecordSpec& describe(const RecoverySummary*);

// One whole draft.
struct RecoveryDraft {
  RecoverySummary summary;
  std::string memo_id;
  std::string baseline_revision;
  std::string markdown;
};
const core::json::RecordSpec& describe(const RecoveryDraft*);

// The request to write a draft.
struct RecoveryWrite {
  std::string recovery_id;
  std::string memo_id;
  std::string text_layer;
  std::string baseline_revision;
  std::string title;
  std::string markdown;
  std::optional<std::string> expected_recovery_revision;
  std::optional<std::string> operation_id;
};
const core::json::RecordSpec& describe(const RecoveryWrite*);

// NOT_FOUND "Live recovery owner no longer exists", not retryable.
core::Error live_recovery_owner_missing();

// The absolute path of the memo's draft folder, after checking without following links that "editing-recovery"
// and that folder, where they exist, are plain folders ("Invalid retained draft directory"
// otherwise). A missing folder is no error.
core::Result<std::filesystem::path> recovery_owner_directory(const std::filesystem::path& store_dir,
                                                             std::string_view memo_id);

// "editing-recovery/<sha256_hex(memo id)>/<recovery id>.md". The recovery id must be a UUID in its canonical
// lower-case hyphenated form: one that is no UUID fails with the UUID parser's error, one written another way
// (upper case, braces, "urn:uuid:", no hyphens) with "Invalid recovery identity". Then the folder checks.
core::Result<std::string> recovery_draft_relative_path(const std::filesystem::path& store_dir,
                                                       std::string_view memo_id, std::string_view recovery_id);

// Reads one draft: the path rules above, the file read and verified (a missing file is the system's not-found
// error), its metadata decoded, then "Recovery ownership changed" unless it is a note with this recovery id that
// names this memo, and "Invalid recovery text layer" unless its layer is "source" or "processed".
core::Result<RecoveryDraft> read_recovery_draft(const std::filesystem::path& store_dir, std::string_view memo_id,
                                                std::string_view recovery_id);

// The memo's drafts, newest "updatedAt" first, equal times by recovery id ascending (bytes). The memo row must
// exist (live_recovery_owner_missing). No draft folder: none. Every entry must be a regular file ("Invalid
// recovery file") with a UTF-8 name ending ".md" ("Invalid recovery filename") holding a readable draft;
// temporary files of interrupted writes (is_store_temporary_name) are passed over. One bad draft fails the list.
core::Result<std::vector<RecoverySummary>> list_recovery_drafts(core::Connection& c,
                                                                const std::filesystem::path& store_dir,
                                                                std::string_view memo_id);

// The metadata of a new draft: the memo's library note as `saved`; as `base` the memo's previous version when
// "doc:" + its stable checksum equals the write's baseline revision; `savedByAgent` when the operation receipt
// "operations/<operation id>.json" (64 hexadecimal digits) shows an outside client's result that holds the memo
// at its current revision; `files` empty, `audio` null, `updatedAt` now. A missing or unusable previous version
// or receipt only means no base or false; failing to read or encode the library note fails the build.
core::Result<RetainedDraftMetadata> build_recovery_metadata(const std::filesystem::path& store_dir,
                                                            const RecoveryWrite& write);

// Appends to `files` each element of the document's metadata "files" array not equal (as JSON) to one already
// there, and takes the document's "audio" when `audio` has none yet (a null counts as none).
void merge_recovery_assets(RetainedDraftMetadata& metadata, const Document& document);

// Writes a draft under its revision rules: the memo row must exist, the layer be "source" or "processed"
// ("Invalid recovery text layer"), the baseline revision not be empty ("Invalid recovery provenance"). An existing
// draft: an expected revision that differs, or none while the content differs, fails with "Recovered draft
// changed; reread it before replacing"; the same markdown, title, layer and baseline return its summary and write
// nothing; a replacement keeps the stored provenance (rebuilt only when `saved` is null) and takes the new title.
// A missing draft with an expected revision fails with "Recovered draft no longer exists". The attachments of the
// live note, the saved and the base documents are merged in, and the draft is written through one pending batch.
// Returns the stored draft's summary.
core::Result<RecoverySummary> retain_recovery_draft(core::Connection& c, const std::filesystem::path& store_dir,
                                                    const RecoveryWrite& write);

// Where a draft document found elsewhere belongs: its metadata must decode, it must be a note ("Invalid retained
// draft kind"), its `saved` and `base` texts must decode as notes of its memo ("Retained snapshot owner
// mismatch"); then recovery_draft_relative_path of its memo and its id.
core::Result<std::string> retained_draft_store_path(const std::filesystem::path& store_dir, const Document& draft);

// The start-up upgrade: every draft of "editing-recovery" (the strict walk: "Invalid retained draft directory",
// "Invalid retained owner directory", "Invalid retained draft file", "Retained draft owner mismatch") whose
// metadata has no `saved` and whose memo row still exists is rewritten with fresh provenance
// (build_recovery_metadata with its own layer, baseline and title) and the attachments of its snapshots, each draft
// in a batch of its own. Stops at the first failure; drafts upgraded before it stay upgraded.
core::Result<void> upgrade_retained_drafts(core::Connection& c, const std::filesystem::path& store_dir);

}  // namespace quillet::documents
