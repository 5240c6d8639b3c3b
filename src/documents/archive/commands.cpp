#include "documents/archive/commands.h"

#include <nlohmann/json.hpp>

#include "core/command_args.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/text.h"
#include "db/db.h"
#include "documents/archive/archived_view.h"
#include "documents/archive/purge.h"
#include "documents/archive/trash.h"
#include "documents/codec/verified_loading.h"
#include "documents/comparison/comparison_context.h"
#include "documents/comparison/document_comparison.h"
#include "documents/conflicts/previous_versions.h"
#include "documents/editor_recovery/drafts.h"
#include "documents/memo_loading.h"
#include "documents/previous/previous_versions.h"
#include "documents/projection/comparison.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace fs = std::filesystem;

namespace {


template <class T>
ArchiveAnswer answer(core::Result<T> result) {
  if (!result) return std::unexpected(result.error().message());
  return core::json::to_text(*result);
}

ArchiveAnswer answer_null(core::Result<void> result) {
  if (!result) return std::unexpected(result.error().message());
  return std::string("null");
}

// The store's root and its library.
fs::path store_root() { return document_store_dir(); }

std::string side_text(const Document& document, core::Result<std::string>& failure) {
  auto checked = verify_document_checksum(document);
  if (!checked) {
    failure = core::fail(std::move(checked).error());
    return {};
  }
  auto text = encode_document(document, true);
  if (!text) failure = core::fail(std::move(text).error());
  return text ? std::move(*text) : std::string();
}

// Lists the library once and gathers each side's related documents, local side first.
core::Result<void> gather_contexts(DocumentComparison& comparison, db::AppDatabase& database) {
  const fs::path library = store_root() / "library";
  const std::vector<std::string> listing = QUILLET_TRY(list_library_documents(library));
  const ComparisonDocumentSource source = library_document_source(library);
  if (comparison.local) gather_comparison_context(*comparison.local, listing, source, database);
  for (ComparisonSide& side : comparison.remote) gather_comparison_context(side, listing, source, database);
  return {};
}

}  // namespace

ArchiveAnswer list_document_trash_command() { return answer(list_trash_documents(store_root())); }

ArchiveAnswer list_document_recovery_command(db::AppDatabase& database) {
  auto work = [](core::Connection&) { return list_previous_versions(store_root()); };
  return answer(database.document_store_ready() ? database.with_storage(work) : database.with_connection(work));
}

ArchiveAnswer restore_document_command(const nlohmann::json& args, const RestoreServices& services) {
  const auto path = core::read_command_arg<std::string>(args, "restore_document", "path");
  if (!path) return std::unexpected(path.error());
  return answer_null(restore_trash_document(store_root(), *path, services));
}

ArchiveAnswer purge_archived_documents_command(db::AppDatabase& database, const nlohmann::json& args) {
  const auto items = core::read_command_arg<std::vector<PurgeItem>>(args, "purge_archived_documents", "items");
  if (!items) return std::unexpected(items.error());
  if (items->empty()) return std::string("null");
  return answer_null(database.with_storage(
      [&](core::Connection& c) { return purge_archived_items(c, store_root(), *items); }));
}

ArchiveAnswer get_archived_document_command(const nlohmann::json& args) {
  const auto path = core::read_command_arg<std::string>(args, "get_archived_document", "path");
  if (!path) return std::unexpected(path.error());
  return answer(read_archived_document(store_root(), *path));
}

ArchiveAnswer read_document_asset_command(const nlohmann::json& args) {
  const auto name = core::read_command_arg<std::string>(args, "read_document_asset", "name");
  if (!name) return std::unexpected(name.error());
  return answer(read_asset_payload(*name));
}

ArchiveAnswer open_document_folder_command(const FileManagerLauncher& launch) {
  return answer_null(open_folder_in_file_manager(store_root() / "library", launch));
}

ArchiveAnswer get_recovery_comparison_command(db::AppDatabase& database, const nlohmann::json& args) {
  const auto path = core::read_command_arg<std::string>(args, "get_recovery_comparison", "path");
  if (!path) return std::unexpected(path.error());
  const fs::path root = store_root();
  struct Read {
    std::string relative;
    std::string live_bytes;
    Document previous;
    application_api_types::ConflictSnapshot snapshot;
  };
  auto read = database.with_storage([&](core::Connection&) -> core::Result<Read> {
    Document previous = QUILLET_TRY(read_previous_version(root, *path));
    std::string relative = document_relative_path(previous.kind, previous.id);
    const fs::path live_file = root / "library" / relative;
    if (!QUILLET_TRY(core::file_type_at(live_file, true)))
      return core::fail("Document is no longer available. Restore it from Trash first.");
    std::string bytes = QUILLET_TRY(read_document_file(live_file));
    const Document live = QUILLET_TRY(decode_verified_document(bytes));
    if ((previous.kind == "note" && core::is_blank(previous.body)) || documents_equivalent(previous, live))
      return core::fail("There is no earlier edit to compare");
    const std::optional<std::string> saved_at = QUILLET_TRY(previous_version_saved_at(root / *path));
    LoadedConflict loaded = QUILLET_TRY(build_previous_version_conflict(live, previous, saved_at));
    return Read{std::move(relative), std::move(bytes), std::move(previous), std::move(loaded.snapshot)};
  });
  if (!read) return std::unexpected(read.error().message());
  core::Result<std::string> failure = std::string();
  const std::string previous_text = side_text(read->previous, failure);
  if (!failure) return std::unexpected(failure.error().message());
  DocumentComparison comparison;
  comparison.review = std::move(read->snapshot);
  comparison.local = build_comparison_side(read->relative, read->live_bytes);
  comparison.remote.push_back(build_comparison_side(read->relative, previous_text));
  if (auto gathered = gather_contexts(comparison, database); !gathered)
    return std::unexpected(gathered.error().message());
  return write_document_comparison_json(comparison);
}

ArchiveAnswer get_editing_comparison_command(db::AppDatabase& database, const nlohmann::json& args,
                                             const ConflictLoader& load_conflict) {
  const auto conflict_id = core::read_command_arg<std::string>(args, "get_editing_comparison", "conflictId");
  if (!conflict_id) return std::unexpected(conflict_id.error());
  auto settled = database.with_storage([](core::Connection&) -> core::Result<void> { return {}; });
  if (!settled) return std::unexpected(settled.error().message());
  auto loaded = load_conflict(*conflict_id);
  if (!loaded) return std::unexpected(loaded.error().message());
  if (loaded->snapshot.source != application_api_types::ConflictSource::Editing)
    return std::unexpected(std::string("Choose an editing conflict"));
  const std::string relative = document_relative_path("note", loaded->snapshot.owner.resource_id);
  core::Result<std::string> failure = std::string();
  DocumentComparison comparison;
  comparison.connection = "editing";
  comparison.local = build_comparison_side(relative, side_text(loaded->first_content, failure));
  for (const Document& other : loaded->other_contents) {
    comparison.remote.push_back(build_comparison_side(relative, side_text(other, failure)));
  }
  if (!failure) return std::unexpected(failure.error().message());
  comparison.review = std::move(loaded->snapshot);
  if (auto gathered = gather_contexts(comparison, database); !gathered)
    return std::unexpected(gathered.error().message());
  return write_document_comparison_json(comparison);
}

ArchiveAnswer retain_editor_recovery_command(db::AppDatabase& database, const nlohmann::json& args,
                                             const std::function<void()>& editing_conflicts_changed) {
  const auto input = core::read_command_arg<RecoveryWrite>(args, "retain_editor_recovery", "input");
  if (!input) return std::unexpected(input.error());
  auto summary = database.with_storage(
      [&](core::Connection& c) { return retain_recovery_draft(c, store_root(), *input); });
  if (summary && editing_conflicts_changed) editing_conflicts_changed();
  return answer(std::move(summary));
}

ArchiveAnswer read_editor_recovery_command(db::AppDatabase& database, const nlohmann::json& args) {
  const auto memo_id = core::read_command_arg<std::string>(args, "read_editor_recovery", "memoId");
  if (!memo_id) return std::unexpected(memo_id.error());
  const auto recovery_id = core::read_command_arg<std::string>(args, "read_editor_recovery", "recoveryId");
  if (!recovery_id) return std::unexpected(recovery_id.error());
  return answer(database.with_storage([&](core::Connection& c) -> core::Result<RecoveryDraft> {
    if (!QUILLET_TRY(load_memo_by_id(c, *memo_id))) return core::fail(live_recovery_owner_missing());
    return read_recovery_draft(store_root(), *memo_id, *recovery_id);
  }));
}

ArchiveAnswer list_editor_recovery_command(db::AppDatabase& database, const nlohmann::json& args) {
  const auto memo_id = core::read_command_arg<std::string>(args, "list_editor_recovery", "memoId");
  if (!memo_id) return std::unexpected(memo_id.error());
  return answer(database.with_storage(
      [&](core::Connection& c) { return list_recovery_drafts(c, store_root(), *memo_id); }));
}

std::string discard_recovery_idempotency_key(std::string_view memo_id, std::string_view recovery_id,
                                             std::string_view revision) {
  core::json::TextWriter w;
  w.begin_array();
  w.string(memo_id);
  w.string(recovery_id);
  w.string(revision);
  w.end_array();
  return core::sha256_hex(w.text());
}

ArchiveAnswer discard_editor_recovery_command(const nlohmann::json& args, const ApiOperationCall& call) {
  std::string values[3];
  const char* keys[3] = {"memoId", "recoveryId", "revision"};
  for (int i = 0; i < 3; ++i) {
    auto value = core::read_command_arg<std::string>(args, "discard_editor_recovery", keys[i]);
    if (!value) return std::unexpected(value.error());
    values[i] = std::move(*value);
  }
  nlohmann::json arguments = nlohmann::json::object();
  arguments["idempotency_key"] = discard_recovery_idempotency_key(values[0], values[1], values[2]);
  arguments["memo_id"] = values[0];
  arguments["recovery_id"] = values[1];
  arguments["expected_revision"] = values[2];
  auto result = call("recovery.discard", "internal:native-ui", arguments);
  if (!result) return std::unexpected(result.error().message());
  return std::string("null");
}

}  // namespace quillet::documents
