#include "documents/store_commits.h"

#include <atomic>
#include <system_error>

#include "core/files.h"
#include "documents/paths.h"

namespace quillet::documents {

namespace {

std::atomic<bool> g_commit_pending{false};

bool is_store_relative(const std::string& path) {
  if (path.empty()) return false;
  std::filesystem::path p(path);
  if (p.is_absolute()) return false;
  for (const auto& part : p) {
    if (part == "." || part == ".." || part.empty()) return false;
  }
  return true;
}

}  // namespace

core::Result<void> publish_dirty_documents(core::Connection& connection, const std::vector<DocumentFileChange>& changes,
                                           std::optional<std::vector<std::string>> dirty_keys) {
  // The dirty-document table arrives with the document store; until then only the handed changes exist.
  (void)connection;
  (void)dirty_keys;
  return publish_dirty_documents(document_store_dir(), changes);
}

core::Result<void> publish_dirty_documents(const std::filesystem::path& store_dir,
                                           const std::vector<DocumentFileChange>& changes) {
  for (const auto& change : changes) {
    if (!is_store_relative(change.path)) return core::fail("Invalid document path");
  }
  for (const auto& change : changes) {
    const auto path = store_dir / change.path;
    std::error_code ec;
    if (change.content) {
      std::filesystem::create_directories(path.parent_path(), ec);
      if (ec) return core::fail(core::Error::os(ec.value()));
      QUILLET_TRY(core::write_file_atomically(path, *change.content));
    } else {
      std::filesystem::remove(path, ec);
      if (ec) return core::fail(core::Error::os(ec.value()));
    }
  }
  return {};
}

void mark_document_commit_pending() { g_commit_pending.store(true); }
bool document_commit_pending() { return g_commit_pending.load(); }
void clear_document_commit_pending() { g_commit_pending.store(false); }

void cleanup_device_commits(db::AppDatabase& database) { (void)database; }

}  // namespace quillet::documents
