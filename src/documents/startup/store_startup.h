// The document store's start: brings the document files under "document-store" and the application database
// into a consistent state and then registers the store as ready.
//
//   if (auto started = documents::start_document_store(); !started) { /* recovery window */ }
//
// Holds the database lock from its first statement to its last (the caller must not hold it). Every call runs
// every step from the beginning and every step is safe to repeat: a start that failed part way is completed by
// the next one. Until it succeeds the store stays unregistered (opened_document_store_root() is none), so the
// storage gate keeps the rest of the program away from the memo data.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/shared_folders/placement.h"

namespace quillet::core {
class Connection;
}
namespace quillet::db {
class AppDatabase;
}

namespace quillet::documents {

// The steps of the start, in the order they run; a test may make the start fail before any of them.
enum class StartupStep {
  store_tables,         // the store's tables, import marks and journal
  pending_commit,       // a commit batch left staged is completed
  device_activity,      // device commits left unapplied are replayed
  check_records,        // existing store: every recorded document is still there
  reconcile,            // existing store: Trash, deletion intents, conflict copies, attachments
  rebuild_index,        // existing store: the query index is rebuilt from the library
  first_export,         // no marker: the database is written into the store
  convert_layout,       // a database of the earlier layout is converted
  local_state,          // device-local state copied into the index, local-state triggers
  shared_folders,       // the registry of an older installation, deletion targets
  dirty_triggers,       // the dirty-marking triggers
  inbox,                // inbox items into notes that lack them, report viewed flags
  publish,              // the documents made dirty are written
  retained_drafts,      // retained editor drafts are upgraded
  register_store,       // the store is registered as ready
};

// The library documents with, per path, the reason why a document needs review before the store may start.
using LocalDocuments = std::pair<DocumentMap, std::map<std::string, std::string>>;

// What the start calls besides its own steps. Every member may be left empty: the start then uses the store's
// own operation, or does nothing where the store has none.
struct StoreStartupServices {
  // Fails the start before a step (tests).
  std::function<core::Result<void>(StartupStep)> probe;
  // The library with the documents that need review; empty: load_library_documents_for_review (store/areas.h),
  // every file the library reader cannot take needs review.
  std::function<core::Result<LocalDocuments>()> load_local_documents;
  // Called once the store is registered (the pending-replay mark is cleared there).
  std::function<void()> registered;
  // Posts the run-log maintenance request; never fails.
  std::function<void()> request_run_log_maintenance;
};

// Texts of the start's own refusals.
inline constexpr std::string_view kMissingDocumentPrefix =
    "A local document is missing. Restore it from recovery before continuing: ";
inline constexpr std::string_view kDocumentFilesMissing =
    "Document files are missing. Restore the full document-store directory; app.db alone is not a backup of your "
    "notes.";
inline constexpr std::string_view kReviewPrefix = "Local documents need review: ";

// Starts the document store on `database` (the process-wide database by default):
//  1. unregisters the store and takes the database lock ("App database not initialized. Call db::init() first.");
//  2. creates the store's tables and routing objects, drops import marks of plans the first export registered,
//     trims the journal to seven days;
//  3. completes a staged commit batch and replays unapplied device commits;
//  4. with the marker "initialized.json" (only "not found" means absent; another failure to look fails the
//     start): checks that every document record names a safe path whose file is in "library/" or "trash/"
//     ("Invalid document record", "Invalid document record path", kMissingDocumentPrefix + path), refuses
//     documents that need review (kReviewPrefix + the map), reconciles Trash and deletion intents, drains the
//     conflict copies into previous versions (migrate_conflict_copies), reconciles attachments, and rebuilds the
//     query index from the library;
//     without it: a database of the current layout that has a "library/" folder or document records fails with
//     kDocumentFilesMissing; otherwise the database is exported (first_export.h);
//  5. converts a database of the earlier layout (local_state.h) and rebuilds its query index from the library;
//  6. restores the device-local state and the run checkpoints (restore_local_index_state), installs the
//     local-state triggers, creates the Shared-folder registry of an older installation, gives deletion intents
//     their targets, installs the dirty-marking triggers and drops the marks the rebuild left;
//  7. puts inbox items into notes that lack them ("Invalid notification owner"), refreshes the reports' viewed
//     flags, publishes the dirty documents, upgrades older retained editor drafts (upgrade_retained_drafts), drops
//     cached analysis results of finished reports (a failure there is ignored);
//  8. registers the store, reads the library once more (a failure is returned, the store stays registered),
//     cleans up legacy run traces (cleanup_legacy_run_traces; a failure is logged at WARN and the start goes on)
//     and requests run-log maintenance.
// The publication of step 7 writes through the registered store, so the store is registered from there on; a
// failure before step 8 unregisters it again.
core::Result<void> start_document_store(const StoreStartupServices& services = {});
core::Result<void> start_document_store(db::AppDatabase& database, const StoreStartupServices& services = {});

// Whether `path` is a relative path of plain names: not empty, no backslash or colon, no root, no empty, "." or
// ".." component.
bool is_safe_relative_path(std::string_view path);

}  // namespace quillet::documents
