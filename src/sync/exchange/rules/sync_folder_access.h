// Access to one sync folder (the personal sync folder or a Shared folder's location) and the reads of its files
// that sync relies on: stamps, copies into the document store's exchange area, and documents read back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/codec/folder_sync_state.h"

namespace quillet::sync {

using documents::SyncEntry;

// The sync engine's interface to one sync folder; paths are relative to the folder's root. Each operation returns
// its failure as a value. Not shared between threads.
class SyncFolderAccess {
 public:
  virtual ~SyncFolderAccess() = default;
  // The document and attachment files of the folder with their stamps.
  virtual core::Result<std::vector<SyncEntry>> list_entries() = 0;
  // The stamp of one file ("Not a regular file" for anything else).
  virtual core::Result<SyncEntry> stat_entry(std::string_view path) = 0;
  // Writes the local file into the folder at `path`, replacing it whole.
  virtual core::Result<void> put_file(std::string_view path, const std::filesystem::path& local) = 0;
  // Removes the file at `path`.
  virtual core::Result<void> remove_entry(std::string_view path) = 0;
  // Copies the file at `path` to the local file `local` (created or replaced).
  virtual core::Result<void> copy_out(std::string_view path, const std::filesystem::path& local) = 0;
};

// Whether `path` is a relative path that stays inside the folder it is joined to: segments separated by "/", none
// empty, "." or "..", and no "\", control characters or invalid UTF-8.
bool is_safe_sync_folder_path(std::string_view path);

// A sync folder that is a plain directory. Paths must pass is_safe_sync_folder_path ("Invalid sync folder path").
// No operation follows a symbolic link below the root (the root itself may be one): a link on the way to a file is
// "Invalid sync folder path" (for writes and removals too), a link or anything else in the file's place "Not a
// regular file" (payload core::NotRegularFile) for reads. A missing file or folder on the way is the system's
// not-found error (payload OsError{ENOENT}, or ENOTDIR where a file stands in a folder's place); every other
// failure is the system's error. A write makes the missing folders on the way.
class DirectorySyncFolder : public SyncFolderAccess {
 public:
  explicit DirectorySyncFolder(std::filesystem::path root) : root_(std::move(root)) {}
  // The regular files below the root, by name; links, other entries, names beginning with "." and names that
  // are no safe path are left out, and folders are looked into without following links. A file that disappears
  // while it is listed is left out; a folder that cannot be read fails the listing.
  core::Result<std::vector<SyncEntry>> list_entries() override;
  core::Result<SyncEntry> stat_entry(std::string_view path) override;
  core::Result<void> put_file(std::string_view path, const std::filesystem::path& local) override;
  core::Result<void> remove_entry(std::string_view path) override;
  core::Result<void> copy_out(std::string_view path, const std::filesystem::path& local) override;

 private:
  core::Result<std::filesystem::path> resolve(std::string_view path) const;
  std::filesystem::path root_;
};

// The stamp of a local regular file under `name`: its size and its modification time in nanoseconds since the
// epoch (none before 1970). "Not a regular file" for anything else, a symbolic link included.
core::Result<SyncEntry> stat_local_file(const std::filesystem::path& path, std::string_view name);

// A file of the sync folder read through a copy "exchange/read-<uuid>.tmp" of the document store (removed again),
// with the stamp it had: "File changed during reading; sync will retry" when the stamp changed meanwhile.
struct SyncFileRead {
  SyncEntry entry;
  std::string bytes;
};
core::Result<SyncFileRead> read_sync_document(SyncFolderAccess& access, std::string_view path);

// A document read back from the sync folder with its stamp; a document without checksum gets it computed.
struct ReadBack {
  SyncEntry entry;
  documents::Document document;
};
core::Result<ReadBack> read_back_remote(SyncFolderAccess& access, std::string_view path);
core::Result<documents::Document> read_remote_document(SyncFolderAccess& access, std::string_view path);

}  // namespace quillet::sync
