#include "documents/archive/retained_walk.h"

#include <sys/stat.h>

#include "core/files.h"
#include "core/text.h"
#include "documents/assets/assets.h"
#include "documents/codec/asset_references.h"
#include "documents/codec/verified_loading.h"
#include "documents/store/file_batch.h"
#include "documents/store/listing.h"

namespace quillet::documents {

namespace fs = std::filesystem;

namespace {

bool is_document_file_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  return extension == "md" || extension == "json";
}

}  // namespace

core::Result<void> walk_retained_documents(const fs::path& store_dir, const fs::path& dir, int depth,
                                           const RetainedDocumentVisitor& visit) {
  const auto type = QUILLET_TRY(core::file_type_at(dir, false));
  if (!type) return {};
  if (*type != S_IFDIR) return core::fail("Retained document layout changed; cleanup deferred");
  if (depth >= 6) return core::fail("Unknown retained document layout; cleanup deferred");
  for (const StoreEntry& entry : QUILLET_TRY(list_store_entries(dir))) {
    const fs::path path = dir / entry.name;
    if (entry.type == StoreEntryType::directory) {
      QUILLET_TRY(walk_retained_documents(store_dir, path, depth + 1, visit));
      continue;
    }
    if (entry.type == StoreEntryType::link) return core::fail("Retained document link; cleanup deferred");
    if (!is_document_file_name(entry.name)) continue;
    if (entry.type != StoreEntryType::regular)
      return core::fail("Retained document is not a regular file; cleanup deferred");
    Document document = QUILLET_TRY(load_document_file(path));
    visit(path.lexically_relative(store_dir).generic_string(), std::move(document));
  }
  return {};
}

core::Result<DocumentMap> collect_retained_documents(const fs::path& store_dir) {
  DocumentMap retained;
  for (std::string_view area : kRetainedAreas) {
    QUILLET_TRY(walk_retained_documents(store_dir, store_dir / area, 0,
                                        [&](std::string_view path, Document document) {
                                          retained.insert_or_assign(std::string(path), std::move(document));
                                        }));
  }
  return retained;
}

void collect_asset_references(const Document& document, std::set<std::string>& traces,
                              std::set<std::string>& referenced) {
  for (std::string& reference : document_asset_references(document)) referenced.insert(std::move(reference));
  if (document.kind != "run" || !document.metadata.is_object()) return;
  const auto trace = document.metadata.find("trace");
  if (trace == document.metadata.end() || !trace->is_string()) return;
  const std::string& name = trace->get_ref<const std::string&>();
  if (name.size() >= 6 && name.ends_with(".jsonl")) traces.insert(name);
}

void collect_run_ids(const Document& document, std::set<std::string>& run_ids) {
  if (document.kind == "run") run_ids.insert(document.id);
}

core::Result<void> cleanup_legacy_run_traces(const fs::path& store_dir, const DocumentMap& library) {
  std::set<std::string> traces;
  std::set<std::string> referenced;
  for (const auto& [path, document] : library) collect_asset_references(document, traces, referenced);
  for (std::string_view area : kRetainedAreas) {
    QUILLET_TRY(walk_retained_documents(store_dir, store_dir / area, 0, [&](std::string_view, Document document) {
      collect_asset_references(document, traces, referenced);
    }));
  }
  std::vector<DocumentFileChange> removals;
  for (const std::string& name : traces) {
    if (referenced.contains(name)) continue;
    auto file = resolve_asset_path(name);
    if (!file || !core::is_regular_file_at(*file, true).value_or(false)) continue;
    removals.push_back({core::concat({"library/", name}), std::nullopt});
  }
  return commit_document_file_changes(store_dir, removals);
}

}  // namespace quillet::documents
