// The stored cloud model configurations (table `cloud_models`) and their load into the process's in-memory
// list (settings/cloud_models.h).
#pragma once

#include "core/error.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::settings {
class CloudModelList;
}

namespace quillet::agent_task {

// Through the storage gate of `database`: creates `cloud_models` (kind TEXT PRIMARY KEY, config TEXT NOT NULL)
// when missing and reads the configuration of "speech", "llm" and "embedding", in this order; a kind without a
// row takes its default configuration. Only when every stored configuration reads correctly is the whole list
// (three entries, in kind order) replaced; otherwise the error is returned and the list stays as it was.
core::Result<void> load_cloud_models(db::AppDatabase& database, settings::CloudModelList& list);
// The process-wide database and list.
core::Result<void> load_cloud_models();

}  // namespace quillet::agent_task
