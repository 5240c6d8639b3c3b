// The shared hold on an analysis snapshot: corpus analysis copies the memos it reads into
// "analysis-snapshots/<capture id>" of the document store, and everything that works on that copy holds the guard.
// When the last holder lets go, the snapshot is removed unless its job record "jobs/<capture id>.json" or the
// store's pending list "pending/ready.json" is there.
//
// Holders share the guard through std::shared_ptr, whose atomic count decides which thread runs the clean-up; it
// runs once, on that thread, takes no lock and reports nothing.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/error.h"

namespace quillet::documents {

class AnalysisSnapshotGuard {
 public:
  // The guard of the snapshot of `capture_id` (a UUID in canonical lower-case form, else "Invalid UUID") under the
  // store's root `store_root`; made once the snapshot directory exists.
  static core::Result<std::shared_ptr<AnalysisSnapshotGuard>> create(std::string capture_id,
                                                                     std::filesystem::path store_root);

  AnalysisSnapshotGuard(const AnalysisSnapshotGuard&) = delete;
  AnalysisSnapshotGuard& operator=(const AnalysisSnapshotGuard&) = delete;
  // The clean-up. Only a path that is certainly absent counts as absent: a job record or pending list whose
  // metadata cannot be read keeps the snapshot. A snapshot already gone, or one that cannot be removed, is left
  // as it is.
  ~AnalysisSnapshotGuard();

  const std::string& capture_id() const { return capture_id_; }
  const std::filesystem::path& store_root() const { return store_root_; }

 private:
  AnalysisSnapshotGuard(std::string capture_id, std::filesystem::path store_root)
      : capture_id_(std::move(capture_id)), store_root_(std::move(store_root)) {}

  std::string capture_id_;
  std::filesystem::path store_root_;
};

}  // namespace quillet::documents
