#include "documents/store/listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>


namespace quillet::documents {

namespace {

struct ListingCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

StoreEntryType type_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return StoreEntryType::regular;
  if (S_ISDIR(mode)) return StoreEntryType::directory;
  if (S_ISLNK(mode)) return StoreEntryType::link;
  return StoreEntryType::other;
}

}  // namespace

core::Result<std::vector<StoreEntry>> list_store_entries(const std::filesystem::path& dir) {
  const std::unique_ptr<DIR, ListingCloser> listing(::opendir(dir.c_str()));
  if (!listing) return core::fail(core::Error::os(errno));
  std::vector<StoreEntry> entries;
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      if (errno != 0) return core::fail(core::Error::os(errno));
      return entries;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    StoreEntry listed{std::string(name), StoreEntryType::other};
    switch (entry->d_type) {
      case DT_REG: listed.type = StoreEntryType::regular; break;
      case DT_DIR: listed.type = StoreEntryType::directory; break;
      case DT_LNK: listed.type = StoreEntryType::link; break;
      case DT_UNKNOWN: {
        struct stat st {};
        if (::lstat((dir / listed.name).c_str(), &st) != 0) return core::fail(core::Error::os(errno));
        listed.type = type_of_mode(st.st_mode);
        break;
      }
      default: break;
    }
    entries.push_back(std::move(listed));
  }
}

bool is_store_temporary_name(std::string_view name) { return name.starts_with(".qlt-"); }

}  // namespace quillet::documents
