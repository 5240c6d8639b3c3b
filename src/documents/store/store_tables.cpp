#include "documents/store/store_tables.h"

#include "core/sqlite.h"
#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/registry.h"
#include "documents/store/records.h"

namespace quillet::documents {

core::Result<void> ensure_document_store_tables(core::Connection& db) {
  QUILLET_TRY(db.execute(
      "CREATE TEMP TABLE IF NOT EXISTS document_dirty(kind TEXT NOT NULL,id TEXT NOT NULL,PRIMARY KEY(kind,id));\n"
      "  CREATE TABLE IF NOT EXISTS document_records(path TEXT PRIMARY KEY,checksum TEXT NOT NULL);\n"
      "  CREATE INDEX IF NOT EXISTS document_records_path_case ON document_records(lower(path));\n"
      "  CREATE TABLE IF NOT EXISTS document_label_ids(kind TEXT NOT NULL,local_id INTEGER NOT NULL,"
      "portable_id TEXT UNIQUE NOT NULL,PRIMARY KEY(kind,local_id));\n"
      "  CREATE TABLE IF NOT EXISTS document_asset_cache(path TEXT PRIMARY KEY,size INTEGER NOT NULL,"
      "modified TEXT NOT NULL,asset TEXT NOT NULL);\n"
      "  CREATE TABLE IF NOT EXISTS document_agent_activity(plan_id TEXT PRIMARY KEY,active INTEGER NOT NULL,"
      "enabled_at TEXT NOT NULL);\n"
      "  CREATE TABLE IF NOT EXISTS document_journal(at TEXT NOT NULL,operation TEXT NOT NULL,document TEXT,"
      "outcome TEXT NOT NULL);\n"
      "  CREATE TABLE IF NOT EXISTS document_imported_plans(plan_id TEXT PRIMARY KEY,imported_at INTEGER NOT NULL);"));
  QUILLET_TRY(db.execute(
      "CREATE TABLE IF NOT EXISTS document_device_commits(id TEXT PRIMARY KEY);\n"
      "  CREATE TABLE IF NOT EXISTS document_shared_folders(document_path TEXT NOT NULL,shared_folder_id TEXT NOT NULL,"
      "PRIMARY KEY(document_path,shared_folder_id));\n"
      "  CREATE INDEX IF NOT EXISTS document_shared_folders_by_folder ON document_shared_folders(shared_folder_id,"
      "document_path);\n"
      "  CREATE TABLE IF NOT EXISTS document_origins(document_path TEXT PRIMARY KEY,origin_id TEXT NOT NULL);"));
  QUILLET_TRY(create_shared_folder_routing_tables(db));
  return create_sync_local_table(db);
}

core::Result<void> create_document_store_tables(core::Connection& db) {
  QUILLET_TRY(ensure_document_store_tables(db));
  return trim_document_journal(db);
}

}  // namespace quillet::documents
