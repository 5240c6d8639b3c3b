#include "settings/cloud_models.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace quillet::settings {
namespace {

using cloud::CloudModelConfig;
using cloud::CloudModelKind;
using cloud::LlmUsage;

TEST(CloudModels, KindsWithoutAnEntryGetTheirDefaults) {
  CloudModelList list;
  const std::pair<CloudModelKind, const char*> kinds[] = {
      {CloudModelKind::Speech, "whisper-1"},
      {CloudModelKind::Llm, "gpt-4.1-mini"},
      {CloudModelKind::Embedding, "text-embedding-3-small"},
  };
  for (const auto& [kind, model] : kinds) {
    SCOPED_TRACE(model);
    CloudModelConfig config = list.config_for(kind);
    EXPECT_EQ(config.model, model);
    EXPECT_FALSE(config.enabled);
    EXPECT_EQ(config.provider, cloud::CloudProvider::OpenAi);
    EXPECT_EQ(config.usage, (LlmUsage{false, true, true}));
    EXPECT_FALSE(config.harness.has_value());
    EXPECT_EQ(config, default_cloud_model_config(kind));
  }
  EXPECT_TRUE(list.local_llm_required());

  // An entry for another kind leaves the llm question at its default.
  CloudModelConfig speech = default_cloud_model_config(CloudModelKind::Speech);
  speech.enabled = true;
  list.replace({{CloudModelKind::Speech, speech}});
  EXPECT_TRUE(list.config_for(CloudModelKind::Speech).enabled);
  EXPECT_EQ(list.config_for(CloudModelKind::Llm), default_cloud_model_config(CloudModelKind::Llm));
  EXPECT_TRUE(list.local_llm_required());
}

TEST(CloudModels, LocalLlmIsRequiredUnlessEveryPurposeIsServed) {
  const cloud::AgentExecutionBackend application = cloud::ApplicationBackend{};
  const cloud::AgentExecutionBackend codex = cloud::CodexBackend{"codex", std::nullopt};
  const cloud::AgentExecutionBackend pi = cloud::PiBackend{"pi", "pi-model"};
  const cloud::AgentExecutionBackend claude = cloud::ClaudeCodeBackend{"claude", std::nullopt};
  struct Case {
    const char* name;
    bool enabled;
    LlmUsage usage;
    std::optional<cloud::HarnessRouting> harness;
    bool required;
  };
  const Case cases[] = {
      {"enabled cloud serves all three", true, {true, true, true}, std::nullopt, false},
      {"enabled cloud misses agents", true, {true, true, false}, std::nullopt, true},
      {"disabled cloud serves nothing", false, {true, true, true}, std::nullopt, true},
      {"cloud text and agents, codex transcription", true, {false, true, true},
       cloud::HarnessRouting{codex, {true, false, false}}, false},
      {"the same routed to the application backend", true, {false, true, true},
       cloud::HarnessRouting{application, {true, false, false}}, true},
      {"disabled cloud, pi serves all three", false, {false, false, false},
       cloud::HarnessRouting{pi, {true, true, true}}, false},
      {"disabled cloud, claude code misses text", false, {true, true, true},
       cloud::HarnessRouting{claude, {true, false, true}}, true},
      {"application backend with every flag", false, {true, true, true},
       cloud::HarnessRouting{application, {true, true, true}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloudModelConfig llm = default_cloud_model_config(CloudModelKind::Llm);
    llm.enabled = c.enabled;
    llm.usage = c.usage;
    llm.harness = c.harness;
    CloudModelList list;
    list.replace({{CloudModelKind::Speech, default_cloud_model_config(CloudModelKind::Speech)},
                  {CloudModelKind::Llm, llm}});
    EXPECT_EQ(list.local_llm_required(), c.required);
  }
}

TEST(CloudModels, AnswersAreIndependentCopiesOfTheFirstMatchingEntry) {
  CloudModelConfig first = default_cloud_model_config(CloudModelKind::Llm);
  first.model = "first";
  first.harness = cloud::HarnessRouting{cloud::CodexBackend{"codex", "gpt-5"}, {false, false, true}};
  CloudModelConfig second = first;
  second.model = "second";

  CloudModelList& list = cloud_model_list();
  list.replace({{CloudModelKind::Llm, first}, {CloudModelKind::Llm, second}});
  CloudModelConfig copy = cloud_model_for_kind(CloudModelKind::Llm);
  EXPECT_EQ(copy, first);
  copy.model = "changed";
  std::get<cloud::CodexBackend>(copy.harness->backend).executable = "changed";
  EXPECT_EQ(cloud_model_for_kind(CloudModelKind::Llm), first);
  EXPECT_TRUE(local_llm_required());
  list.replace({});
  EXPECT_EQ(cloud_model_for_kind(CloudModelKind::Llm), default_cloud_model_config(CloudModelKind::Llm));
}

}  // namespace
}  // namespace quillet::settings
