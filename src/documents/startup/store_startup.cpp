#include "documents/startup/store_startup.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/files.h"
#include "core/json/write.h"
#include "core/log.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "db/db.h"
#include "documents/archive/retained_walk.h"
#include "documents/codec/verified_loading.h"
#include "documents/editor_recovery/drafts.h"
#include "documents/previous/previous_versions.h"
#include "documents/projection/projection.h"
#include "documents/shared_folders/registry.h"
#include "documents/sql_index/local_state.h"
#include "documents/startup/first_export.h"
#include "documents/startup/folder_index.h"
#include "documents/startup/legacy_sync.h"
#include "documents/startup/local_state.h"
#include "documents/startup/reconciliation.h"
#include "documents/startup/triggers.h"
#include "documents/store/areas.h"
#include "documents/store/device_commits.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"
#include "documents/store/rebuild.h"
#include "documents/store/records.h"
#include "documents/store/store.h"
#include "documents/store/store_tables.h"

namespace quillet::documents {

namespace fs = std::filesystem;

namespace {

using nlohmann::json;

// One run of the start: the services, the connection under the lock and the store's folder.
struct StartupRun {
  const StoreStartupServices& services;
  core::Connection& c;
  fs::path root;

  core::Result<void> before(StartupStep step) const {
    if (services.probe) return services.probe(step);
    return {};
  }
};

// Unregisters the store when the start leaves before registering it for good.
class RegistrationGuard {
 public:
  RegistrationGuard() = default;
  RegistrationGuard(const RegistrationGuard&) = delete;
  RegistrationGuard& operator=(const RegistrationGuard&) = delete;
  ~RegistrationGuard() {
    if (!kept_) forget_opened_document_store();
  }
  void keep() { kept_ = true; }

 private:
  bool kept_ = false;
};

// The application's appliers; folders and links are taken from the library too, since the index a start rebuilds
// is empty.
const DocumentAppliers& startup_appliers() {
  static const DocumentAppliers appliers = [] {
    DocumentAppliers out = default_document_appliers();
    out.folders_and_links = apply_folders_and_links;
    return out;
  }();
  return appliers;
}

core::Result<void> create_store_tables(const StartupRun& run) {
  QUILLET_TRY(ensure_document_store_tables(run.c));
  QUILLET_TRY(run.c.execute(
      "DELETE FROM document_imported_plans WHERE plan_id IN "
      "(SELECT plan_id FROM document_agent_activity WHERE enabled_at='1970-01-01T00:00:00Z')"));
  return trim_document_journal(run.c);
}

core::Result<void> check_document_records(const StartupRun& run) {
  std::vector<json> rows = QUILLET_TRY(sqlite_query_json_rows(run.c, "SELECT path FROM document_records", {}));
  for (const json& row : rows) {
    const json& value = row["path"];
    if (!value.is_string()) return core::fail("Invalid document record");
    const std::string& path = value.get_ref<const std::string&>();
    if (!is_safe_relative_path(path)) return core::fail("Invalid document record path");
    if (QUILLET_TRY(store_entry_exists(run.root / "library" / path))) continue;
    if (QUILLET_TRY(store_entry_exists(run.root / "trash" / path))) continue;
    return core::fail(core::concat({kMissingDocumentPrefix, path}));
  }
  return {};
}

// The review map as "{"path": "reason", ...}", each text in quotes with quotes, backslashes and control
// characters escaped.
std::string review_map_text(const std::map<std::string, std::string>& reasons) {
  std::string out = "{";
  for (const auto& [path, reason] : reasons) {
    if (out.size() > 1) out += ", ";
    core::json::append_escaped(out, path);
    out += ": ";
    core::json::append_escaped(out, reason);
  }
  out += "}";
  return out;
}

core::Result<void> start_existing_store(const StartupRun& run) {
  QUILLET_TRY(run.before(StartupStep::check_records));
  QUILLET_TRY(check_document_records(run));
  LocalDocuments local = run.services.load_local_documents
                             ? QUILLET_TRY(run.services.load_local_documents())
                             : QUILLET_TRY(load_library_documents_for_review());
  if (!local.second.empty()) return core::fail(core::concat({kReviewPrefix, review_map_text(local.second)}));
  DocumentMap& library = local.first;
  QUILLET_TRY(run.before(StartupStep::reconcile));
  QUILLET_TRY(reconcile_trash_and_deletion_intents(library));
  QUILLET_TRY(migrate_conflict_copies(run.root, library));
  QUILLET_TRY(reconcile_note_attachments(run.c, library));
  QUILLET_TRY(run.before(StartupStep::rebuild_index));
  return rebuild_documents(run.c, library, startup_appliers());
}

core::Result<void> start_new_store(const StartupRun& run, bool current_layout) {
  if (current_layout) {
    if (QUILLET_TRY(store_entry_exists(run.root / "library"))) return core::fail(std::string(kDocumentFilesMissing));
    if (!QUILLET_TRY(sqlite_query_flag(run.c, "SELECT count(*)=0 FROM document_records", {}))) {
      return core::fail(std::string(kDocumentFilesMissing));
    }
  }
  QUILLET_TRY(run.before(StartupStep::first_export));
  return export_database_to_store(run.c, run.root, !current_layout);
}

core::Result<void> convert_earlier_layout(const StartupRun& run) {
  if (QUILLET_TRY(local_state_tables_exist(run.c))) return {};
  QUILLET_TRY(run.before(StartupStep::convert_layout));
  QUILLET_TRY(run.c.execute("DROP TABLE IF EXISTS temp.document_dirty"));
  QUILLET_TRY(migrate_local_state_schema(run.c));
  QUILLET_TRY(ensure_document_store_tables(run.c));
  return rebuild_documents(run.c, QUILLET_TRY(load_library_documents()), startup_appliers());
}

core::Result<void> start_shared_folders(const StartupRun& run) {
  if (!QUILLET_TRY(shared_folder_registry_exists(run.c))) {
    const DocumentMap trash = QUILLET_TRY(read_document_area("trash", load_document_file));
    const DocumentMap library = QUILLET_TRY(load_library_documents());
    QUILLET_TRY(migrate_legacy_sync_settings(run.c, library, trash));
  }
  return assign_legacy_deletion_targets(run.c);
}

// Notes whose memos have inbox items but whose documents lack the "notifications" list are marked dirty, so the
// publication writes the list into them.
core::Result<void> carry_inbox_into_notes(const StartupRun& run) {
  const std::vector<json> owners = QUILLET_TRY(sqlite_query_json_rows(
      run.c,
      "SELECT DISTINCT n.memo_id FROM panel_notifications n JOIN memos m ON m.id=n.memo_id "
      "WHERE n.id NOT LIKE 'memo-panel:%' AND m.is_fast_record=0",
      {}));
  for (const json& row : owners) {
    const json& value = row["memo_id"];
    if (!value.is_string()) return core::fail("Invalid notification owner");
    const std::string& memo_id = value.get_ref<const std::string&>();
    const Document note =
        QUILLET_TRY(load_document_file(run.root / "library" / document_relative_path("note", memo_id)));
    if (note.metadata.is_object() && note.metadata.contains("notifications")) continue;
    auto viewed = QUILLET_TRY(run.c.prepare(
        "UPDATE panel_notifications SET viewed_at=created_at WHERE memo_id=?1 AND report_id IN "
        "(SELECT id FROM agent_reports WHERE is_viewed=1) AND viewed_at IS NULL"));
    QUILLET_TRY(viewed.bind_all(memo_id));
    QUILLET_TRY(viewed.step());
    const json items = QUILLET_TRY(query_memo_notifications(run.c, memo_id));
    if (!items.is_array() || items.empty()) continue;
    auto mark = QUILLET_TRY(run.c.prepare("INSERT INTO document_dirty VALUES('note',?1) ON CONFLICT DO NOTHING"));
    QUILLET_TRY(mark.bind_all(memo_id));
    QUILLET_TRY(mark.step());
  }
  auto refresh = QUILLET_TRY(run.c.prepare(
      "UPDATE agent_reports SET is_viewed=EXISTS(SELECT 1 FROM panel_notifications n WHERE n.report_id=agent_reports.id "
      "AND (n.viewed_at IS NOT NULL OR n.dismissed_at IS NOT NULL)) WHERE id IN (SELECT report_id FROM "
      "panel_notifications WHERE report_id IS NOT NULL AND (?1='' OR memo_id=?1))"));
  QUILLET_TRY(refresh.bind_all(std::string()));
  QUILLET_TRY(refresh.step());
  return {};
}

core::Result<void> run_startup(const StartupRun& run, RegistrationGuard& registration) {
  const std::optional<mode_t> type = QUILLET_TRY(core::file_type_at(run.root, true));
  if (type && *type != S_IFDIR) return core::fail("The document store is not a folder");
  QUILLET_TRY(run.before(StartupStep::store_tables));
  QUILLET_TRY(create_store_tables(run));
  QUILLET_TRY(run.before(StartupStep::pending_commit));
  QUILLET_TRY(recover_pending_area_locked(run.root));
  QUILLET_TRY(run.before(StartupStep::device_activity));
  QUILLET_TRY(recover_device_commits(run.c));

  // Only "not found" means the store was never written: any other failure to look must not send a library
  // that exists into a second export.
  if (QUILLET_TRY(store_entry_exists(run.root / kStoreMarkerName))) {
    QUILLET_TRY(start_existing_store(run));
  } else {
    QUILLET_TRY(start_new_store(run, QUILLET_TRY(local_state_tables_exist(run.c))));
  }
  QUILLET_TRY(convert_earlier_layout(run));

  QUILLET_TRY(run.before(StartupStep::local_state));
  QUILLET_TRY(restore_local_index_state(run.c));
  QUILLET_TRY(install_local_state_triggers(run.c));
  QUILLET_TRY(run.before(StartupStep::shared_folders));
  QUILLET_TRY(start_shared_folders(run));
  QUILLET_TRY(run.before(StartupStep::dirty_triggers));
  QUILLET_TRY(install_document_dirty_triggers(run.c));
  QUILLET_TRY(run.c.execute("DELETE FROM document_dirty"));
  QUILLET_TRY(run.before(StartupStep::inbox));
  QUILLET_TRY(carry_inbox_into_notes(run));

  QUILLET_TRY(run.before(StartupStep::publish));
  // Publication writes into the registered store only; the guard unregisters it again if a later step fails.
  QUILLET_TRY(open_document_store());
  QUILLET_TRY(publish_dirty_documents(run.c, {}));
  QUILLET_TRY(run.before(StartupStep::retained_drafts));
  QUILLET_TRY(upgrade_retained_drafts(run.c, run.root));
  (void)run.c.execute(
      "DELETE FROM analysis_computations WHERE report_id NOT IN (SELECT id FROM agent_reports WHERE status!='completed')");

  QUILLET_TRY(run.before(StartupStep::register_store));
  registration.keep();
  if (run.services.registered) run.services.registered();
  const DocumentMap library = QUILLET_TRY(load_library_documents());
  if (auto cleaned = cleanup_legacy_run_traces(run.root, library); !cleaned) {
    QUILLET_LOG_WARN("quillet::documents", "Legacy diagnostic cleanup deferred; retained documents were preserved")
        .field("error", cleaned.error().full_text());
  }
  if (run.services.request_run_log_maintenance) run.services.request_run_log_maintenance();
  return {};
}

}  // namespace

core::Result<void> start_document_store(const StoreStartupServices& services) {
  return start_document_store(db::app_database(), services);
}

core::Result<void> start_document_store(db::AppDatabase& database, const StoreStartupServices& services) {
  forget_opened_document_store();
  return database.with_connection([&](core::Connection& c) -> core::Result<void> {
    RegistrationGuard registration;
    const StartupRun run{services, c, document_store_dir()};
    return run_startup(run, registration);
  });
}

bool is_safe_relative_path(std::string_view path) {
  if (path.empty() || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos ||
      path.starts_with('/')) {
    return false;
  }
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace quillet::documents
