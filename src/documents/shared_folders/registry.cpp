#include "documents/shared_folders/registry.h"

#include "core/sqlite.h"

namespace quillet::documents {

namespace json = core::json;

const json::RecordSpec& describe(const SharedFolder*) {
  static const auto spec = json::record<SharedFolder>("SharedFolder", json::closed)
                               .field<&SharedFolder::id>("id")
                               .field<&SharedFolder::name>("name")
                               .field<&SharedFolder::location>("location")
                               .field<&SharedFolder::connected>("connected")
                               .field<&SharedFolder::paused>("paused")
                               .field<&SharedFolder::sync_local>("sync_local", json::defaulted)
                               .field<&SharedFolder::checkpoint_namespace>("checkpoint_namespace")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SharedFolderLink*) {
  static const auto spec = json::record<SharedFolderLink>("SharedFolderLink", json::closed)
                               .field<&SharedFolderLink::first>("first")
                               .field<&SharedFolderLink::second>("second")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const Registry*) {
  static const auto spec = json::record<Registry>("Registry", json::closed)
                               .field<&Registry::schema_version>("schema_version")
                               .field<&Registry::routing_revision>("routing_revision")
                               .field<&Registry::interval_minutes>("interval_minutes")
                               .field<&Registry::auto_merge_simple>("auto_merge_simple")
                               .field<&Registry::default_folder_id>("default_folder_id", json::omit_none)
                               .field<&Registry::folders>("folders")
                               .field<&Registry::links>("links")
                               .field<&Registry::excluded_paths>("excluded_paths", json::defaulted, json::omit_empty)
                               .build();
  return spec;
}

core::Result<Registry> load_shared_folder_registry(core::Connection& c) {
  auto st = QUILLET_TRY(c.prepare("SELECT value FROM sync_local WHERE key=?1"));
  QUILLET_TRY(st.bind_text(1, kSharedFolderRegistryKey));
  auto stored = QUILLET_TRY(st.query_one([](const core::Statement& row) { return row.read<std::string>(0); }));
  Registry registry;
  if (stored) {
    const std::string text = QUILLET_TRY(std::move(*stored));
    auto decoded = json::decode_text<Registry>(text);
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
