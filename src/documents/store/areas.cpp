#include "documents/store/areas.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "core/log.h"
#include "core/text.h"
#include "documents/shared_folders/placement.h"
#include "documents/codec/verified_loading.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKindFolders[] = {"notes", "folders", "labels", "runs"};

void warn_trash(std::string_view message, const fs::path& path, const core::Error& error) {
  QUILLET_LOG_WARN("quillet::documents", "{}", message).field("path", path.string()).field("error", error.full_text());
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Whether the listed entry is a regular file: by the type the listing gives, else by its own metadata read
// without following a symbolic link.
core::Result<bool> is_regular_entry(const struct dirent& entry, const fs::path& path) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_REG;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
  return S_ISREG(st.st_mode);
}

// What a read does with an entry it cannot take: fail (the library), log and skip it (Trash), or note it in
// `failures` under its path relative to the area and go on (the library read for review).
enum class EntryFaults { fail, skip, report };

// Reads the kind folder `kind` into `out`.
core::Result<void> read_kind_folder(const fs::path& area_dir, std::string_view kind, EntryFaults faults,
                                    const DocumentReader& reader, DocumentMap& out,
                                    std::map<std::string, std::string>& failures) {
  const fs::path dir = area_dir / kind;
  const bool lenient = faults == EntryFaults::skip;
  auto exists = store_entry_exists(dir);
  if (!exists && lenient) {
    warn_trash("Shared folder migration skipped unreadable Trash directory", dir, exists.error());
    return {};
  }
  if (!QUILLET_TRY(std::move(exists))) return {};
  const std::unique_ptr<DIR, DirCloser> listing(::opendir(dir.c_str()));
  if (!listing) {
    const core::Error error = core::Error::os(errno);
    if (!lenient) return core::fail(error);
    warn_trash("Shared folder migration skipped unreadable Trash directory", dir, error);
    return {};
  }
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      if (errno == 0) return {};
      const core::Error error = core::Error::os(errno);
      if (!lenient) return core::fail(error);
      warn_trash("Shared folder migration skipped unreadable Trash entry", dir, error);
      return {};
    }
    const std::string_view name = entry->d_name;
    if (name.starts_with('.')) continue;
    const fs::path path = dir / name;
    auto skip_or_fail = [&](core::Error error) -> core::Result<void> {
      if (faults == EntryFaults::fail) return core::fail(std::move(error));
      if (faults == EntryFaults::report) {
        failures[core::concat({kind, "/", name})] = error.full_text();
        return {};
      }
      warn_trash("Shared folder migration skipped invalid Trash copy", path, error);
      return {};
    };
    auto regular = is_regular_entry(*entry, path);
    if (!regular || !*regular) {
      QUILLET_TRY(skip_or_fail(regular ? core::Error("Unexpected item in document storage") : regular.error()));
      continue;
    }
    auto document = reader(path);
    if (!document) {
      QUILLET_TRY(skip_or_fail(document.error()));
      continue;
    }
    std::string relative = document_relative_path(document->kind, document->id);
    if (area_dir / relative != path) {
      QUILLET_TRY(skip_or_fail(core::Error("Document identity does not match its path")));
      continue;
    }
    if (!out.emplace(std::move(relative), std::move(*document)).second) {
      return core::fail("Duplicate document identity");
    }
  }
}

// Reads every kind folder of the store area `area` into `documents`.
core::Result<void> read_area(std::string_view area, EntryFaults faults, const DocumentReader& reader,
                             DocumentMap& documents, std::map<std::string, std::string>& failures) {
  const fs::path area_dir = document_store_dir() / area;
  for (const char* kind : kKindFolders) {
    QUILLET_TRY(read_kind_folder(area_dir, kind, faults, reader, documents, failures));
  }
  return {};
}

}  // namespace

core::Result<DocumentMap> read_document_area(std::string_view area, const DocumentReader& reader) {
  DocumentMap documents;
  std::map<std::string, std::string> failures;
  QUILLET_TRY(read_area(area, area == "trash" ? EntryFaults::skip : EntryFaults::fail, reader, documents, failures));
  return documents;
}

core::Result<DocumentMap> load_library_documents() { return read_document_area("library", load_document_file); }

core::Result<std::pair<DocumentMap, std::map<std::string, std::string>>> load_library_documents_for_review() {
  std::pair<DocumentMap, std::map<std::string, std::string>> read;
  QUILLET_TRY(read_area("library", EntryFaults::report, load_document_file, read.first, read.second));
  return read;
}

core::Result<std::map<std::string, std::set<std::string>>> load_shared_folder_contents(core::Connection& c,
                                                                                       const DocumentMap& documents) {
  const SharedFolderPlacement placement = QUILLET_TRY(load_shared_folder_placement(c));
  std::map<std::string, std::set<std::string>> contents;
  for (const SharedFolder& folder : placement.registry.folders) {
    if (folder.connected) contents[folder.id];
  }
  for (const auto& [path, document] : documents) {
    const auto origin = placement.origins.find(path);
    const std::optional<std::string_view> origin_id =
        origin == placement.origins.end() ? std::nullopt : std::optional<std::string_view>(origin->second);
    for (const std::string& folder : effective_document_shared_folders(placement, path, origin_id)) {
      if (const auto held = contents.find(folder); held != contents.end()) held->second.insert(path);
    }
  }
  return contents;
}

}  // namespace quillet::documents
