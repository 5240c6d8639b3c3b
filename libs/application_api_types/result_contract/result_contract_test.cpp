#include "application_api_types/result_contract/result_contract.h"

#include <gtest/gtest.h>

#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(MemoCitationEffectFor, ByExactId) {
  struct Row {
    const char* id;
    MemoCitationEffect effect;
  };
  const Row rows[] = {
      {"memos.create", MemoCitationEffect::Created},
      {"drafts.create", MemoCitationEffect::Created},
      {"memos.duplicate", MemoCitationEffect::Created},
      {"documents.import", MemoCitationEffect::Created},
      {"memos.delete", MemoCitationEffect::Deleted},
      {"drafts.discard", MemoCitationEffect::Deleted},
      {"memos.delete_many", MemoCitationEffect::Deleted},
      {"memos.update", MemoCitationEffect::Edited},
      {"memos.delete_many ", MemoCitationEffect::Edited},
      {"Memos.create", MemoCitationEffect::Edited},
      {"", MemoCitationEffect::Edited},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(memo_citation_effect_for(r.id), r.effect);
  }
}

TEST(ResultContractSchemas, EnumerationsInPublishedOrder) {
  const json::Json kinds = json::root_schema<ResultKind>();
  ASSERT_EQ(kinds["enum"].size(), 108u);
  EXPECT_EQ(kinds["enum"].front(), "assistant_chat");
  EXPECT_EQ(kinds["enum"][9], "capabilities");
  EXPECT_EQ(kinds["enum"][72], "analysis");
  EXPECT_EQ(kinds["enum"].back(), "conflict_resolution");
  EXPECT_EQ(kinds["description"], "Interpreters must choose a result adapter from the registered contract.");
  EXPECT_EQ(json::to_text(ResultKind::RequestContextRead), "\"request_context_read\"");

  const json::Json effects = json::root_schema<MemoCitationEffect>();
  EXPECT_EQ(effects["enum"], json::Json::array({"none", "read", "created", "edited", "deleted"}));
  EXPECT_FALSE(effects.contains("description"));
}

}  // namespace
}  // namespace quillet::application_api_types
