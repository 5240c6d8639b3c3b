#include "documents/shared_folders/assignments.h"

#include <algorithm>

#include "core/sqlite.h"
#include "core/uuid.h"
#include "documents/shared_folders/placement.h"
#include "documents/shared_folders/registry.h"

namespace quillet::documents {

namespace {

core::Result<void> mark_routing_path(core::Connection& c, std::string_view path) {
  auto st = QUILLET_TRY(c.prepare("INSERT INTO document_routing_dirty(path) VALUES(?1) ON CONFLICT DO NOTHING"));
  QUILLET_TRY(st.bind_text(1, path));
  QUILLET_TRY(st.step());
  return {};
}

}  // namespace

core::Result<void> create_shared_folder_routing_tables(core::Connection& c) {
  return c.execute(
      "CREATE TEMP TABLE IF NOT EXISTS document_routing_dirty(path TEXT PRIMARY KEY);\n"
      "CREATE TEMP TABLE IF NOT EXISTS document_orphan_reports(report_id TEXT PRIMARY KEY,owner_id TEXT NOT NULL);\n"
      "CREATE TEMP TABLE IF NOT EXISTS document_rebuild_guard(id INTEGER PRIMARY KEY);\n"
      "CREATE TEMP TRIGGER IF NOT EXISTS shared_folder_report_owner_deleting BEFORE DELETE ON memos "
      "WHEN NOT EXISTS(SELECT 1 FROM document_rebuild_guard) BEGIN "
      "INSERT INTO document_orphan_reports(report_id,owner_id) SELECT id,OLD.id FROM agent_reports "
      "WHERE memo_id=OLD.id ON CONFLICT(report_id) DO NOTHING; END;");
}

core::Result<void> assign_document_shared_folders(core::Connection& c, std::string_view path,
                                                  const std::set<std::string>& folder_ids) {
  QUILLET_TRY(validate_shared_folder_document_path(path));
  const Registry registry = QUILLET_TRY(load_shared_folder_registry(c));
  for (const std::string& id : folder_ids) {
    const bool known = std::any_of(registry.folders.begin(), registry.folders.end(),
                                   [&](const SharedFolder& f) { return f.id == id; });
    if (!known) return core::fail("Unknown Shared folder assignment");
  }
  QUILLET_TRY(mark_routing_path(c, path));
  if (QUILLET_TRY(document_shared_folder_ids(c, path)) == folder_ids) return {};
  auto removal = QUILLET_TRY(c.prepare("DELETE FROM document_shared_folders WHERE document_path=?1"));
  QUILLET_TRY(removal.bind_text(1, path));
  QUILLET_TRY(removal.step());
  auto insert =
      QUILLET_TRY(c.prepare("INSERT INTO document_shared_folders(document_path,shared_folder_id) VALUES(?1,?2)"));
  for (const std::string& id : folder_ids) {
    insert.reset();
    QUILLET_TRY(insert.bind_all(path, id));
    QUILLET_TRY(insert.step());
  }
  return mark_routing_path(c, path);
}

core::Result<std::optional<std::string>> lookup_document_origin(core::Connection& c, std::string_view path) {
  auto st = QUILLET_TRY(c.prepare("SELECT origin_id FROM document_origins WHERE document_path=?1"));
  QUILLET_TRY(st.bind_text(1, path));
  auto found = QUILLET_TRY(st.query_one([](const core::Statement& row) { return row.read<std::string>(0); }));
  if (!found) return std::optional<std::string>();
  return std::optional<std::string>(QUILLET_TRY(std::move(*found)));
}

core::Result<void> record_document_origin(core::Connection& c, std::string_view path, std::string_view origin) {
  QUILLET_TRY(validate_shared_folder_document_path(path));
  if (origin != kLocalAssignment) {
    if (auto parsed = core::Uuid::parse_lenient(origin); !parsed) {
      return core::fail(std::move(parsed).error().wrap("Invalid document origin"));
    }
  }
  auto st = QUILLET_TRY(
      c.prepare("INSERT INTO document_origins(document_path,origin_id) VALUES(?1,?2) ON CONFLICT DO NOTHING"));
  QUILLET_TRY(st.bind_all(path, origin));
  QUILLET_TRY(st.step());
  if (c.changes() == 0) return {};
  return mark_routing_path(c, path);
}

}  // namespace quillet::documents
