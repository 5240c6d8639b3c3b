#include "llm_prefix_disk/prefix_store.h"

#include <mutex>

namespace quillet::llm_prefix_disk {

namespace {
std::mutex g_mutex;
std::vector<std::string> g_last_run;
}  // namespace

core::Result<void> register_prepared_prefix_caches(std::vector<std::string> cache_ids) {
  std::lock_guard guard(g_mutex);
  g_last_run = std::move(cache_ids);
  return {};
}

std::vector<std::string> last_prepared_prefix_caches() {
  std::lock_guard guard(g_mutex);
  return g_last_run;
}

}  // namespace quillet::llm_prefix_disk
