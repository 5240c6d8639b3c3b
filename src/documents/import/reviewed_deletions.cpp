#include "documents/import/reviewed_deletions.h"

#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/sqlite.h"
#include "core/text.h"
#include "db/db.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/verified_loading.h"
#include "documents/projection/carry_forward.h"
#include "documents/projection/change_tests.h"
#include "documents/projection/projection.h"
#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/orphan_reports.h"
#include "documents/shared_folders/placement.h"
#include "documents/store/areas.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/device_commits.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"
#include "documents/store/records.h"
#include "events/change_hooks.h"
#include "memo_files/storage.h"

namespace quillet::documents {

namespace {

namespace fs = std::filesystem;

// The closed set of tables a reviewed deletion removes rows from; never a name taken from a document.
enum class RowTable { memos, memo_groups, agent_reports, tags, categories };

std::string_view table_name(RowTable table) {
  switch (table) {
    case RowTable::memos: return "memos";
    case RowTable::memo_groups: return "memo_groups";
    case RowTable::agent_reports: return "agent_reports";
    case RowTable::tags: return "tags";
    case RowTable::categories: return "categories";
  }
  return "memos";
}

std::string_view owner_kind(RowTable table) {
  switch (table) {
    case RowTable::memos: return "memo";
    case RowTable::memo_groups: return "folder";
    case RowTable::agent_reports: return "report";
    case RowTable::tags: return "tag";
    case RowTable::categories: return "category";
  }
  return "memo";
}

struct AcceptedDeletion {
  std::string id;
  std::string path;
  RowTable table;
};

using Transfers = std::vector<memo_files::AttachmentHandover>;

// The label kind of a label document ("tag" or "category"), none for anything else.
std::optional<RowTable> label_table(const Document& document) {
  const auto kind = document.metadata.is_object() ? document.metadata.find("kind") : document.metadata.end();
  if (kind == document.metadata.end() || !kind->is_string()) return std::nullopt;
  if (*kind == "tag") return RowTable::tags;
  if (*kind == "category") return RowTable::categories;
  return std::nullopt;
}

core::Result<bool> label_in_use(core::Connection& c, RowTable table, std::string_view portable_id) {
  const bool tag = table == RowTable::tags;
  auto st = QUILLET_TRY(c.prepare(
      tag ? "SELECT EXISTS(SELECT 1 FROM memo_tags WHERE tag_id=(SELECT local_id FROM document_label_ids WHERE "
            "portable_id=?1))"
          : "SELECT EXISTS(SELECT 1 FROM memo_categories WHERE category_id=(SELECT local_id FROM document_label_ids "
            "WHERE portable_id=?1))"));
  QUILLET_TRY(st.bind_all(portable_id));
  return QUILLET_TRY(st.query_one([](const core::Statement& row) { return row.column_int64(0) != 0; }))
      .value_or(false);
}

// Checks one item against the library file the user reviewed. Returns the accepted deletion with the file's
// bytes, or the refusal's message.
struct ItemCheck {
  std::optional<AcceptedDeletion> accepted;
  std::string bytes;
  Document document;
  std::string refusal;
};

core::Result<ItemCheck> check_item(core::Connection& c, const fs::path& root, const ReviewedDeletion& item) {
  ItemCheck check;
  if (!is_safe_document_path(item.path)) {
    check.refusal = "Invalid document path";
    return check;
  }
  auto bytes = read_document_file(root / "library" / item.path);
  auto decoded = bytes ? decode_verified_document(*bytes) : core::Result<Document>(std::unexpected(bytes.error()));
  if (!decoded) {
    check.refusal = decoded.error().message();
    return check;
  }
  const Document& d = *decoded;
  if (document_relative_path(d.kind, d.id) != item.path || d.checksum != item.checksum) {
    check.refusal = "Document changed; review deletion again";
    return check;
  }
  const std::optional<RowTable> label = d.kind == "label" ? label_table(d) : std::nullopt;
  if (item.unused_dependency) {
    if (d.kind != "label") {
      check.refusal = "Only labels can be removed as unused dependencies";
      return check;
    }
    if (!label) {
      check.refusal = "Invalid label kind";
      return check;
    }
    auto used = label_in_use(c, *label, d.id);
    if (!used || *used) {
      check.refusal = used ? "This label is still used by a memo; it was kept" : used.error().message();
      return check;
    }
  }
  std::optional<RowTable> table;
  if (d.kind == "run") table = RowTable::agent_reports;
  if (d.kind == "note") table = RowTable::memos;
  if (d.kind == "folder") table = RowTable::memo_groups;
  if (d.kind == "label") {
    if (!label) {
      check.refusal = "Invalid label kind";
      return check;
    }
    table = label;
  }
  if (!table) {
    check.refusal = "Invalid document kind";
    return check;
  }
  check.accepted = AcceptedDeletion{.id = d.id, .path = item.path, .table = *table};
  check.bytes = std::move(*bytes);
  check.document = std::move(*decoded);
  return check;
}

core::Result<void> run_with_text(core::Connection& c, std::string_view sql, std::string_view a, std::string_view b) {
  auto st = QUILLET_TRY(c.prepare(sql));
  QUILLET_TRY(st.bind_all(a, b));
  QUILLET_TRY(st.step());
  return {};
}

core::Result<void> run_with_text(core::Connection& c, std::string_view sql, std::string_view a) {
  auto st = QUILLET_TRY(c.prepare(sql));
  QUILLET_TRY(st.bind_all(a));
  QUILLET_TRY(st.step());
  return {};
}

core::Result<void> transfer_attachments(core::Connection& c, const Transfers& transfers) {
  for (const auto& transfer : transfers) {
    QUILLET_TRY(run_with_text(c, "UPDATE memo_files SET memo_id=?1 WHERE id=?2", transfer.new_owner,
                              transfer.attachment_id));
  }
  return {};
}

core::Result<void> delete_reviewed_rows(core::Connection& c, const std::vector<AcceptedDeletion>& accepted,
                                        const Transfers& transfers, const DocumentMap& library) {
  QUILLET_TRY(transfer_attachments(c, transfers));
  for (const AcceptedDeletion& item : accepted) {
    const bool label = item.table == RowTable::tags || item.table == RowTable::categories;
    const std::string sql =
        label ? core::concat({"DELETE FROM ", table_name(item.table),
                              " WHERE id=(SELECT local_id FROM document_label_ids WHERE portable_id=?1)"})
              : core::concat({"DELETE FROM ", table_name(item.table), " WHERE id=?1"});
    QUILLET_TRY(run_with_text(c, sql, item.id));
    QUILLET_TRY(run_with_text(c, "DELETE FROM document_records WHERE path=?1", item.path));
    QUILLET_TRY(append_document_journal(c, "trash", item.path, "saved"));
  }
  QUILLET_TRY(default_document_appliers().folders_and_links(c, library));
  return c.execute("DELETE FROM document_dirty");
}

// The note `note_id` rebuilt from the database after it received attachments, continuing its stored version.
core::Result<Document> rebuild_note_document(core::Connection& c, std::string_view note_id, const Document& stored) {
  std::optional<Document> projected = QUILLET_TRY(project_memo_document(c, note_id, false));
  if (!projected) return core::fail("Shared attachment owner disappeared");
  carry_forward_metadata(stored.metadata, projected->metadata);
  QUILLET_TRY(keep_archived_references(c, stored, *projected, true));
  return make_checksummed_document(projected->kind, projected->id, std::move(projected->metadata),
                                   std::move(projected->body));
}

core::Result<std::map<std::string, std::string>> apply_locked(db::AppDatabase& database, core::Connection& c,
                                                              const std::vector<ReviewedDeletion>& deletions,
                                                              const ReviewedDeletionHook& review_hook) {
  if (!c.is_autocommit()) {
    return core::fail("Reviewed deletion requires the repository boundary, not a nested SQL transaction");
  }
  QUILLET_TRY(database.replay_pending_document_commit(c));
  QUILLET_TRY(database.commit_document_changes(c));
  const fs::path root = document_store_dir();
  DeletionQueue queue = QUILLET_TRY(load_deletion_intents(root));
  PendingBatch batch = QUILLET_TRY(open_pending_batch(root));

  std::map<std::string, std::string> refused;
  std::set<std::string> seen;
  std::vector<AcceptedDeletion> accepted;
  for (const ReviewedDeletion& item : deletions) {
    if (!seen.insert(item.path).second) return core::fail("Duplicate reviewed deletion");
    ItemCheck check = QUILLET_TRY(check_item(c, root, item));
    if (!check.accepted) {
      refused[item.path] = std::move(check.refusal);
      continue;
    }
    if (!is_device_only_document(check.document)) QUILLET_TRY(record_deletion_intent(queue, c, item.path));
    QUILLET_TRY(stage_file(batch, core::concat({"trash/", item.path}), std::string_view(check.bytes)));
    QUILLET_TRY(stage_file(batch, core::concat({"library/", item.path}), std::nullopt));
    accepted.push_back(std::move(*check.accepted));
  }
  if (accepted.empty()) return refused;

  std::vector<std::string> note_ids;
  for (const AcceptedDeletion& item : accepted) {
    if (item.table == RowTable::memos) note_ids.push_back(item.id);
  }
  QUILLET_TRY(create_shared_folder_routing_tables(c));
  const RoutingDelta routing = QUILLET_TRY(route_orphan_reports(c, note_ids));
  std::vector<DocumentFileChange> commit_writes;
  const std::optional<std::string> commit_id = QUILLET_TRY(write_routing_device_commit(routing, commit_writes));
  QUILLET_TRY(stage_file_changes(batch, commit_writes));
  const Transfers transfers = QUILLET_TRY(memo_files::plan_attachment_handover(c, note_ids));

  DocumentMap changed;
  if (review_hook || !transfers.empty()) {
    DocumentMap library = QUILLET_TRY(load_library_documents());
    for (const AcceptedDeletion& item : accepted) library.erase(item.path);
    std::vector<DeletedOwner> owners;
    for (const AcceptedDeletion& item : accepted) owners.push_back({std::string(owner_kind(item.table)), item.id});
    std::vector<DocumentFileChange> hook_writes;
    QUILLET_TRY(rehearse_in_savepoint(c, "validate_reviewed_deletions", [&]() -> core::Result<void> {
      QUILLET_TRY(transfer_attachments(c, transfers));
      std::set<std::string> new_owners;
      for (const auto& transfer : transfers) new_owners.insert(transfer.new_owner);
      for (const std::string& owner : new_owners) {
        const std::string path = document_relative_path("note", owner);
        const auto stored = library.find(path);
        if (stored == library.end()) return core::fail("Shared attachment owner is unavailable");
        Document rebuilt = QUILLET_TRY(rebuild_note_document(c, owner, stored->second));
        changed.insert_or_assign(path, rebuilt);
        stored->second = std::move(rebuilt);
      }
      QUILLET_TRY(delete_reviewed_rows(c, accepted, transfers, library));
      if (review_hook) hook_writes = QUILLET_TRY(review_hook(c, owners));
      return {};
    }));
    QUILLET_TRY(stage_file_changes(batch, hook_writes));
    for (const auto& [path, document] : changed) {
      const Document current = QUILLET_TRY(load_document_file(root / "library" / path));
      DocumentWriteQueue previous;
      QUILLET_TRY(keep_previous_version(current, document, previous));
      for (const auto& [previous_path, content] : previous) QUILLET_TRY(stage_file(batch, previous_path, content));
      QUILLET_TRY(stage_file(batch, core::concat({"library/", path}), QUILLET_TRY(encode_document(document, false))));
    }
  }
  QUILLET_TRY(stage_deletion_queue(queue, batch));

  database.set_document_commit_pending(true);
  QUILLET_TRY(commit_pending_batch(std::move(batch)));
  {
    auto transaction = QUILLET_TRY(core::Transaction::begin(c));
    const DocumentMap library = QUILLET_TRY(load_library_documents());
    QUILLET_TRY(delete_reviewed_rows(c, accepted, transfers, library));
    QUILLET_TRY(apply_routing_delta(routing, c));
    if (commit_id) QUILLET_TRY(record_device_commit(c, *commit_id));
    QUILLET_TRY(clear_routing_dirty(c));
    QUILLET_TRY(c.execute("DELETE FROM document_orphan_reports"));
    QUILLET_TRY(record_document_checksums(c, changed));
    QUILLET_TRY(transaction.commit());
  }
  database.set_document_commit_pending(false);
  if (!changed.empty()) events::notify_documents_saved();
  return refused;
}

}  // namespace

core::Result<std::map<std::string, std::string>> apply_reviewed_deletions(db::AppDatabase& database,
                                                                          const std::vector<ReviewedDeletion>& deletions,
                                                                          const ReviewedDeletionHook& review_hook) {
  return database.with_connection([&](core::Connection& c) { return apply_locked(database, c, deletions, review_hook); });
}

core::Result<std::map<std::string, std::string>> apply_reviewed_deletions(const std::vector<ReviewedDeletion>& deletions,
                                                                          const ReviewedDeletionHook& review_hook) {
  return apply_reviewed_deletions(db::app_database(), deletions, review_hook);
}

}  // namespace quillet::documents
