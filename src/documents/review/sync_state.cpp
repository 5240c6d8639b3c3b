#include "documents/review/sync_state.h"

#include "db/db.h"

namespace quillet::documents {

core::Result<void> save_folder_sync_state(db::AppDatabase& database, const FolderSyncState& state) {
  const std::string key = folder_sync_state_key(state);
  const std::string text = encode_folder_sync_state(state);
  return database.with_storage([&](core::Connection& c) -> core::Result<void> {
    auto statement = c.prepare(
        "INSERT INTO sync_local(key,value) VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value "
        "WHERE sync_local.value<>excluded.value");
    if (!statement) return std::unexpected(std::move(statement).error());
    if (auto bound = statement->bind_all(key, text); !bound) return bound;
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(std::move(stepped).error());
    return {};
  });
}

core::Result<void> save_folder_sync_state(const FolderSyncState& state) {
  return save_folder_sync_state(db::app_database(), state);
}

}  // namespace quillet::documents
