#include "sync/exchange/rules/sync_folder_access.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "core/files.h"
#include "core/text.h"
#include "core/uuid.h"
#include "documents/codec/verified_loading.h"
#include "documents/store/file_io.h"
#include "documents/store/listing.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"

namespace quillet::sync {

namespace fs = std::filesystem;

namespace {

core::Error system_error(const fs::path& path) {
  return core::Error(core::concat({path.string(), ": ", std::strerror(errno)}));
}

core::Error not_regular_file() { return core::Error("Not a regular file", core::NotRegularFile{}); }

// The folder `root` itself, as the user named it (a link to it is followed).
core::Result<core::UniqueFd> open_root(const fs::path& root) {
  core::UniqueFd dir(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return core::fail(core::Error::os(errno, root.string()));
  return dir;
}

// The folder `folder` below `root` (a safe relative path; empty for the root itself), reached without following
// a symbolic link: a link on the way is refused, something else in a folder's place is ENOTDIR. With `create`,
// missing folders are made on the way.
core::Result<core::UniqueFd> open_folder_below(const fs::path& root, std::string_view folder, bool create) {
  core::UniqueFd dir = QUILLET_TRY(open_root(root));
  for (std::size_t start = 0; start < folder.size();) {
    const std::size_t slash = folder.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? folder.size() : slash;
    const std::string name(folder.substr(start, end - start));
    if (create && ::mkdirat(dir.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
      return core::fail(core::Error::os(errno, folder));
    }
    core::UniqueFd next(::openat(dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) return core::fail(core::Error::os(errno, folder));
    struct stat st {};
    if (::fstat(next.get(), &st) != 0) return core::fail(core::Error::os(errno, folder));
    if (S_ISLNK(st.st_mode)) return core::fail("Invalid sync folder path");
    if (!S_ISDIR(st.st_mode)) return core::fail(core::Error::os(ENOTDIR, folder));
    dir = std::move(next);
    start = end + 1;
  }
  return dir;
}

// The folder part of a safe relative path (empty for a file directly in the root) and its file name.
std::pair<std::string_view, std::string> split_file_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), std::string(path)};
  return {path.substr(0, slash), std::string(path.substr(slash + 1))};
}

// Opens `path` below the folder `root` without following a symbolic link under the root: the folders on the way
// as open_folder_below reaches them, and the file itself with `flags` and O_NOFOLLOW.
core::Result<core::UniqueFd> open_below(const fs::path& root, std::string_view path, int flags) {
  if (!is_safe_sync_folder_path(path)) return core::fail("Invalid sync folder path");
  const auto [folder, name] = split_file_path(path);
  const core::UniqueFd dir = QUILLET_TRY(open_folder_below(root, folder, false));
  core::UniqueFd file(::openat(dir.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) {
    if (errno == ELOOP) return core::fail(not_regular_file());
    return core::fail(core::Error::os(errno, path));
  }
  return file;
}

// The stamp of a regular file whose status is `st`.
SyncEntry entry_of(const struct stat& st, std::string_view name) {
  SyncEntry entry{.name = std::string(name), .size = static_cast<std::uint64_t>(st.st_size), .modified = {}};
  if (auto modified = core::epoch_nanoseconds_text(st.st_mtim)) entry.modified = std::move(*modified);
  return entry;
}

// The stamp of the open file `fd`, which must be a regular file.
core::Result<SyncEntry> stamp_of(int fd, std::string_view name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return core::fail(core::Error::os(errno, name));
  if (!S_ISREG(st.st_mode)) return core::fail(not_regular_file());
  return entry_of(st, name);
}

}  // namespace

bool is_safe_sync_folder_path(std::string_view path) {
  if (path.empty()) return false;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view segment = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (!documents::is_safe_document_id(segment)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

core::Result<SyncEntry> stat_local_file(const fs::path& path, std::string_view name) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return core::fail(system_error(path));
  if (!S_ISREG(st.st_mode)) return core::fail("Not a regular file");
  return entry_of(st, name);
}

core::Result<fs::path> DirectorySyncFolder::resolve(std::string_view path) const {
  if (!is_safe_sync_folder_path(path)) return core::fail("Invalid sync folder path");
  return root_ / path;
}

core::Result<std::vector<SyncEntry>> DirectorySyncFolder::list_entries() {
  std::vector<SyncEntry> entries;
  std::vector<std::string> folders{""};  // relative folders still to list
  while (!folders.empty()) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    for (const documents::StoreEntry& entry : QUILLET_TRY(documents::list_store_entries(root_ / folder))) {
      const std::string relative = folder.empty() ? entry.name : core::concat({folder, "/", entry.name});
      if (entry.name.starts_with(".") || !is_safe_sync_folder_path(relative)) continue;
      if (entry.type == documents::StoreEntryType::directory) {
        folders.push_back(relative);
      } else if (entry.type == documents::StoreEntryType::regular) {
        auto stamp = stat_entry(relative);
        if (!stamp && (stamp.error().is_os_error(ENOENT) || stamp.error().find<core::NotRegularFile>())) continue;
        entries.push_back(QUILLET_TRY(std::move(stamp)));
      }
    }
  }
  std::ranges::sort(entries, {}, &SyncEntry::name);
  return entries;
}

core::Result<SyncEntry> DirectorySyncFolder::stat_entry(std::string_view path) {
  const core::UniqueFd fd = QUILLET_TRY(open_below(root_, path, O_PATH));
  return stamp_of(fd.get(), path);
}

core::Result<void> DirectorySyncFolder::put_file(std::string_view path, const fs::path& local) {
  const fs::path target = QUILLET_TRY(resolve(path));
  // The folders on the way are made and checked as a read reaches them, so that no link leads the write outside.
  QUILLET_TRY(open_folder_below(root_, split_file_path(path).first, true));
  return core::copy_file_atomically(local, target);
}

core::Result<void> DirectorySyncFolder::remove_entry(std::string_view path) {
  if (!is_safe_sync_folder_path(path)) return core::fail("Invalid sync folder path");
  // The folder that holds the file is reached as a read reaches it, so that a link cannot lead the removal outside.
  const auto [folder, name] = split_file_path(path);
  const core::UniqueFd dir = QUILLET_TRY(open_folder_below(root_, folder, false));
  if (::unlinkat(dir.get(), name.c_str(), 0) != 0) return core::fail(core::Error::os(errno, path));
  return {};
}

core::Result<void> DirectorySyncFolder::copy_out(std::string_view path, const fs::path& local) {
  const core::UniqueFd fd = QUILLET_TRY(open_below(root_, path, O_RDONLY | O_NONBLOCK));
  QUILLET_TRY(stamp_of(fd.get(), path));
  return core::copy_open_file_atomically(fd.get(), local);
}

core::Result<SyncFileRead> read_sync_document(SyncFolderAccess& access, std::string_view path) {
  const fs::path exchange = documents::document_store_dir() / "exchange";
  QUILLET_TRY(documents::create_store_dirs(exchange));
  const fs::path temp = exchange / core::concat({"read-", QUILLET_TRY(core::Uuid::new_v4()).to_string(), ".tmp"});
  SyncFileRead read;
  read.entry = QUILLET_TRY(access.stat_entry(path));
  core::Result<void> copied = access.copy_out(path, temp);
  core::Result<std::string> bytes =
      copied ? core::read_regular_file(temp) : core::Result<std::string>(std::unexpected(copied.error()));
  std::error_code ignored;
  fs::remove(temp, ignored);
  read.bytes = QUILLET_TRY(std::move(bytes));
  if (QUILLET_TRY(access.stat_entry(path)) != read.entry) {
    return core::fail("File changed during reading; sync will retry");
  }
  return read;
}

core::Result<ReadBack> read_back_remote(SyncFolderAccess& access, std::string_view path) {
  SyncFileRead read = QUILLET_TRY(read_sync_document(access, path));
  return ReadBack{.entry = std::move(read.entry),
                  .document = QUILLET_TRY(documents::decode_verified_document(read.bytes))};
}

core::Result<documents::Document> read_remote_document(SyncFolderAccess& access, std::string_view path) {
  return QUILLET_TRY(read_back_remote(access, path)).document;
}

}  // namespace quillet::sync
