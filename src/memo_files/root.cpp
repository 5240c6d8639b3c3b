#include "memo_files/root.h"

#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <utility>

#include "core/files.h"
#include "core/paths.h"

namespace quillet::memo_files {

namespace fs = std::filesystem;

namespace {

std::shared_mutex g_mutex;
std::optional<FileGeneration> g_generation;

}  // namespace

void install_file_generation(FileGeneration generation) {
  std::optional<FileGeneration> previous;
  {
    std::unique_lock guard(g_mutex);
    previous = std::exchange(g_generation, std::move(generation));
  }
}

std::optional<FileGeneration> installed_file_generation() {
  std::shared_lock guard(g_mutex);
  return g_generation;
}

fs::path memo_files_root() {
  const core::DataFolder folder = core::data_folder();
  const fs::path data_dir = folder.dir();
  if (auto generation = installed_file_generation(); generation && generation->data_dir == data_dir) {
    return data_dir / "file-generations" / generation->generation;
  }
  if (folder.override_dir) return *folder.override_dir / "files";
  if (folder.home) {
    fs::path documents = *folder.home / "Documents" / "Quillet" / "files";
    std::error_code ec;
    if (fs::exists(fs::symlink_status(documents, ec))) return documents;
    // The folder holds the memos' attachments: it and its missing parents are made for the owner only.
    if (core::create_private_dir(documents)) return documents;
  }
  return data_dir_memo_files(data_dir);
}

fs::path data_dir_memo_files(const fs::path& data_dir) { return data_dir / "memo_files"; }

}  // namespace quillet::memo_files
