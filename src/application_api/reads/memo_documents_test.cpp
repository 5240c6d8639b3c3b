#include "application_api/reads/memo_documents.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/time.h"
#include "documents/store/store_tables.h"
#include "memo_search/search_test_fixture.h"

namespace quillet::application_api::reads {
namespace {

namespace api = application_api_types;
using core::ErrorCode;
using memo_search::search_fixture::Opt;

// created_at `hours` hours before now, RFC 3339 in UTC.
std::string hours_ago(int hours) { return core::format_rfc3339(core::utc_now() - std::chrono::hours(hours)); }

class MemoDocumentReads : public memo_search::search_fixture::SearchDatabase {
 protected:
  void SetUp() override {
    SearchDatabase::SetUp();
    ASSERT_TRUE(with_db([](core::Connection& c) { return documents::ensure_document_store_tables(c); }));
  }

  // A memo with its three text layers; `completed_at` set makes a fast record saved.
  void layered_memo(const std::string& id, bool fast, const std::string& content, const std::string& source,
                    const std::string& processed, const std::string& last_layer = "source",
                    const std::string& created_at = "2024-05-01T10:00:00Z", Opt completed_at = std::nullopt) {
    run("INSERT INTO memos (id, content, title, created_at, is_fast_record, source_text, processed_text, "
        "last_text_layer, memo_completed_at) VALUES (?1, ?2, 'T', ?3, ?4, ?5, ?6, ?7, ?8)",
        {id, content, created_at, fast ? "1" : "0", source, processed, last_layer, completed_at});
  }

  core::Result<api::MemoSnapshot> document(const std::string& id) {
    return with_db([&](core::Connection& c) { return read_memo_document(c, id); });
  }
  core::Result<MemoLayerText> layer(const std::string& id, api::TextLayer text_layer) {
    return with_db([&](core::Connection& c) { return read_memo_text_layer(c, id, text_layer); });
  }
};

TEST_F(MemoDocumentReads, ReviewDraftsExpireSeventyTwoHoursAfterCreation) {
  const std::string fresh_created = hours_ago(71);
  layered_memo("fresh", true, "a", "a", "", "source", fresh_created);
  layered_memo("stale", true, "b", "b", "", "source", hours_ago(73));
  layered_memo("blank-done", true, "c", "c", "", "source", hours_ago(73), " \t");  // still a draft
  layered_memo("done", true, "d", "d", "", "source", hours_ago(73), "2024-05-02T10:00:00Z");
  layered_memo("broken-draft", true, "e", "e", "", "source", "yesterday");
  memo({.id = "saved", .created_at = hours_ago(500)});

  auto fresh = document("fresh");
  ASSERT_TRUE(fresh.has_value()) << fresh.error().full_text();
  EXPECT_EQ(fresh->lifecycle, api::Lifecycle::Draft);
  EXPECT_TRUE(fresh->revision.starts_with("doc:"));
  ASSERT_TRUE(fresh->expires_at.has_value());
  EXPECT_EQ(*core::parse_rfc3339(*fresh->expires_at),
            *core::parse_rfc3339(fresh_created) + std::chrono::hours(72));

  for (const char* id : {"stale", "blank-done"}) {
    SCOPED_TRACE(id);
    auto expired = document(id);
    ASSERT_FALSE(expired.has_value());
    const core::ApiError* e = core::find_api_error(expired.error());
    ASSERT_NE(e, nullptr) << expired.error().full_text();
    EXPECT_EQ(e->code, ErrorCode::NotFound);
    EXPECT_EQ(e->message, "Review draft expired");
  }
  for (const char* id : {"done", "saved"}) {
    SCOPED_TRACE(id);
    auto saved = document(id);
    ASSERT_TRUE(saved.has_value()) << saved.error().full_text();
    EXPECT_EQ(saved->lifecycle, api::Lifecycle::Saved);
    EXPECT_EQ(saved->expires_at, std::nullopt);
  }
  EXPECT_FALSE(document("broken-draft").has_value());
  auto missing = document("missing");
  ASSERT_FALSE(missing.has_value());
  ASSERT_NE(core::find_api_error(missing.error()), nullptr);
  EXPECT_EQ(core::find_api_error(missing.error())->message, "Live memo not found");
}

TEST_F(MemoDocumentReads, TextLayerRefusals) {
  layered_memo("saved", false, "text", "text", "better text");
  auto missing = layer("missing", api::TextLayer::Source);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "Memo missing");
  EXPECT_EQ(core::find_api_error(missing.error()), nullptr);  // an internal error, not an ApiError

  auto processed = layer("saved", api::TextLayer::Processed);
  ASSERT_FALSE(processed.has_value());
  const core::ApiError* e = core::find_api_error(processed.error());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code, ErrorCode::InvalidArgument);
  EXPECT_EQ(e->message, "Saved memos use the source text layer");
  EXPECT_EQ(layer("saved", api::TextLayer::Source), (MemoLayerText{"text", SelectionSource::Source}));
}

TEST_F(MemoDocumentReads, TextLayerOfADraftFollowsItsLastLayer) {
  layered_memo("same-source", true, "spoken", "spoken", "spoken", "source", hours_ago(1));
  layered_memo("same-processed", true, "spoken", "spoken", "spoken", "processed", hours_ago(1));
  layered_memo("edited", true, " Polished \n", "spoken", "Polished", "processed", hours_ago(1));
  layered_memo("agent-run", true, "agent output", "spoken", "Polished", "processed", hours_ago(1));
  plan("p1", "agent-run", "agent", std::nullopt);

  struct Case {
    std::string id;
    api::TextLayer layer;
    MemoLayerText expected;
  };
  for (const Case& c : std::vector<Case>{
           {"same-source", api::TextLayer::Processed, {"spoken", SelectionSource::Source}},
           {"same-processed", api::TextLayer::Processed, {"spoken", SelectionSource::Processed}},
           {"edited", api::TextLayer::Processed, {"Polished", SelectionSource::Processed}},
           {"edited", api::TextLayer::Source, {"spoken", SelectionSource::Source}},
           {"agent-run", api::TextLayer::Processed, {"agent output", SelectionSource::Content}},
       }) {
    SCOPED_TRACE(c.id + (c.layer == api::TextLayer::Processed ? " processed" : " source"));
    auto read = layer(c.id, c.layer);
    ASSERT_TRUE(read.has_value()) << read.error().full_text();
    EXPECT_EQ(*read, c.expected);
  }
}

TEST(ChooseTextLayer, RulesInTheirOrder) {
  struct Case {
    const char* name;
    bool whole_memo_agent;
    documents::MemoRow memo;
    const char* requested;
    SelectionSource expected;
  };
  auto row = [](std::string content, std::string source, std::string processed, std::string last) {
    documents::MemoRow memo;
    memo.content = std::move(content);
    memo.source_text = std::move(source);
    memo.processed_text = std::move(processed);
    memo.last_text_layer = std::move(last);
    return memo;
  };
  const std::vector<Case> cases = {
      {"a whole-memo agent plan shows the content", true, row("c", "s", "p", "processed"), "processed",
       SelectionSource::Content},
      {"no own processed text, source present", false, row("c", "s", "  ", "source"), "processed",
       SelectionSource::Source},
      {"no own processed text, no source", false, row("c", "", "", "source"), "source", SelectionSource::Content},
      {"processed equal to the source", false, row("c", "s", "s", "source"), "processed", SelectionSource::Source},
      {"last layer processed, processed asked", false, row("c", "s", "s", "processed"), "processed",
       SelectionSource::Processed},
      {"own processed text, processed asked", false, row("c", "s", "p", "source"), "processed",
       SelectionSource::Processed},
      {"own processed text, source asked", false, row("c", "s", "p", "source"), "source", SelectionSource::Source},
      {"processed shown as the content, no source", false, row(" p\n", "", "p", "processed"), "source",
       SelectionSource::Empty},
      {"processed differs from the content, no source", false, row("c", "", "p", "source"), "source",
       SelectionSource::Content},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(choose_text_layer(c.whole_memo_agent, c.memo, c.requested), c.expected);
  }
}

}  // namespace
}  // namespace quillet::application_api::reads
