#include "documents/startup/legacy_sync.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/uuid.h"
#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/registry.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/file_batch.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

// The legacy record's text, none when there is no row.
core::Result<std::optional<std::string>> legacy_record_text(core::Connection& c) {
  auto st = QUILLET_TRY(c.prepare("SELECT value FROM sync_local WHERE key='documents'"));
  auto row = QUILLET_TRY(st.query_one([](const core::Statement& r) { return r.column_text(0); }));
  return row;
}

std::uint8_t legacy_interval(const json& record) {
  const auto found = record.find("interval_minutes");
  if (found == record.end() || !found->is_number_integer()) return 5;
  if (found->is_number_unsigned()) {
    const std::uint64_t value = found->get<std::uint64_t>();
    if (value == 0) return 1;
    return value > 10 ? 10 : static_cast<std::uint8_t>(value);
  }
  const std::int64_t value = found->get<std::int64_t>();
  if (value < 0) return 5;
  if (value == 0) return 1;
  return value > 10 ? 10 : static_cast<std::uint8_t>(value);
}

bool is_true(const json& record, const char* key) {
  const auto found = record.find(key);
  return found != record.end() && found->is_boolean() && found->get<bool>();
}

// The non-empty text "root" of the record, none otherwise.
std::optional<std::string> legacy_root(const json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto found = record.find("root");
  if (found == record.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) return std::nullopt;
  return found->get<std::string>();
}

std::string folder_name(std::string_view root) {
  if (!root.starts_with('/')) return "Shared folder";
  while (root.size() > 1 && root.ends_with('/')) root.remove_suffix(1);
  const std::size_t slash = root.rfind('/');
  const std::string_view last = root.substr(slash + 1);
  if (last.empty() || !core::is_valid_utf8(last)) return "Shared folder";
  return std::string(last);
}

bool is_assistant_run(const Document& document) {
  if (document.kind != "run" || !document.metadata.is_object()) return false;
  const auto found = document.metadata.find("assistantChatId");
  return found != document.metadata.end() && !found->is_null();
}

core::Result<void> assign_documents(core::Connection& c, const DocumentMap& library, const DocumentMap& trash,
                                    const std::string& folder_id) {
  const std::set<std::string> folders{folder_id};
  for (const auto& [path, document] : library) {
    if (is_assistant_run(document)) continue;
    if (document.kind == "run" && document.metadata.is_object()) {
      const auto memo = document.metadata.find("memo_id");
      if (memo != document.metadata.end() && memo->is_string() &&
          library.contains(document_relative_path("note", memo->get_ref<const std::string&>()))) {
        continue;
      }
    }
    QUILLET_TRY(assign_document_shared_folders(c, document_relative_path(document.kind, document.id), folders));
  }
  for (const auto& [key, document] : trash) {
    const std::string path = document_relative_path(document.kind, document.id);
    if (library.contains(path) || is_assistant_run(document)) continue;
    QUILLET_TRY(assign_document_shared_folders(c, path, folders));
  }
  return {};
}

core::Result<void> create_registry(core::Connection& c, const std::optional<std::string>& legacy,
                                   const DocumentMap& library, const DocumentMap& trash) {
  Registry registry;
  json record = json::object();
  if (legacy) {
    auto parsed = core::json::parse(*legacy);
    if (!parsed) return core::fail(core::Error(parsed.error().text()).wrap("Invalid legacy sync settings"));
    record = std::move(*parsed);
  }
  if (record.is_object()) {
    registry.interval_minutes = legacy_interval(record);
    registry.auto_merge_simple = is_true(record, "auto_merge_simple");
  }
  if (const std::optional<std::string> root = legacy_root(record)) {
    const std::string namespace_id = core::sha256_hex(*root);
    SharedFolder folder{.id = QUILLET_TRY(core::Uuid::new_v4()).to_string(),
                        .name = folder_name(*root),
                        .location = *root,
                        .connected = is_true(record, "approved"),
                        .paused = false,
                        .sync_local = true,
                        .checkpoint_namespace = namespace_id};
    record["connection_id"] = folder.id;
    record["checkpoint_namespace"] = namespace_id;
    auto insert = QUILLET_TRY(c.prepare("INSERT INTO sync_local(key,value) VALUES(?1,?2)"));
    QUILLET_TRY(insert.bind_all(core::concat({"shared-folder:", folder.id}), core::json::write_compact(record)));
    QUILLET_TRY(insert.step());
    const std::string folder_id = folder.id;
    registry.folders.push_back(std::move(folder));
    QUILLET_TRY(save_shared_folder_registry(c, registry));
    QUILLET_TRY(assign_documents(c, library, trash, folder_id));
  }
  QUILLET_TRY(save_shared_folder_registry(c, registry));
  return c.execute("DELETE FROM document_routing_dirty");
}

}  // namespace

core::Result<bool> migrate_legacy_sync_settings(core::Connection& c, const DocumentMap& library,
                                                const DocumentMap& trash) {
  if (QUILLET_TRY(shared_folder_registry_exists(c))) return false;
  const std::optional<std::string> legacy = QUILLET_TRY(legacy_record_text(c));
  auto transaction = QUILLET_TRY(core::Transaction::begin(c));
  QUILLET_TRY(create_registry(c, legacy, library, trash));
  QUILLET_TRY(transaction.commit());
  return true;
}

core::Result<void> assign_legacy_deletion_targets(core::Connection& c) {
  const std::filesystem::path root = document_store_dir();
  DeletionQueue queue = QUILLET_TRY(load_deletion_intents(root));
  bool missing = false;
  for (const auto& [path, intent] : queue.intents) missing = missing || !intent.targets;
  if (!missing) return {};
  std::vector<std::string> namespaces;
  if (const std::optional<std::string> legacy = QUILLET_TRY(legacy_record_text(c))) {
    auto parsed = core::json::parse(*legacy);
    if (!parsed) return core::fail(parsed.error().text());
    if (const std::optional<std::string> legacy_folder = legacy_root(*parsed)) {
      namespaces.push_back(core::sha256_hex(*legacy_folder));
    }
  }
  for (auto& [path, intent] : queue.intents) {
    if (!intent.targets) intent.targets = namespaces;
  }
  return commit_document_file_changes(root, {{std::string(kDeletionQueuePath), serialize_deletion_state(queue)}});
}

}  // namespace quillet::documents
