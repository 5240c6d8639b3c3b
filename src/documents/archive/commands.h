// The front end's commands over the archive and editing recovery: the Trash and previous-version listings, restore,
// purge, the archived document view, asset payloads, the library folder, the comparisons of a previous version and
// of an editing conflict, and the editor's recovery drafts.
//
// Each command reads its JSON arguments, does its work on the calling thread (the command layer runs it on a
// blocking thread and waits) and answers with the compact JSON text of its result or with the failure's display
// text. A missing or ill-typed argument is refused before any work: "invalid args `<key>` for command `<command>`:
// <reason>". Commands that take `database` pass its storage gate: store ready, database open, pending document
// work replayed before and the store's changes committed after, under the database lock.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "documents/archive/restore.h"
#include "documents/assets/asset_files.h"
#include "documents/conflicts/loaded_conflict.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::documents {

using ArchiveAnswer = std::expected<std::string, std::string>;

// list_document_trash: the Trash of the store (no database, no lock).
ArchiveAnswer list_document_trash_command();
// list_document_recovery: the previous versions of live documents, through the storage gate.
ArchiveAnswer list_document_recovery_command(db::AppDatabase& database);
// restore_document {"path"}: JSON null.
ArchiveAnswer restore_document_command(const nlohmann::json& args, const RestoreServices& services);
// purge_archived_documents {"items"}: JSON null. No items: nothing is locked or read.
ArchiveAnswer purge_archived_documents_command(db::AppDatabase& database, const nlohmann::json& args);
// get_archived_document {"path"}.
ArchiveAnswer get_archived_document_command(const nlohmann::json& args);
// read_document_asset {"name"}.
ArchiveAnswer read_document_asset_command(const nlohmann::json& args);
// open_document_folder: the library folder in the file manager; JSON null.
ArchiveAnswer open_document_folder_command(const FileManagerLauncher& launch = launch_xdg_open);

// get_recovery_comparison {"path"}: the live document (local side, its file as stored) against its previous version
// at `path` (the one remote side, re-encoded), with the review snapshot and each side's related documents. "Document
// is no longer available. Restore it from Trash first." without a live file; "There is no earlier edit to compare"
// for a blank earlier note or an equivalent one.
ArchiveAnswer get_recovery_comparison_command(db::AppDatabase& database, const nlohmann::json& args);

// Loads the conflict that a conflict id names, as the conflict reader of the conflict operations does.
using ConflictLoader = std::function<core::Result<LoadedConflict>(std::string_view conflict_id)>;
// get_editing_comparison {"conflictId"}: after the storage gate (replay and commit), the conflict is loaded without
// the database lock (the loader may take it itself); the draft is the local side, the saved versions are the remote
// sides, with the snapshot and the related documents; "Choose an editing conflict" for a conflict of another source.
ArchiveAnswer get_editing_comparison_command(db::AppDatabase& database, const nlohmann::json& args,
                                             const ConflictLoader& load_conflict);

// retain_editor_recovery {"input": RecoveryWrite}: the stored draft's summary; `editing_conflicts_changed` is called
// after every successful write (also one that changed nothing).
ArchiveAnswer retain_editor_recovery_command(db::AppDatabase& database, const nlohmann::json& args,
                                             const std::function<void()>& editing_conflicts_changed);
// read_editor_recovery {"memoId", "recoveryId"}: the draft, for a memo whose row exists.
ArchiveAnswer read_editor_recovery_command(db::AppDatabase& database, const nlohmann::json& args);
// list_editor_recovery {"memoId"}: the summaries, newest first.
ArchiveAnswer list_editor_recovery_command(db::AppDatabase& database, const nlohmann::json& args);

// sha256_hex of the compact JSON array [memo_id, recovery_id, revision].
std::string discard_recovery_idempotency_key(std::string_view memo_id, std::string_view recovery_id,
                                             std::string_view revision);
// Calls an application operation on behalf of the client `client_id` with `arguments`; its failure carries the
// operation's ApiError.
using ApiOperationCall = std::function<core::Result<nlohmann::json>(std::string_view operation,
                                                                    std::string_view client_id,
                                                                    const nlohmann::json& arguments)>;
// discard_editor_recovery {"memoId", "recoveryId", "revision"}: the operation "recovery.discard" as
// "internal:native-ui" with memo_id, recovery_id, expected_revision and the idempotency key; JSON null.
ArchiveAnswer discard_editor_recovery_command(const nlohmann::json& args, const ApiOperationCall& call);

}  // namespace quillet::documents
