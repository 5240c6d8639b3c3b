// The main program's side of the prompt-prefix store: the guard that lets one holder at a time prepare prompt
// prefixes, and the hand-over of prefixes that one preparation run completed.
//
// The handed-over cache ids are kept in memory only: nothing is written to the store's files.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "core/error.h"

namespace quillet::llm_prefix_disk {

// One bit: whoever holds it is the only one preparing prompt prefixes (the idle preparation, the cache
// rebuild, the local model preparation).
class PrefixPreparationGuard {
 public:
  // True when the bit was clear and is now held by the caller.
  bool try_acquire() {
    bool expected = false;
    return held_.compare_exchange_strong(expected, true);
  }
  void release() { held_.store(false); }
  bool held() const { return held_.load(); }

 private:
  std::atomic<bool> held_{false};
};

// Records the helper cache ids that one preparation run completed.
core::Result<void> register_prepared_prefix_caches(std::vector<std::string> cache_ids);

// The ids of the last run handed over (empty before the first).
std::vector<std::string> last_prepared_prefix_caches();

}  // namespace quillet::llm_prefix_disk
