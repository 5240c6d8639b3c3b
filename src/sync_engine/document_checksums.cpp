#include "sync_engine/document_checksums.h"

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/sqlite.h"
#include "db/db.h"
#include "documents/store/paths.h"

namespace quillet::sync {

namespace {

constexpr std::string_view kNotesFolder = "notes/";
constexpr std::string_view kNoteExtension = ".md";

// The memo id of the note at store path `path`, or none for a path that is no note. A hashed file name ("~" and
// a digest) does not give the id back: it is read from the library document when that can still be read.
std::optional<std::string> note_memo_id(const std::string& path, bool still_there) {
  if (!path.starts_with(kNotesFolder) || !path.ends_with(kNoteExtension)) return std::nullopt;
  const std::string stem = path.substr(kNotesFolder.size(), path.size() - kNotesFolder.size() - kNoteExtension.size());
  if (!stem.starts_with('~')) return stem;
  if (!still_there) return std::nullopt;
  auto document = documents::read_unverified_document(documents::document_store_dir() / "library" / path);
  if (!document || document->kind != "note") return std::nullopt;
  return document->id;
}

}  // namespace

core::Result<DocumentChecksums> load_document_checksums(db::AppDatabase& database) {
  return database.with_storage([](core::Connection& c) -> core::Result<DocumentChecksums> {
    core::Statement rows = QUILLET_TRY(c.prepare("SELECT path,checksum FROM document_records"));
    DocumentChecksums checksums;
    while (QUILLET_TRY(rows.step()) == core::Step::row) checksums.emplace(rows.column_text(0), rows.column_text(1));
    return checksums;
  });
}

nlohmann::json document_changes(const DocumentChecksums& before, const DocumentChecksums& after) {
  nlohmann::json changed = nlohmann::json::array();
  nlohmann::json deleted = nlohmann::json::array();
  nlohmann::json changed_ids = nlohmann::json::array();
  nlohmann::json deleted_ids = nlohmann::json::array();
  for (const auto& [path, checksum] : after) {
    const auto was = before.find(path);
    if (was != before.end() && was->second == checksum) continue;
    changed.push_back(path);
    if (auto id = note_memo_id(path, true)) changed_ids.push_back(std::move(*id));
  }
  for (const auto& [path, checksum] : before) {
    if (after.contains(path)) continue;
    deleted.push_back(path);
    if (auto id = note_memo_id(path, false)) deleted_ids.push_back(std::move(*id));
  }
  if (changed.empty() && deleted.empty()) return nullptr;
  return {{"changed", std::move(changed)},
          {"deleted", std::move(deleted)},
          {"changedMemoIds", std::move(changed_ids)},
          {"deletedMemoIds", std::move(deleted_ids)}};
}

core::Result<void> notify_documents_synchronized(db::AppDatabase& database, const DocumentChecksums& before,
                                                 const EventSender& send) {
  const DocumentChecksums after = QUILLET_TRY(load_document_checksums(database));
  const nlohmann::json changes = document_changes(before, after);
  if (changes.is_null()) return {};
  send("documents-synchronized", &changes);
  send("agent-reports-changed", nullptr);
  return {};
}

}  // namespace quillet::sync
