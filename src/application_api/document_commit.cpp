#include "application_api/document_commit.h"

#include <atomic>

#include "documents/store/device_commits.h"
#include "documents/store/paths.h"
#include "documents/store/store.h"

namespace quillet::application_api {

namespace {

std::atomic<bool> g_commit_pending{false};

}  // namespace

bool document_store_ready() {
  const auto root = documents::opened_document_store_root();
  return root && *root == documents::document_store_dir();
}

void mark_document_commit_pending() { g_commit_pending.store(true); }

bool document_commit_pending() { return g_commit_pending.load(); }

core::Result<void> replay_pending_document_commit(core::Connection& c) {
  if (!document_store_ready() || !g_commit_pending.load()) return {};
  QUILLET_TRY(documents::repair_database_from_store(c));
  g_commit_pending.store(false);
  return {};
}

core::Result<void> commit_document_changes(core::Connection& c) {
  if (!document_store_ready()) return {};
  if (auto published = documents::publish_dirty_documents(c, {}); !published) {
    mark_document_commit_pending();
    (void)replay_pending_document_commit(c);
    return published;
  }
  if (c.is_autocommit()) {
    documents::remove_settled_device_commits(c);
    (void)c.execute(
        "DELETE FROM analysis_computations WHERE report_id NOT IN "
        "(SELECT id FROM agent_reports WHERE status!='completed')");
  }
  return {};
}

db::DocumentStoreHooks document_store_hooks() {
  return db::DocumentStoreHooks{
      .ready = document_store_ready,
      .replay_pending_commit = replay_pending_document_commit,
      .commit_changes = commit_document_changes,
      .set_commit_pending = [](bool pending) { g_commit_pending.store(pending); },
  };
}

}  // namespace quillet::application_api
