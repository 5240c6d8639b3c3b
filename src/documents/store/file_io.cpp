#include "documents/store/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/files.h"

namespace quillet::documents {

namespace fs = std::filesystem;

bool is_missing_path_error(const core::Error& error) { return error.is_os_error(ENOENT) || error.is_os_error(ENOTDIR); }

core::Result<bool> store_entry_exists(const fs::path& path) {
  return QUILLET_TRY(core::file_type_at(path, true)).has_value();
}

core::Result<void> create_store_dirs(const fs::path& dir) {
  fs::path prefix;
  for (const fs::path& part : dir) {
    prefix /= part;
    if (::mkdir(prefix.c_str(), 0700) == 0) continue;
    const int error = errno;
    struct stat st {};
    if (error != EEXIST || ::stat(prefix.c_str(), &st) != 0) return core::fail(core::Error::os(error));
    if (!S_ISDIR(st.st_mode)) return core::fail(core::Error::os(ENOTDIR));
  }
  return {};
}

core::Result<void> write_store_file(const fs::path& path, std::string_view bytes) {
  const fs::path parent = path.parent_path();
  if (parent.empty() || !path.has_filename()) return core::fail("File has no parent");
  QUILLET_TRY(create_store_dirs(parent));
  return core::write_private_file(path, bytes);
}

core::Result<std::string> read_store_file(const fs::path& path) {
  auto opened = core::open_nofollow_regular(path);
  if (!opened) {
    if (opened.error().find<core::NotRegularFile>() != nullptr || opened.error().is_os_error(ELOOP)) {
      return core::fail("Invalid document file");
    }
    return core::fail(std::move(opened).error());
  }
  struct stat st {};
  if (::fstat(opened->get(), &st) != 0) return core::fail(core::Error::os(errno));
  if (static_cast<std::uint64_t>(st.st_size) > kMaxStoreFileBytes) {
    return core::fail("Document store file exceeds the size limit");
  }
  std::string content;
  content.reserve(static_cast<std::size_t>(st.st_size));
  QUILLET_TRY(core::read_to_end(opened->get(), [&](std::string_view piece) -> core::Result<void> {
    // The file may grow while it is read; the bound holds for what is read, not only for the size first seen.
    if (content.size() + piece.size() > kMaxStoreFileBytes)
      return core::fail("Document store file exceeds the size limit");
    content.append(piece);
    return {};
  }));
  return content;
}

core::Result<void> flush_store_dir(const fs::path& dir) {
  const int raw = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (raw < 0) return core::fail(core::Error::os(errno));
  const core::UniqueFd fd(raw);
  return core::sync_fd(fd.get());
}

}  // namespace quillet::documents
