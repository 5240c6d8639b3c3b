#include "documents/shared_folders/registry.h"

#include "core/sqlite.h"

namespace quillet::documents {

const core::json::RecordSpec& describe(const SharedFolder*) {
  static const auto spec = core::json::record<SharedFolder>("SharedFolder", core::json::closed)
                               .field<&SharedFolder::id>("id")
                               .field<&SharedFolder::name>("name")
                               .field<&SharedFolder::location>("location")
                               .field<&SharedFolder::connected>("connected")
                               .field<&SharedFolder::paused>("paused")
                               .field<&SharedFolder::sync_local>("sync_local", core::json::defaulted)
                               .field<&SharedFolder::checkpoint_namespace>("checkpoint_namespace")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SharedFolderLink*) {
  static const auto spec = core::json::record<SharedFolderLink>("SharedFolderLink", core::json::closed)
                               .field<&SharedFolderLink::first>("first")
                               .field<&SharedFolderLink::second>("second")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const Registry*) {
  static const auto spec = core::json::record<Registry>("Registry", core::json::closed)
                               .field<&Registry::schema_version>("schema_version")
                               .field<&Registry::routing_revision>("routing_revision")
                               .field<&Registry::interval_minutes>("interval_minutes")
                               .field<&Registry::auto_merge_simple>("auto_merge_simple")
                               .field<&Registry::default_folder_id>("default_folder_id", core::json::omit_none)
                               .field<&Registry::folders>("folders")
                               .field<&Registry::links>("links")
                               .field<&Registry::excluded_paths>("excluded_paths", core::json::defaulted, core::json::omit_empty)
                               .build();
  return spec;
}

core::Result<void> create_sync_local_table(core::Connection& c) {
  return c.execute("CREATE TABLE IF NOT EXISTS sync_local(key TEXT PRIMARY KEY,value TEXT NOT NULL)");
}

core::Result<Registry> load_shared_folder_registry(core::Connection& c) {
  auto st = QUILLET_TRY(c.prepare("SELECT value FROM sync_local WHERE key=?1"));
  QUILLET_TRY(st.bind_text(1, kSharedFolderRegistryKey));
  auto stored = QUILLET_TRY(st.query_one([](const core::Statement& row) { return row.read<std::string>(0); }));
  Registry registry;
  if (stored) {
    const std::string text = QUILLET_TRY(std::move(*stored));
    auto decoded = core::json::decode_text<Registry>(text);
    if (!decoded) return core::fail(decoded.error().message);
    registry = std::move(*decoded);
  }
  if (registry.default_folder_id) {
    for (SharedFolder& folder : registry.folders) {
      if (folder.id == *registry.default_folder_id) {
        folder.sync_local = true;
        break;
      }
    }
    registry.default_folder_id.reset();
  }
  return registry;
}

}  // namespace quillet::documents
