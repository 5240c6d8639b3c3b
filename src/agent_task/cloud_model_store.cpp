#include "agent_task/cloud_model_store.h"

#include <vector>

#include "cloud/cloud_model_config.h"
#include "db/db.h"
#include "settings/cloud_models.h"

namespace quillet::agent_task {

namespace {

constexpr const char* kKindNames[] = {"speech", "llm", "embedding"};
constexpr cloud::CloudModelKind kKinds[] = {cloud::CloudModelKind::Speech, cloud::CloudModelKind::Llm,
                                            cloud::CloudModelKind::Embedding};

}  // namespace

core::Result<void> load_cloud_models(db::AppDatabase& database, settings::CloudModelList& list) {
  auto entries = database.with_storage([](core::Connection& c) -> core::Result<std::vector<settings::CloudModelEntry>> {
    QUILLET_TRY(c.execute("CREATE TABLE IF NOT EXISTS cloud_models (kind TEXT PRIMARY KEY, config TEXT NOT NULL)"));
    std::vector<settings::CloudModelEntry> read;
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
      auto select = QUILLET_TRY(c.prepare("SELECT config FROM cloud_models WHERE kind=?1"));
      QUILLET_TRY(select.bind_all(kKindNames[i]));
      auto text = QUILLET_TRY(select.query_one([](const core::Statement& row) { return row.column_text(0); }));
      if (!text) {
        read.push_back({kKinds[i], settings::default_cloud_model_config(kKinds[i])});
        continue;
      }
      auto config = cloud::read_cloud_model_config_json(*text);
      if (!config) return core::fail(config.error().wrap(std::string("Invalid cloud model configuration for ") + kKindNames[i]));
      read.push_back({kKinds[i], std::move(*config)});
    }
    return read;
  });
  if (!entries) return core::fail(std::move(entries).error());
  list.replace(std::move(*entries));
  return {};
}

core::Result<void> load_cloud_models() { return load_cloud_models(db::app_database(), settings::cloud_model_list()); }

}  // namespace quillet::agent_task
