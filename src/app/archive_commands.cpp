#include "app/archive_commands.h"

#include <array>
#include <functional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "application_api/api_entry.h"
#include "application_api/conflicts/local_conflicts.h"
#include "automation_access/request_context.h"
#include "automation_ipc/endpoint.h"
#include "db/db.h"
#include "documents/archive/commands.h"
#include "documents/archive/restore.h"
#include "documents/import/import.h"
#include "documents/store/paths.h"
#include "panel_notifications/command_support.h"
#include "panel_notifications/services.h"
#include "sync_engine/document_checksums.h"

namespace quillet::app {

namespace {

using documents::ArchiveAnswer;
using ArchiveBody = ArchiveAnswer (*)(db::AppDatabase& database, const nlohmann::json& args);

struct ArchiveCommand {
  std::string_view name;
  ArchiveBody body;
};

// The conflict reader of the conflict operations, on `database` and the store under the data folder. The command
// calls it after leaving the database lock; the reader takes the lock itself.
documents::ConflictLoader local_conflict_loader(db::AppDatabase& database) {
  return [&database](std::string_view conflict_id) {
    return application_api::load_local_conflict(database, documents::document_store_dir(), conflict_id,
                                                std::nullopt);
  };
}

void emit_editing_conflicts_changed() { panel_notifications::emit_event("editing-conflicts-changed"); }

// Discards an editing-recovery draft through the application operation "recovery.discard", as the native user
// interface.
ArchiveAnswer discard_editor_recovery(db::AppDatabase&, const nlohmann::json& args) {
  return documents::discard_editor_recovery_command(
      args, [](std::string_view operation, std::string_view client_id, const nlohmann::json& arguments) {
        automation_access::ApiRequestContext context;
        context.client_id = std::string(client_id);
        context.endpoint_identity = automation_ipc::current_automation_endpoint_identity();
        return application_api::call_api_operation(context, operation, arguments);
      });
}

// Restores a Trash entry through the document import, then tells the front end what changed since before it.
ArchiveAnswer restore_document(db::AppDatabase& database, const nlohmann::json& args) {
  const auto before = sync::load_document_checksums(database);
  if (!before) return std::unexpected(before.error().message());
  const documents::RestoreServices services{
      .import_document =
          [&database](const documents::Document& document) {
            return documents::import_restored_document(database, document);
          },
      .documents_synchronized =
          [&database, &before]() {
            return sync::notify_documents_synchronized(
                database, *before, [](std::string_view name, const nlohmann::json* payload) {
                  panel_notifications::emit_event(name, payload);
                });
          },
  };
  return documents::restore_document_command(args, services);
}

constexpr std::array<ArchiveCommand, 13> kArchiveCommands = {{
    {"list_document_trash", [](db::AppDatabase&, const nlohmann::json&) {
       return documents::list_document_trash_command();
     }},
    {"restore_document", &restore_document},
    {"list_document_recovery", [](db::AppDatabase& database, const nlohmann::json&) {
       return documents::list_document_recovery_command(database);
     }},
    {"purge_archived_documents", [](db::AppDatabase& database, const nlohmann::json& args) {
       return documents::purge_archived_documents_command(database, args);
     }},
    {"get_archived_document", [](db::AppDatabase&, const nlohmann::json& args) {
       return documents::get_archived_document_command(args);
     }},
    {"read_document_asset", [](db::AppDatabase&, const nlohmann::json& args) {
       return documents::read_document_asset_command(args);
     }},
    {"open_document_folder", [](db::AppDatabase&, const nlohmann::json&) {
       return documents::open_document_folder_command();
     }},
    {"get_recovery_comparison", [](db::AppDatabase& database, const nlohmann::json& args) {
       return documents::get_recovery_comparison_command(database, args);
     }},
    {"get_editing_comparison", [](db::AppDatabase& database, const nlohmann::json& args) {
       return documents::get_editing_comparison_command(database, args, local_conflict_loader(database));
     }},
    {"retain_editor_recovery", [](db::AppDatabase& database, const nlohmann::json& args) {
       return documents::retain_editor_recovery_command(database, args, emit_editing_conflicts_changed);
     }},
    {"read_editor_recovery", [](db::AppDatabase& database, const nlohmann::json& args) {
       return documents::read_editor_recovery_command(database, args);
     }},
    {"list_editor_recovery", [](db::AppDatabase& database, const nlohmann::json& args) {
       return documents::list_editor_recovery_command(database, args);
     }},
    {"discard_editor_recovery", &discard_editor_recovery},
}};

const ArchiveCommand* find_archive_command(std::string_view name) {
  for (const ArchiveCommand& command : kArchiveCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::optional<panel_notifications::CommandAnswer> answer_found(const ArchiveCommand* command,
                                                               db::AppDatabase& database, const nlohmann::json& args,
                                                               bool open_database) {
  if (command == nullptr) return std::nullopt;
  return panel_notifications::answer_blocking(
      [&]() -> core::Result<std::string> {
        ArchiveAnswer answer = command->body(database, args);
        if (!answer) return core::fail(std::move(answer).error());
        return std::move(*answer);
      },
      open_database);
}

}  // namespace

std::optional<panel_notifications::CommandAnswer> answer_archive_command(db::AppDatabase& database,
                                                                         std::string_view name,
                                                                         const nlohmann::json& args) {
  return answer_found(find_archive_command(name), database, args, false);
}

std::optional<panel_notifications::CommandAnswer> answer_archive_command(std::string_view name,
                                                                         const nlohmann::json& args) {
  return answer_found(find_archive_command(name), db::app_database(), args, true);
}

}  // namespace quillet::app
