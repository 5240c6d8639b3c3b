#include "agent_task/cloud_model_store.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "cloud/cloud_model_config.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "settings/cloud_models.h"

namespace quillet::agent_task {
namespace {

namespace fs = std::filesystem;
using cloud::CloudModelKind;

core::Result<void> no_schema(core::Connection&) { return {}; }

class CloudModelStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(database.init(root_, &no_schema).has_value());
    database.set_document_store_hooks({[] { return true; }, {}, {}});
  }

  void store(const char* kind, const std::string& config) {
    ASSERT_TRUE(database
                    .with_connection([&](core::Connection& c) -> core::Result<void> {
                      QUILLET_TRY(c.execute("CREATE TABLE IF NOT EXISTS cloud_models (kind TEXT PRIMARY KEY, config TEXT NOT NULL)"));
                      auto insert = QUILLET_TRY(c.prepare("INSERT OR REPLACE INTO cloud_models VALUES (?1, ?2)"));
                      QUILLET_TRY(insert.bind_all(kind, config));
                      QUILLET_TRY(insert.step());
                      return {};
                    })
                    .has_value());
  }

  db::AppDatabase database;
  settings::CloudModelList list;

 private:
  quillet::test_support::TempDir dir_{"cloud"};
  const fs::path root_ = dir_.path();
};

TEST_F(CloudModelStore, StoredConfigurationsReplaceTheListAndMissingKindsTakeTheirDefault) {
  store("llm",
        R"({"usage":{"text":false},"harness":{"backend":{"kind":"codex","executable":"/usr/bin/codex"},)"
        R"("usage":{"transcription":true}},"enabled":true,"provider":"anthropic","model":"claude"})");
  ASSERT_TRUE(load_cloud_models(database, list).has_value());

  const cloud::CloudModelConfig llm = list.config_for(CloudModelKind::Llm);
  EXPECT_TRUE(llm.enabled);
  EXPECT_EQ(llm.provider, cloud::CloudProvider::Anthropic);
  EXPECT_EQ(llm.model, "claude");
  EXPECT_EQ(llm.usage, (cloud::LlmUsage{false, false, true}));  // absent: transcription false, agents true
  ASSERT_TRUE(llm.harness.has_value());
  EXPECT_EQ(llm.harness->backend, cloud::AgentExecutionBackend(cloud::CodexBackend{"/usr/bin/codex", std::nullopt}));
  EXPECT_EQ(llm.harness->usage, (cloud::LlmUsage{true, true, true}));
  EXPECT_EQ(list.config_for(CloudModelKind::Speech), settings::default_cloud_model_config(CloudModelKind::Speech));

  // The stored form reads back to the same configuration, the harness left out when there is none.
  EXPECT_EQ(cloud::read_cloud_model_config_json(cloud::write_cloud_model_config_json(llm)).value(), llm);
  EXPECT_EQ(cloud::write_cloud_model_config_json(settings::default_cloud_model_config(CloudModelKind::Embedding)),
            R"({"usage":{"transcription":false,"text":true,"agents":true},"enabled":false,"provider":"openai",)"
            R"("model":"text-embedding-3-small"})");
}

TEST_F(CloudModelStore, AnUnreadableConfigurationFailsAndKeepsTheList) {
  store("speech", R"({"usage":{},"enabled":true,"provider":"openai","model":"whisper-1"})");
  ASSERT_TRUE(load_cloud_models(database, list).has_value());
  store("embedding", R"({"usage":{},"enabled":true,"provider":"mistral","model":"m"})");
  auto loaded = load_cloud_models(database, list);
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().message(), "Invalid cloud model configuration for embedding");
  EXPECT_TRUE(list.config_for(CloudModelKind::Speech).enabled);  // still the earlier list
}

}  // namespace
}  // namespace quillet::agent_task
