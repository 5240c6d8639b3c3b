#include "documents/previous/previous_versions.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "core/files.h"
#include "core/text.h"
#include "core/time.h"
#include "documents/archive/trash.h"
#include "documents/codec/verified_loading.h"
#include "documents/conflicts/loaded_conflict.h"
#include "documents/memo_loading.h"
#include "documents/projection/comparison.h"
#include "documents/store/file_batch.h"
#include "documents/store/listing.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"

namespace quillet::documents {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInvalidDirectory = "Invalid previous-version directory";
constexpr std::string_view kIdentityChanged = "Previous version identity changed";

std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> segments;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    segments.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return segments;
    start = slash + 1;
  }
}

// The modification time of what is at `path` (not following a link); none outside the range of an instant.
core::Result<std::optional<core::UtcInstant>> modification_time(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
  using namespace std::chrono;
  constexpr std::int64_t kMaxSeconds = duration_cast<seconds>(nanoseconds::max()).count();
  if (st.st_mtim.tv_sec >= kMaxSeconds || st.st_mtim.tv_sec <= -kMaxSeconds) return std::optional<core::UtcInstant>();
  return std::optional<core::UtcInstant>(core::UtcInstant(seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec)));
}

core::Result<std::string> encode_checked(const Document& document) {
  QUILLET_TRY(verify_document_checksum(document));
  return encode_document(document, true);
}

// A name the store can hold as a path segment: UTF-8 without ":" or "\".
bool is_storable_name(std::string_view name) {
  return core::is_valid_utf8(name) && name.find_first_of(":\\") == std::string_view::npos;
}

}  // namespace

core::Result<std::optional<std::string>> previous_version_saved_at(const fs::path& path) {
  const std::optional<core::UtcInstant> modified = QUILLET_TRY(modification_time(path));
  if (!modified) return std::optional<std::string>();
  return std::optional<std::string>(core::format_rfc3339(*modified));
}

core::Result<fs::path> previous_version_dir(const fs::path& store_dir, std::string_view kind_dir) {
  if (kind_dir != "runs" && kind_dir != "notes" && kind_dir != "labels" && kind_dir != "folders")
    return core::fail(std::string(kInvalidDirectory));
  const fs::path dir = store_dir / "recovery" / std::string(kind_dir);
  for (const fs::path& folder : {store_dir / "recovery", dir}) {
    const auto type = QUILLET_TRY(core::file_type_at(folder, false));
    if (!type) break;
    if (*type != S_IFDIR) return core::fail(std::string(kInvalidDirectory));
  }
  return dir;
}

core::Result<Document> read_previous_version(const fs::path& store_dir, std::string_view path) {
  const std::vector<std::string_view> segments = split_path(path);
  if (!is_safe_document_path(path) || segments.size() != 3 || segments[0] != "recovery")
    return core::fail("Invalid previous version path");
  QUILLET_TRY(previous_version_dir(store_dir, segments[1]));
  Document document = QUILLET_TRY(load_document_file(store_dir / std::string(path)));
  if (core::concat({"recovery/", document_relative_path(document.kind, document.id)}) != path)
    return core::fail(std::string(kIdentityChanged));
  return document;
}

core::Result<std::optional<PreviousComparison>> load_previous_comparison(const fs::path& store_dir, Document previous,
                                                                         std::string saved_at) {
  const fs::path live = store_dir / "library" / document_relative_path(previous.kind, previous.id);
  if (!QUILLET_TRY(core::file_type_at(live, true))) return std::optional<PreviousComparison>();
  Document current = QUILLET_TRY(load_document_file(live));
  if (current.id != previous.id || current.kind != previous.kind)
    return core::fail("Previous version ownership changed");
  if (previous.kind == "note" && core::is_blank(previous.body)) return std::optional<PreviousComparison>();
  if (documents_equivalent(previous, current)) return std::optional<PreviousComparison>();
  return std::optional<PreviousComparison>(
      PreviousComparison{std::move(current), std::move(previous), std::move(saved_at)});
}

const core::json::RecordSpec& describe(const PreviousVersionEntry*) {
  using E = PreviousVersionEntry;
  static const auto spec = core::json::record<E>("PreviousVersionEntry", core::json::closed)
                               .field<&E::path>("path")
                               .field<&E::title>("title")
                               .field<&E::kind>("kind")
                               .field<&E::types>("types")
                               .field<&E::checksum>("checksum")
                               .field<&E::current>("current")
                               .field<&E::saved_at>("savedAt")
                               .build();
  return spec;
}

core::Result<std::vector<PreviousVersionEntry>> list_previous_versions(const fs::path& store_dir) {
  std::vector<PreviousVersionEntry> entries;
  for (const char* kind_dir : {"notes", "folders", "labels", "runs"}) {
    const fs::path dir = QUILLET_TRY(previous_version_dir(store_dir, kind_dir));
    if (!QUILLET_TRY(core::file_type_at(dir, true))) continue;
    for (const StoreEntry& entry : QUILLET_TRY(list_store_entries(dir))) {
      if (entry.name.starts_with('.')) continue;
      if (entry.type != StoreEntryType::regular) return core::fail("Invalid previous-version file");
      const fs::path file = dir / entry.name;
      Document previous = QUILLET_TRY(load_document_file(file));
      const std::string relative = document_relative_path(previous.kind, previous.id);
      if (store_dir / "recovery" / relative != file) return core::fail(std::string(kIdentityChanged));
      std::optional<std::string> saved_at = QUILLET_TRY(previous_version_saved_at(file));
      auto pair = QUILLET_TRY(load_previous_comparison(store_dir, std::move(previous), saved_at.value_or("")));
      if (!pair) continue;
      PreviousVersionEntry listed;
      listed.path = core::concat({"recovery/", relative});
      listed.title = conflict_title(pair->current);
      listed.kind = pair->previous.kind;
      listed.types = document_types(pair->previous);
      listed.checksum = pair->previous.checksum;
      listed.current = pair->current.checksum;
      listed.saved_at = std::move(saved_at);
      entries.push_back(std::move(listed));
    }
  }
  std::ranges::stable_sort(entries, {}, &PreviousVersionEntry::title);
  return entries;
}

core::Result<void> migrate_conflict_copies(const fs::path& store_dir, const DocumentMap& current) {
  const fs::path dir = store_dir / "conflicts";
  if (core::file_type_at(dir, true).value_or(std::nullopt) != S_IFDIR) return {};
  std::vector<DocumentFileChange> changes;
  std::map<std::string, std::pair<core::UtcInstant, Document>> newest;
  for (const StoreEntry& entry : QUILLET_TRY(list_store_entries(dir))) {
    if (entry.type != StoreEntryType::regular || !is_storable_name(entry.name)) continue;
    const fs::path file = dir / entry.name;
    auto document = load_document_file(file);
    if (!document) continue;
    if (entry.name.starts_with("copy-")) {
      const std::string target = core::concat({"exchange/copies/", entry.name});
      if (!core::file_type_at(store_dir / target, true).value_or(std::nullopt)) {
        changes.push_back({target, QUILLET_TRY(encode_checked(*document))});
      }
    } else {
      std::string relative = document_relative_path(document->kind, document->id);
      const auto live = current.find(relative);
      const bool unchanged =
          live != current.end() &&
          QUILLET_TRY(document_stable_checksum(live->second)) == QUILLET_TRY(document_stable_checksum(*document));
      if (!unchanged) {
        const core::UtcInstant modified = QUILLET_TRY(modification_time(file)).value_or(core::UtcInstant());
        auto [kept, inserted] = newest.try_emplace(std::move(relative), modified, *document);
        if (!inserted && kept->second.first < modified) kept->second = {modified, std::move(*document)};
      }
    }
    changes.push_back({core::concat({"conflicts/", entry.name}), std::nullopt});
  }
  for (const auto& [relative, copy] : newest) {
    const std::string target = core::concat({"recovery/", relative});
    if (core::file_type_at(store_dir / target, true).value_or(std::nullopt)) {
      const Document existing = QUILLET_TRY(load_document_file(store_dir / target));
      if (core::concat({"recovery/", document_relative_path(existing.kind, existing.id)}) != target)
        return core::fail(std::string(kIdentityChanged));
      continue;
    }
    changes.push_back({target, QUILLET_TRY(encode_checked(copy.second))});
  }
  return commit_document_file_changes(store_dir, changes);
}

}  // namespace quillet::documents
