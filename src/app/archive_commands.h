// The front end's commands over the archive and editing recovery (documents/archive/commands.h), matched by name
// and given the application's services: the event "editing-conflicts-changed" after a stored recovery draft, and
// the local conflict reader (application_api::load_local_conflict) for the editing comparison, called without the
// database lock, and for a restore from the Trash the document import and the "documents-synchronized" notice.
//
//   if (auto answer = app::answer_archive_command(name, args)) respond(*answer);  // else: not an archive command
//
// Like the inbox's command entries, a command runs its body on a blocking thread and answers with the compact JSON
// text of its result or with the one error string that rejects the call.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "panel_notifications/command_answer.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::app {

// The answer of the archive command `name` with the call's arguments `args`, run on `database`; none when `name`
// is no archive command. The commands: list_document_trash, restore_document, list_document_recovery,
// purge_archived_documents, get_archived_document, read_document_asset, open_document_folder,
// get_recovery_comparison, get_editing_comparison, retain_editor_recovery, read_editor_recovery,
// list_editor_recovery and discard_editor_recovery (the operation "recovery.discard" as the native user interface).
std::optional<panel_notifications::CommandAnswer> answer_archive_command(db::AppDatabase& database,
                                                                         std::string_view name,
                                                                         const nlohmann::json& args);
// The same on the process's database, opened first (db::init).
std::optional<panel_notifications::CommandAnswer> answer_archive_command(std::string_view name,
                                                                         const nlohmann::json& args);

}  // namespace quillet::app
