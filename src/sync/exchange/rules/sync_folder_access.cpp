#include "sync/exchange/rules/sync_folder_access.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/files.h"
#include "core/text.h"
#include "core/uuid.h"
#include "documents/codec/verified_loading.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"

namespace quillet::sync {

namespace fs = std::filesystem;

namespace {

core::Error system_error(const fs::path& path) {
  return core::Error(core::concat({path.string(), ": ", std::strerror(errno)}));
}

}  // namespace

core::Result<SyncEntry> stat_local_file(const fs::path& path, std::string_view name) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return core::fail(system_error(path));
  if (!S_ISREG(st.st_mode)) return core::fail("Not a regular file");
  SyncEntry entry{.name = std::string(name), .size = static_cast<std::uint64_t>(st.st_size), .modified = {}};
  if (auto modified = core::epoch_nanoseconds_text(st.st_mtim)) entry.modified = std::move(*modified);
  return entry;
}

core::Result<fs::path> DirectorySyncFolder::resolve(std::string_view path) const {
  if (!documents::is_safe_document_path(path)) return core::fail("Invalid sync folder path");
  return root_ / path;
}

core::Result<std::vector<SyncEntry>> DirectorySyncFolder::list_entries() {
  std::vector<SyncEntry> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().filename().string().starts_with(".")) continue;
    entries.push_back(QUILLET_TRY(stat_local_file(it->path(), fs::relative(it->path(), root_).generic_string())));
  }
  if (ec) return core::fail(core::concat({root_.string(), ": ", ec.message()}));
  return entries;
}

core::Result<SyncEntry> DirectorySyncFolder::stat_entry(std::string_view path) {
  return stat_local_file(QUILLET_TRY(resolve(path)), path);
}

core::Result<void> DirectorySyncFolder::put_file(std::string_view path, const fs::path& local) {
  const fs::path target = QUILLET_TRY(resolve(path));
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return core::fail(core::concat({target.parent_path().string(), ": ", ec.message()}));
  return core::copy_file_atomically(local, target);
}

core::Result<void> DirectorySyncFolder::remove_entry(std::string_view path) {
  const fs::path target = QUILLET_TRY(resolve(path));
  if (::unlink(target.c_str()) != 0) return core::fail(system_error(target));
  return {};
}

core::Result<void> DirectorySyncFolder::copy_out(std::string_view path, const fs::path& local) {
  return core::copy_file_atomically(QUILLET_TRY(resolve(path)), local);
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
