#include "documents/analysis_snapshot_guard.h"

#include <system_error>

#include "core/files.h"
#include "core/text.h"
#include "core/uuid.h"

namespace quillet::documents {

namespace fs = std::filesystem;

namespace {

// False only when nothing is at `path` (a symbolic link there counts as something); a failure to look counts as
// something being there.
bool may_exist(const fs::path& path) {
  auto type = core::file_type_at(path, false);
  return !type || type->has_value();
}

}  // namespace

core::Result<std::shared_ptr<AnalysisSnapshotGuard>> AnalysisSnapshotGuard::create(std::string capture_id,
                                                                                    fs::path store_root) {
  QUILLET_TRY(core::Uuid::parse_canonical(capture_id));
  return std::shared_ptr<AnalysisSnapshotGuard>(
      new AnalysisSnapshotGuard(std::move(capture_id), std::move(store_root)));
}

AnalysisSnapshotGuard::~AnalysisSnapshotGuard() {
  if (may_exist(store_root_ / "jobs" / core::concat({capture_id_, ".json"}))) return;
  if (may_exist(store_root_ / "pending" / "ready.json")) return;
  std::error_code ignored;
  fs::remove_all(store_root_ / "analysis-snapshots" / capture_id_, ignored);
}

}  // namespace quillet::documents
