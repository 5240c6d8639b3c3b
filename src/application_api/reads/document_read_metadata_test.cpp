#include "application_api/reads/document_read_metadata.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/sqlite.h"
#include "core/time.h"
#include "documents/store/store_tables.h"
#include "memo_search/search_test_fixture.h"

namespace quillet::application_api::reads {
namespace {

namespace api = application_api_types;

constexpr std::string_view kEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

class ReadMetadataCache : public memo_search::search_fixture::SearchDatabase {
 protected:
  void SetUp() override {
    SearchDatabase::SetUp();
    ASSERT_TRUE(with_db([](core::Connection& c) { return documents::ensure_document_store_tables(c); }));
    // Sources that count their calls and otherwise read as the application does.
    counting_.read_memo = [this](core::Connection& c, std::string_view id) {
      ++memo_reads_;
      return read_memo_document(c, id);
    };
    counting_.read_layer = [this](core::Connection& c, std::string_view id, api::TextLayer layer) {
      ++layer_reads_;
      return read_memo_text_layer(c, id, layer);
    };
  }

  void layered_memo(const std::string& id, bool fast, const std::string& content, const std::string& source,
                    const std::string& processed, const std::string& last_layer = "source") {
    const std::string created = core::format_rfc3339(core::utc_now() - std::chrono::hours(1));
    run("INSERT INTO memos (id, content, title, created_at, is_fast_record, source_text, processed_text, "
        "last_text_layer) VALUES (?1, ?2, 'T', ?3, ?4, ?5, ?6, ?7)",
        {id, content, created, fast ? "1" : "0", source, processed, last_layer});
  }

  // ensure_document_read_metadata, then document_read_metadata_for, as one read of a document does.
  core::Result<ReadMetadata> read(const std::string& id, api::TextLayer layer = api::TextLayer::Source) {
    return with_db([&](core::Connection& c) -> core::Result<ReadMetadata> {
      QUILLET_TRY(ensure_document_read_metadata(c));
      return document_read_metadata_for(c, id, layer, counting_);
    });
  }
  ReadMetadata read_ok(const std::string& id, api::TextLayer layer = api::TextLayer::Source) {
    auto entry = read(id, layer);
    if (!entry) {
      ADD_FAILURE() << id << ": " << entry.error().full_text();
      return {};
    }
    return *entry;
  }

  // The texts of one column of a query, in row order.
  std::vector<std::string> texts(const std::string& query) {
    auto rows = with_db([&](core::Connection& c) -> core::Result<std::vector<std::string>> {
      auto st = QUILLET_TRY(c.prepare(query));
      std::vector<std::string> out;
      QUILLET_TRY(st.for_each_row([&](const core::Statement& row) -> core::Result<void> {
        out.push_back(row.column_text(0));
        return {};
      }));
      return out;
    });
    EXPECT_TRUE(rows.has_value()) << query << ": " << rows.error().full_text();
    return rows.value_or(std::vector<std::string>{});
  }
  std::vector<std::string> cache_keys() {
    return texts("SELECT memo_id || ' ' || layer FROM document_read_metadata ORDER BY memo_id, layer");
  }
  std::vector<std::string> trigger_names() {
    return texts("SELECT name FROM sqlite_temp_master WHERE type='trigger' AND name LIKE 'document_read_%' "
                 "ORDER BY name");
  }

  ReadMetadataSources counting_;
  int memo_reads_ = 0;
  int layer_reads_ = 0;
};

const std::vector<std::string> kAllTriggers = {
    "document_read_dirty_DELETE",  "document_read_dirty_INSERT",  "document_read_dirty_UPDATE",
    "document_read_record_DELETE", "document_read_record_INSERT", "document_read_record_UPDATE"};

TEST_F(ReadMetadataCache, FirstReadCreatesTheTableAndSixTriggers) {
  EXPECT_TRUE(trigger_names().empty());
  layered_memo("m", false, "Hello", "Hello", "");
  read_ok("m");
  EXPECT_EQ(trigger_names(), kAllTriggers);
  // Later reads find all six and leave the cache as it is.
  ASSERT_TRUE(with_db([](core::Connection& c) { return ensure_document_read_metadata(c); }));
  EXPECT_EQ(cache_keys(), std::vector<std::string>{"m \"source\""});
}

TEST_F(ReadMetadataCache, AMissingTriggerIsRecreatedAndTheCacheEmptied) {
  layered_memo("m", false, "Hello", "Hello", "");
  read_ok("m");
  // One trigger gone, another replaced by hand by one that does not empty the cache.
  sql("DROP TRIGGER temp.document_read_record_UPDATE;"
      "DROP TRIGGER temp.document_read_dirty_INSERT;"
      "CREATE TEMP TRIGGER document_read_dirty_INSERT BEFORE INSERT ON document_dirty BEGIN SELECT 1; END;");
  ASSERT_TRUE(with_db([](core::Connection& c) { return ensure_document_read_metadata(c); }));
  EXPECT_EQ(trigger_names(), kAllTriggers);
  EXPECT_TRUE(cache_keys().empty());
  // The trigger that existed was left as it was.
  EXPECT_EQ(texts("SELECT sql FROM sqlite_temp_master WHERE name='document_read_dirty_INSERT'"),
            std::vector<std::string>{
                "CREATE TRIGGER document_read_dirty_INSERT BEFORE INSERT ON document_dirty BEGIN SELECT 1; END"});
}

TEST_F(ReadMetadataCache, ASecondReadTakesTheStoredEntry) {
  layered_memo("m", false, "Hello", "Hello wide world", "");
  const ReadMetadata first = read_ok("m");
  EXPECT_EQ(first.memo.memo_id, "m");
  EXPECT_TRUE(first.memo.revision.starts_with("doc:"));
  EXPECT_EQ(first.column, SelectionSource::Source);
  EXPECT_EQ(first.byte_count, 16u);
  EXPECT_EQ(first.digest, core::sha256_hex("Hello wide world"));
  EXPECT_EQ(read_ok("m"), first);
  EXPECT_EQ(memo_reads_, 1);
  EXPECT_EQ(layer_reads_, 1);
}

TEST_F(ReadMetadataCache, AnEntryKeepsItsSnapshotAfterTheDraftExpired) {
  // The cache does not look at expiry; the document read checks the cached expires_at on every read.
  ReadMetadataSources expired;
  expired.read_memo = [](core::Connection&, std::string_view id) -> core::Result<api::MemoSnapshot> {
    api::MemoSnapshot snapshot;
    snapshot.memo_id = std::string(id);
    snapshot.lifecycle = api::Lifecycle::Draft;
    snapshot.expires_at = "2000-01-01T00:00:00+00:00";
    return snapshot;
  };
  expired.read_layer = [](core::Connection&, std::string_view, api::TextLayer) -> core::Result<MemoLayerText> {
    return MemoLayerText{"x", SelectionSource::Source};
  };
  auto first = with_db([&](core::Connection& c) -> core::Result<ReadMetadata> {
    QUILLET_TRY(ensure_document_read_metadata(c));
    return document_read_metadata_for(c, "gone-draft", api::TextLayer::Source, expired);
  });
  ASSERT_TRUE(first.has_value()) << first.error().full_text();
  auto again = read("gone-draft");  // no such memo: only the cache can answer
  ASSERT_TRUE(again.has_value()) << again.error().full_text();
  EXPECT_EQ(again->memo.expires_at, "2000-01-01T00:00:00+00:00");
  EXPECT_EQ(memo_reads_, 0);
}

TEST_F(ReadMetadataCache, EachLayerHasItsOwnEntry) {
  layered_memo("draft", true, "Polished", "spoken", "Polished", "processed");
  const ReadMetadata source = read_ok("draft", api::TextLayer::Source);
  const ReadMetadata processed = read_ok("draft", api::TextLayer::Processed);
  EXPECT_EQ(cache_keys(), (std::vector<std::string>{"draft \"processed\"", "draft \"source\""}));
  EXPECT_EQ(source.column, SelectionSource::Source);
  EXPECT_EQ(source.digest, core::sha256_hex("spoken"));
  EXPECT_EQ(processed.column, SelectionSource::Processed);
  EXPECT_EQ(processed.digest, core::sha256_hex("Polished"));
  EXPECT_EQ(memo_reads_, 2);
}

TEST_F(ReadMetadataCache, EveryChangeOfTheWatchedTablesEmptiesTheWholeCache) {
  layered_memo("a", false, "A", "A", "");
  layered_memo("b", false, "B", "B", "");
  sql("INSERT INTO document_dirty VALUES('folder','f'); INSERT INTO document_records VALUES('notes/x.md','c');");
  const std::vector<std::pair<const char*, const char*>> writes = {
      {"insert a dirty mark of another memo", "INSERT INTO document_dirty VALUES('note','unrelated')"},
      {"update a dirty mark", "UPDATE document_dirty SET id='g' WHERE kind='folder'"},
      {"delete a dirty mark", "DELETE FROM document_dirty WHERE kind='folder'"},
      {"insert a record", "INSERT INTO document_records VALUES('notes/y.md','c')"},
      {"update a record", "UPDATE document_records SET checksum='d' WHERE path='notes/x.md'"},
      {"delete a record", "DELETE FROM document_records WHERE path='notes/x.md'"},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    read_ok("a");
    read_ok("b");
    ASSERT_EQ(cache_keys().size(), 2u);
    sql(write);
    EXPECT_TRUE(cache_keys().empty());
  }
  // A write that changes no row fires no trigger.
  read_ok("a");
  sql("DELETE FROM document_records WHERE path='none'");
  EXPECT_EQ(cache_keys().size(), 1u);
}

TEST_F(ReadMetadataCache, EmptyLayersHaveNoBytes) {
  // A memo whose processed text is what it shows and which has no source: its source layer is empty.
  layered_memo("shown", true, " Polished\n", "", "Polished", "processed");
  layered_memo("blank", false, "", "", "");
  struct Case {
    std::string id;
    SelectionSource column;
  };
  for (const Case& c : std::vector<Case>{{"shown", SelectionSource::Empty}, {"blank", SelectionSource::Content}}) {
    SCOPED_TRACE(c.id);
    const ReadMetadata entry = read_ok(c.id);
    EXPECT_EQ(entry.column, c.column);
    EXPECT_EQ(entry.byte_count, 0u);
    EXPECT_EQ(entry.digest, kEmptyDigest);
  }
}

TEST_F(ReadMetadataCache, StoredForm) {
  ReadMetadataSources fixed;
  fixed.read_memo = [](core::Connection&, std::string_view) -> core::Result<api::MemoSnapshot> {
    api::MemoSnapshot snapshot;
    snapshot.memo_id = "m";
    snapshot.revision = "doc:r";
    snapshot.title = "T";
    snapshot.source = "manual";
    snapshot.created_at = "2024-05-01T10:00:00Z";
    snapshot.tag_ids = {"t1"};
    snapshot.capabilities.can_edit = true;
    return snapshot;
  };
  fixed.read_layer = [](core::Connection&, std::string_view, api::TextLayer) -> core::Result<MemoLayerText> {
    return MemoLayerText{"\xC3\xA9", SelectionSource::Content};
  };
  ASSERT_TRUE(with_db([&](core::Connection& c) -> core::Result<void> {
    QUILLET_TRY(ensure_document_read_metadata(c));
    QUILLET_TRY(document_read_metadata_for(c, "m", api::TextLayer::Processed, fixed));
    return {};
  }));
  EXPECT_EQ(cache_keys(), std::vector<std::string>{"m \"processed\""});
  EXPECT_EQ(texts("SELECT value FROM document_read_metadata"),
            std::vector<std::string>{
                "{\"memo\":{\"memo_id\":\"m\",\"revision\":\"doc:r\",\"title\":\"T\",\"source\":\"manual\","
                "\"lifecycle\":\"saved\",\"created_at\":\"2024-05-01T10:00:00Z\",\"expires_at\":null,\"pinned\":false,"
                "\"tag_ids\":[\"t1\"],\"category_ids\":[],\"parent_folder_id\":null,"
                "\"draft_destination_folder_id\":null,\"capabilities\":{\"can_edit\":true,"
                "\"can_create_reminder\":false,\"can_create_agent_plan\":false,\"can_select_text_layer\":false}},"
                "\"column\":\"Content\",\"byte_count\":2,"
                "\"digest\":\"" + core::sha256_hex("\xC3\xA9") + "\"}"});
}

TEST_F(ReadMetadataCache, AStoredValueThatDoesNotParseFailsTheRead) {
  layered_memo("m", false, "Hello", "Hello", "");
  read_ok("m");
  sql("UPDATE document_read_metadata SET value='{\"memo\":1}'");
  auto broken = read("m");
  ASSERT_FALSE(broken.has_value());
  EXPECT_NE(broken.error().message().find("invalid type: integer `1`"), std::string::npos)
      << broken.error().message();
  // Nothing was recomputed or deleted.
  EXPECT_EQ(memo_reads_, 1);
  EXPECT_EQ(texts("SELECT value FROM document_read_metadata"), std::vector<std::string>{"{\"memo\":1}"});
}

TEST_F(ReadMetadataCache, FailuresOfTheMemoReadsPassThroughAndStoreNothing) {
  layered_memo("saved", false, "Hello", "Hello", "Better");
  struct Case {
    std::string id;
    api::TextLayer layer;
    core::ErrorCode code;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"missing", api::TextLayer::Source, core::ErrorCode::NotFound, "Live memo not found"},
           {"saved", api::TextLayer::Processed, core::ErrorCode::InvalidArgument,
            "Saved memos use the source text layer"},
       }) {
    SCOPED_TRACE(c.id);
    auto failed = read(c.id, c.layer);
    ASSERT_FALSE(failed.has_value());
    const core::ApiError* e = core::find_api_error(failed.error());
    ASSERT_NE(e, nullptr) << failed.error().full_text();
    EXPECT_EQ(e->code, c.code);
    EXPECT_EQ(e->message, c.message);
    EXPECT_TRUE(cache_keys().empty());
  }
}

}  // namespace
}  // namespace quillet::application_api::reads
