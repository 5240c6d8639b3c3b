#include "settings/cloud_models.h"

#include <mutex>
#include <utility>
#include <variant>

namespace quillet::settings {

cloud::CloudModelConfig default_cloud_model_config(cloud::CloudModelKind kind) {
  cloud::CloudModelConfig config;
  switch (kind) {
    case cloud::CloudModelKind::Speech: config.model = "whisper-1"; break;
    case cloud::CloudModelKind::Llm: config.model = "gpt-4.1-mini"; break;
    case cloud::CloudModelKind::Embedding: config.model = "text-embedding-3-small"; break;
  }
  return config;
}

cloud::CloudModelConfig CloudModelList::config_for(cloud::CloudModelKind kind) const {
  std::shared_lock guard(mutex_);
  for (const CloudModelEntry& entry : entries_) {
    if (entry.kind == kind) return entry.config;
  }
  return default_cloud_model_config(kind);
}

bool CloudModelList::local_llm_required() const {
  const cloud::CloudModelConfig llm = config_for(cloud::CloudModelKind::Llm);
  const bool outside_tool = llm.harness && !std::holds_alternative<cloud::ApplicationBackend>(llm.harness->backend);
  auto served = [&](bool cloud_flag, bool harness_flag) {
    return (llm.enabled && cloud_flag) || (outside_tool && harness_flag);
  };
  const cloud::LlmUsage none{false, false, false};
  const cloud::LlmUsage& routed = llm.harness ? llm.harness->usage : none;
  return !(served(llm.usage.transcription, routed.transcription) && served(llm.usage.text, routed.text) &&
           served(llm.usage.agents, routed.agents));
}

void CloudModelList::replace(std::vector<CloudModelEntry> entries) {
  {
    std::unique_lock guard(mutex_);
    entries_.swap(entries);
  }
  // `entries` now holds the old list, freed outside the lock.
}

CloudModelList& cloud_model_list() {
  static CloudModelList list;
  return list;
}

cloud::CloudModelConfig cloud_model_for_kind(cloud::CloudModelKind kind) { return cloud_model_list().config_for(kind); }

bool local_llm_required() { return cloud_model_list().local_llm_required(); }

}  // namespace quillet::settings
