#include "llm_prefix_disk/store_paths.h"

#include "core/files.h"
#include "core/paths.h"

namespace quillet::llm_prefix_disk {

core::Result<std::filesystem::path> prefix_cache_dir() { return core::data_folder().user_subdir("model-prefix-cache"); }

core::Result<std::filesystem::path> ensure_prefix_cache_dir() {
  std::filesystem::path dir = QUILLET_TRY(prefix_cache_dir());
  QUILLET_TRY(core::create_private_dir(dir));
  return dir;
}

std::filesystem::path prefix_cache_lock_path(const std::filesystem::path& cache_dir) { return cache_dir / "store.lock"; }

}  // namespace quillet::llm_prefix_disk
