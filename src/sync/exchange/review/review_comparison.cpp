#include "sync/exchange/review/review_comparison.h"

#include <cerrno>

#include "core/crypto.h"
#include "db/db.h"
#include "documents/codec/document.h"
#include "documents/comparison/comparison_context.h"
#include "documents/store/paths.h"

namespace quillet::sync {

core::Result<DocumentComparison> read_review_issue_comparison(SyncFolderAccess& access,
                                                             const documents::FolderSyncState& state,
                                                             std::string_view path, bool with_context,
                                                             db::AppDatabase& database,
                                                             const std::filesystem::path& library_dir) {
  bool listed = false;
  for (const documents::SyncIssue& issue : state.issues) listed = listed || issue.path == path;
  // The issue paths come from sync-folder names: one that could leave the library is treated as no issue.
  if (!listed || !is_safe_sync_folder_path(path)) return core::fail("This item has no active review issue");

  const std::vector<documents::SyncEntry> entries = QUILLET_TRY(access.list_entries());

  DocumentComparison comparison;
  comparison.local = QUILLET_TRY(database.with_storage(
      [&](core::Connection&) -> core::Result<std::optional<ComparisonSide>> {
        auto bytes = documents::read_document_file(library_dir / std::string(path));
        if (!bytes) {
          if (bytes.error().is_os_error(ENOENT)) return std::optional<ComparisonSide>();
          return std::unexpected(std::move(bytes).error());
        }
        return std::optional<ComparisonSide>(build_comparison_side(path, *bytes));
      }));

  for (const documents::SyncEntry& entry : entries) {
    if (entry.name != path) continue;
    const SyncFileRead read = QUILLET_TRY(read_sync_document(access, path));
    comparison.remote.push_back(build_comparison_side(path, read.bytes));
    break;
  }
  comparison.connection = core::sha256_hex(state.root);
  comparison.stale = false;

  if (with_context) {
    if (comparison.local) {
      const std::vector<std::string> available = QUILLET_TRY(documents::list_library_documents(library_dir));
      documents::gather_comparison_context(*comparison.local, available,
                                           documents::library_document_source(library_dir), database);
    }
    if (!comparison.remote.empty()) {
      std::vector<std::string> available;
      for (const documents::SyncEntry& entry : entries) available.push_back(entry.name);
      const documents::ComparisonDocumentSource from_sync_folder =
          [&access](std::string_view relative) -> core::Result<std::string> {
        return QUILLET_TRY(read_sync_document(access, relative)).bytes;
      };
      documents::gather_comparison_context(comparison.remote.front(), available, from_sync_folder, database);
    }
  }
  return comparison;
}

DocumentComparison stale_comparison(std::string_view root) {
  DocumentComparison comparison;
  comparison.connection = core::sha256_hex(root);
  comparison.stale = true;
  return comparison;
}

core::ApiError provider_review_unavailable_error() {
  nlohmann::json details = nlohmann::json::object();
  details["reason"] = "review_unavailable";
  details["repair_operations"] = nlohmann::json::array({"conflicts.list"});
  details["repair_guidance"] =
      "This active review is no longer available. List current reviews, including retained previous versions, and "
      "choose a variant whose observed attachment_count is positive when an attachment read is needed. A resolved "
      "review ID cannot read another retained version; use that version's actual conflict_id, revision and "
      "variant_id. Do not repeat the expired identity or recreate a conflict merely to read it.";
  return core::ApiError::make(core::ErrorCode::NotFound, "Active provider review not found", false,
                              std::move(details));
}

}  // namespace quillet::sync
