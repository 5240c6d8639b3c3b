#include "documents/startup/first_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include <nlohmann/json.hpp>

#include "core/sqlite.h"
#include "core/text.h"
#include "documents/assets/assets.h"
#include "documents/codec/asset_references.h"
#include "documents/codec/verified_loading.h"
#include "documents/projection/change_tests.h"
#include "documents/projection/projection.h"
#include "documents/store/areas.h"
#include "documents/store/file_batch.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "documents/store/records.h"

namespace quillet::documents {

namespace fs = std::filesystem;

namespace {

using nlohmann::json;

struct ProjectedTable {
  std::string_view table;
  std::string_view kind;
};
constexpr ProjectedTable kProjectionOrder[] = {
    {"memos", "note"}, {"memo_groups", "folder"}, {"agent_reports", "run"}, {"tags", "tag"}, {"categories", "category"}};

core::Result<void> check(const ExportProbe& probe, ExportStep step) {
  if (probe) return probe(step);
  return {};
}

// Copies the whole database into `path` through a file created empty and owner-only first, so that the copy of
// every note is never readable by others.
core::Result<void> make_safety_copy(core::Connection& c, const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return core::fail(core::Error::os(errno, "Cannot create the database safety copy"));
  ::close(fd);
  auto st = QUILLET_TRY(c.prepare("VACUUM INTO ?1"));
  QUILLET_TRY(st.bind_text(1, path.string()));
  if (auto copied = st.step(); !copied) {
    (void)::unlink(path.c_str());
    return core::fail(std::move(copied).error());
  }
  return {};
}

core::Result<void> check_assets(const DocumentMap& documents) {
  for (const auto& [path, document] : documents) {
    for (const std::string& name : document_asset_references(document)) {
      const fs::path file = QUILLET_TRY(resolve_asset_path(name));
      QUILLET_TRY(verify_asset_integrity(name, file));
    }
  }
  return {};
}

}  // namespace

core::Result<DocumentMap> project_database_documents(core::Connection& c) {
  DocumentMap projected;
  std::set<std::string> folded;
  for (const ProjectedTable& source : kProjectionOrder) {
    const std::vector<json> rows =
        QUILLET_TRY(sqlite_query_json_rows(c, core::concat({"SELECT id FROM ", source.table, " ORDER BY id"}), {}));
    for (const json& row : rows) {
      const json& value = row["id"];
      const std::string id = value.is_string() ? value.get<std::string>() : value.dump();
      std::optional<Document> document = QUILLET_TRY(project_document(c, source.kind, id, true));
      if (!document) continue;
      std::string path = document_relative_path(document->kind, document->id);
      if (!folded.insert(core::ascii_lowercase(path)).second) return core::fail(std::string(kCaseCollision));
      projected.insert_or_assign(std::move(path), std::move(*document));
    }
  }
  return projected;
}

core::Result<std::vector<std::pair<std::string, std::string>>> encode_library_files(const DocumentMap& documents) {
  std::vector<std::pair<std::string, std::string>> files;
  files.reserve(documents.size());
  for (const auto& [path, document] : documents) {
    QUILLET_TRY(verify_document_checksum(document));
    files.emplace_back(core::concat({"library/", path}), QUILLET_TRY(encode_document(document, true)));
  }
  return files;
}

bool document_maps_equal(const DocumentMap& a, const DocumentMap& b) {
  if (a.size() != b.size()) return false;
  for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
    const Document& x = left->second;
    const Document& y = right->second;
    if (left->first != right->first || x.format != y.format || x.kind != y.kind || x.id != y.id ||
        x.metadata != y.metadata || x.body != y.body || x.checksum != y.checksum) {
      return false;
    }
  }
  return true;
}

core::Result<void> export_database_to_store(core::Connection& c, const fs::path& root, bool earlier_layout,
                                            const ExportProbe& probe) {
  QUILLET_TRY(create_store_dirs(root));
  const fs::path copy = root / kMigrationCopyName;
  if (earlier_layout && !QUILLET_TRY(store_entry_exists(copy))) QUILLET_TRY(make_safety_copy(c, copy));

  const DocumentMap projected = QUILLET_TRY(project_database_documents(c));
  std::vector<DocumentFileChange> files;
  for (auto& [name, bytes] : QUILLET_TRY(encode_library_files(projected))) files.push_back({name, std::move(bytes)});
  QUILLET_TRY(commit_document_file_changes(root, files));
  QUILLET_TRY(check(probe, ExportStep::documents_written));

  const DocumentMap written = QUILLET_TRY(load_library_documents());
  if (!document_maps_equal(written, projected)) return core::fail(std::string(kVerificationFailed));
  QUILLET_TRY(check_assets(written));
  QUILLET_TRY(check(probe, ExportStep::verified));

  QUILLET_TRY(c.execute(
      "INSERT OR IGNORE INTO document_agent_activity(plan_id,active,enabled_at) "
      "SELECT id,1,'1970-01-01T00:00:00Z' FROM memo_plans"));
  QUILLET_TRY(record_document_checksums(c, projected));
  QUILLET_TRY(check(probe, ExportStep::marker));
  return commit_document_file_changes(root, {{std::string(kStoreMarkerName), std::string(kStoreMarkerContent)}});
}

}  // namespace quillet::documents
