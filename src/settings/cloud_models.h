// The process-wide choice of cloud models: which configuration serves each kind of model work, and whether the
// local LLM is still needed. Asking never touches the database; the cloud model loader fills the list from the
// `cloud_models` table at start-up and after every saved change.
#pragma once

#include <shared_mutex>
#include <vector>

#include "cloud/cloud_model_config.h"

namespace quillet::settings {

struct CloudModelEntry {
  cloud::CloudModelKind kind;
  cloud::CloudModelConfig config;
};

// The configuration of a kind that has no entry: provider openai, disabled, usage {transcription false, text
// true, agents true}, no harness, and the kind's model "whisper-1", "gpt-4.1-mini" or "text-embedding-3-small".
cloud::CloudModelConfig default_cloud_model_config(cloud::CloudModelKind kind);

// A list of cloud model configurations behind a reader-writer lock. Readers hold the lock only to search and
// copy; the writer swaps in a whole new list, so a reader sees the old or the new list, never a mixture.
class CloudModelList {
 public:
  // A copy of the first entry of `kind`, or the kind's default configuration when there is none.
  cloud::CloudModelConfig config_for(cloud::CloudModelKind kind) const;
  // True unless each LLM purpose (transcription, text, agents) is served by the enabled cloud LLM model or by
  // an outside harness (a harness routed to the application backend serves nothing).
  bool local_llm_required() const;
  // Replaces every entry; only the cloud model loader calls it. The new list is built by the caller, outside
  // the lock.
  void replace(std::vector<CloudModelEntry> entries);

 private:
  mutable std::shared_mutex mutex_;
  std::vector<CloudModelEntry> entries_;
};

// The list of the process, created empty on first use.
CloudModelList& cloud_model_list();

// config_for and local_llm_required of the process's list.
cloud::CloudModelConfig cloud_model_for_kind(cloud::CloudModelKind kind);
bool local_llm_required();

}  // namespace quillet::settings
