#include "memo_search/memo_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "core/api_error.h"
#include "core/log.h"
#include "core/text.h"
#include "memo_search/search_test_fixture.h"

namespace quillet::memo_search {
namespace {

using search_fixture::MemoSpec;
using search_fixture::ZoneGuard;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;
namespace types = application_api_types;
using Ids = std::vector<std::string>;

class MemoSearch : public search_fixture::SearchDatabase {
 protected:
  core::Result<std::vector<documents::MemoRecord>> search(const MemoSearchFilter& filter, MemoSearchFlags flags = {}) {
    return with_db([&](core::Connection& c) { return search_memo_records(c, filter, flags); });
  }
  Ids search_ids(const MemoSearchFilter& filter, MemoSearchFlags flags = {}) {
    auto found = search(filter, flags);
    EXPECT_TRUE(found.has_value()) << found.error().full_text();
    return found ? ids(*found) : Ids{};
  }
};

TEST(BuildFtsMatch, QuotesEveryWordAsAPrefixTerm) {
  struct Case {
    const char* query;
    const char* match;
  };
  const Case cases[] = {
      {"budget", R"("budget"*)"},
      {"budget q3-plan", R"("budget"* "q3-plan"*)"},
      {"Budget OR Plan", R"("Budget"* "OR"* "Plan"*)"},
      {"AND NOT NEAR", R"("AND"* "NOT"* "NEAR"*)"},
      {R"(say "hello world")", R"("say"* "hello"* "world"*)"},
      {R"(a"b)", R"("ab"*)"},
      {R"(" "" """)", ""},
      {"", ""},
      {" \t\n ", ""},
      {"\u00a0caf\u00e9\u3000\u6771\u4eac ", "\"caf\u00e9\"* \"\u6771\u4eac\"*"},  // no-break and ideographic spaces
      {"title:budget (x) -y ^z *", R"x("title:budget"* "(x)"* "-y"* "^z"* "*"*)x"},
      {"under_score2", R"("under_score2"*)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(build_fts_match(c.query), c.match);
  }
}

TEST_F(MemoSearch, EveryUserTextIsAValidQuery) {
  memo({.id = "budget",
        .created_at = "2024-05-03T00:00:00Z",
        .content = "Budget or plan for the OR team",
        .title = "Q3 budget"});
  memo({.id = "hyphen", .created_at = "2024-05-02T00:00:00Z", .content = "q3-plan review, order pending"});
  memo({.id = "unicode",
        .created_at = "2024-05-01T00:00:00Z",
        .content = "caf\u00e9 au lait \u6771\u4eac\u30bf\u30ef\u30fc"});
  memo({.id = "fast", .created_at = "2024-05-04T00:00:00Z", .content = "budget scratch", .fast = true});

  struct Case {
    const char* query;
    Ids expected;  // newest first
  };
  const Case cases[] = {
      {"Budget OR Plan", {"budget"}},
      {"or", {"budget", "hyphen"}},  // "or" and "order"
      {"OR", {"budget", "hyphen"}},
      {"AND", {}},
      {"NOT", {}},
      {"NEAR", {}},
      {"NEAR(budget plan)", {}},
      {"q3-plan", {"hyphen"}},
      {"q3", {"budget", "hyphen"}},
      {R"("budget)", {"budget"}},
      {R"(bud"get)", {"budget"}},
      {"(budget", {"budget"}},
      {"budget)", {"budget"}},
      {"title:budget", {}},  // one phrase, "title budget", not a column filter
      {"-budget", {"budget"}},
      {"^budget", {"budget"}},
      {"budget*", {"budget"}},
      {"*", {}},  // a term without any word matches nothing
      {"'; DROP TABLE memos; --", {}},
      {"caf", {"unicode"}},
      {"CAF\u00c9", {"unicode"}},
      {"\u6771\u4eac", {"unicode"}},
      {"", {"budget", "hyphen", "unicode"}},
      {"   ", {"budget", "hyphen", "unicode"}},
      {R"("" "")", {"budget", "hyphen", "unicode"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("query: ") + c.query);
    MemoSearchFilter filter;
    filter.query = c.query;
    EXPECT_EQ(search_ids(filter), c.expected);
  }
  // The memos table is intact after every search above.
  EXPECT_EQ(search_ids({}).size(), 3u);
}

TEST_F(MemoSearch, NothingSetListsNewestFirstAndFastRecordsOnRequest) {
  memo({.id = "b", .created_at = "2024-05-02T00:00:00Z"});
  memo({.id = "a", .created_at = "2024-05-03T00:00:00Z", .fast = true});
  memo({.id = "c", .created_at = "2024-05-01T00:00:00Z"});
  EXPECT_EQ(search_ids({}, {.include_fast_records = true}), (Ids{"a", "b", "c"}));
  EXPECT_EQ(search_ids({}), (Ids{"b", "c"}));
}

TEST_F(MemoSearch, TagConditions) {
  memo({.id = "both", .created_at = "2024-05-04T00:00:00Z"});
  memo({.id = "red", .created_at = "2024-05-03T00:00:00Z"});
  memo({.id = "blue", .created_at = "2024-05-02T00:00:00Z"});
  memo({.id = "untagged", .created_at = "2024-05-01T00:00:00Z"});
  const std::int64_t red = tag("red"), blue = tag("blue"), green = tag("green");
  tag_memo("both", red);
  tag_memo("both", blue);
  tag_memo("red", red);
  tag_memo("blue", blue);

  struct Case {
    const char* name;
    std::optional<std::vector<std::int64_t>> tag_ids;
    bool include_untagged;
    Ids expected;
  };
  const Case cases[] = {
      {"no tag filter", std::nullopt, false, {"both", "red", "blue", "untagged"}},
      {"empty list adds nothing", std::vector<std::int64_t>{}, false, {"both", "red", "blue", "untagged"}},
      {"untagged only", std::nullopt, true, {"untagged"}},
      {"empty list, untagged only", std::vector<std::int64_t>{}, true, {"untagged"}},
      {"one tag", std::vector{red}, false, {"both", "red"}},
      {"two tags, listed once", std::vector{red, blue}, false, {"both", "red", "blue"}},
      {"tag or untagged", std::vector{blue}, true, {"both", "blue", "untagged"}},
      {"unused tag", std::vector{green}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoSearchFilter filter;
    filter.tag_ids = c.tag_ids;
    filter.include_untagged = c.include_untagged;
    EXPECT_EQ(search_ids(filter), c.expected);
  }
}

TEST_F(MemoSearch, CreatedDayBoundsInUtcAndLocalDays) {
  ZoneGuard zone("Etc/GMT-2");                                              // local time is UTC+02:00
  memo({.id = "may1-late-utc", .created_at = "2024-05-01T23:00:00.000Z"});  // May 2, 01:00 local
  memo({.id = "may1-evening", .created_at = "2024-05-01T21:00:00.000Z"});   // May 1, 23:00 local
  memo({.id = "may1-early", .created_at = "2024-05-01T00:30:00.000Z"});     // May 1, 02:30 local
  memo({.id = "apr30-late", .created_at = "2024-04-30T22:30:00.000Z"});     // May 1, 00:30 local
  memo({.id = "apr30-mid", .created_at = "2024-04-30T12:00:00.000Z"});

  struct Case {
    const char* name;
    std::optional<std::string> start, end;
    bool utc;
    Ids expected;
  };
  const Case cases[] = {
      {"utc day", "2024-05-01", "2024-05-01", true, {"may1-late-utc", "may1-evening", "may1-early"}},
      {"local day", "2024-05-01", "2024-05-01", false, {"may1-evening", "may1-early", "apr30-late"}},
      {"utc end only",
       std::nullopt,
       "2024-05-01",
       true,
       {"may1-late-utc", "may1-evening", "may1-early", "apr30-late", "apr30-mid"}},
      {"local end only", std::nullopt, "2024-04-30", false, {"apr30-mid"}},
      {"local start only", "2024-05-02", std::nullopt, false, {"may1-late-utc"}},
      // A date-time bound counts as its whole day.
      {"date-time end", std::nullopt, "2024-04-30T08:00:00Z", true, {"apr30-late", "apr30-mid"}},
      {"date-time start, padded",
       "  2024-05-01T23:59:00Z",
       std::nullopt,
       true,
       {"may1-late-utc", "may1-evening", "may1-early"}},
      // Bounds that are no day compare as raw text, the upper one inclusive.
      {"raw end", "2024-05-01", "2024-05-01U", false, {"may1-late-utc", "may1-evening", "may1-early"}},
      {"raw both",
       "2024-04-30T12:00:00.000Z",
       "not a date",
       true,
       {"may1-late-utc", "may1-evening", "may1-early", "apr30-late", "apr30-mid"}},
      {"raw start only", "2024-05-01 21", std::nullopt, false, {"may1-late-utc", "may1-evening", "may1-early"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoSearchFilter filter;
    filter.start_date = c.start;
    filter.end_date = c.end;
    filter.created_days_in_utc = c.utc;
    EXPECT_EQ(search_ids(filter), c.expected);
  }
}

TEST_F(MemoSearch, DueRangesAndWindows) {
  ZoneGuard zone("America/New_York");
  // Created in reverse id order, so that newest first reads a, b, c, ...
  const char* created[] = {"2024-01-09", "2024-01-08", "2024-01-07", "2024-01-06", "2024-01-05",
                           "2024-01-04", "2024-01-03", "2024-01-02", "2024-01-01"};
  const char* names[] = {"in", "edge-end", "weekly", "weekly-ended", "split", "no-plan", "undated", "evening", "agent"};
  for (int i = 0; i < 9; ++i) memo({.id = names[i], .created_at = std::string(created[i]) + "T00:00:00Z"});
  plan("p-in", "in", "reminder", "2024-03-09T15:00:00Z");
  plan("p-edge", "edge-end", "reminder", "2024-03-15");  // the exclusive end day itself
  plan("p-weekly", "weekly", "reminder", "2024-01-05");
  recurrence("p-weekly", "weekly");
  plan("p-ended", "weekly-ended", "reminder", "2024-01-05");
  recurrence("p-ended", "weekly", 1, "2024-02-01");
  plan("p-split-1", "split", "reminder", "2024-03-01");  // one plan before the range and one after it
  plan("p-split-2", "split", "reminder", "2024-03-20");
  plan("p-undated", "undated", "reminder", std::nullopt);
  // Inside the range as text, but 03:30 UTC on the 8th is still the 7th in New York.
  plan("p-evening", "evening", "reminder", "2024-03-08T03:30:00Z");
  plan("p-agent", "agent", "agent", "2024-03-10T02:30:00");  // a local time the clocks skip

  struct Case {
    const char* name;
    std::optional<std::string> start, end;
    bool all_recurring;
    Ids expected;
  };
  const Case cases[] = {
      // A window exists: the memo needs an occurrence on one of its local days.
      {"window", "2024-03-08", "2024-03-15", false, {"in", "agent"}},
      {"window with recurring", "2024-03-08", "2024-03-15", true, {"in", "weekly", "agent"}},
      // No window (equal bounds): text comparison only, each bound through any plan.
      // Each bound through a different plan: the memo with one plan before and one after the range passes.
      {"empty window", "2024-03-08", "2024-03-08", false, {"split"}},
      {"empty window, recurring", "2024-03-08", "2024-03-08", true, {"weekly"}},
      // Unparseable window: no occurrence check, so split memos and open recurrences pass.
      {"unparseable end", "2024-03-08", "later", false, {"in", "edge-end", "split", "evening", "agent"}},
      {"start only", "2024-03-09", std::nullopt, false, {"in", "edge-end", "split", "agent"}},
      {"end only", std::nullopt, "2024-03-02", false, {"weekly", "weekly-ended", "split"}},
      {"quote in a bound", "2024-03-09' OR '1'='1", std::nullopt, false, {"in", "edge-end", "split", "agent"}},
      {"start only, recurring", "2024-03-09", std::nullopt, true, {"in", "edge-end", "weekly", "split", "agent"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoSearchFilter filter;
    filter.due_date_start = c.start;
    filter.due_date_end = c.end;
    filter.include_all_recurring = c.all_recurring;
    EXPECT_EQ(search_ids(filter), c.expected);
  }
}

TEST_F(MemoSearch, KindFilterAndDueDateOrder) {
  memo({.id = "plain", .created_at = "2024-05-05T00:00:00Z"});
  memo({.id = "late", .created_at = "2024-05-04T00:00:00Z"});
  memo({.id = "early", .created_at = "2024-05-03T00:00:00Z"});
  memo({.id = "undated", .created_at = "2024-05-02T00:00:00Z"});
  memo({.id = "ai", .created_at = "2024-05-01T00:00:00Z"});
  plan("p1", "late", "reminder", "2024-06-09");
  plan("p2", "early", "reminder", "2024-06-20");
  plan("p3", "early", "reminder", "2024-06-01");  // its earliest due date decides
  plan("p4", "undated", "reminder", std::nullopt);
  plan("p5", "ai", "agent", "2024-06-05");

  auto with_kind = [&](std::optional<MemoKindFilter> kind, MemoSearchFlags flags = {}) {
    MemoSearchFilter filter;
    filter.kind = kind;
    return search_ids(filter, flags);
  };
  EXPECT_EQ(with_kind(MemoKindFilter::Memo), (Ids{"plain"}));
  EXPECT_EQ(with_kind(MemoKindFilter::MemoWithDueDate), (Ids{"late", "early", "undated"}));
  EXPECT_EQ(with_kind(MemoKindFilter::MemoAssignedToAi), (Ids{"ai"}));
  EXPECT_EQ(with_kind(std::nullopt).size(), 5u);
  // Memos without a dated plan sort first.
  EXPECT_EQ(with_kind(MemoKindFilter::MemoWithDueDate, {.order_by_due_date = true}), (Ids{"undated", "early", "late"}));
  EXPECT_EQ(with_kind(std::nullopt, {.order_by_due_date = true}), (Ids{"plain", "undated", "early", "ai", "late"}));

  auto kind = core::json::decode_value<MemoKindFilter>(nlohmann::json("memo_with_due_date"));
  ASSERT_TRUE(kind.has_value());
  EXPECT_EQ(*kind, MemoKindFilter::MemoWithDueDate);
  EXPECT_FALSE(core::json::decode_value<MemoKindFilter>(nlohmann::json("reminder")).has_value());
}

TEST_F(MemoSearch, FiltersCombine) {
  ZoneGuard zone("UTC");
  // Each memo but "all" fails exactly one of the conditions below.
  memo({.id = "all", .created_at = "2024-05-02T10:00:00Z", .content = "budget review"});
  memo({.id = "no-word", .created_at = "2024-05-02T09:00:00Z", .content = "review"});
  memo({.id = "no-tag", .created_at = "2024-05-02T08:00:00Z", .content = "budget"});
  memo({.id = "too-old", .created_at = "2024-04-20T08:00:00Z", .content = "budget"});
  memo({.id = "not-due", .created_at = "2024-05-02T07:00:00Z", .content = "budget"});
  memo({.id = "agent-only", .created_at = "2024-05-02T06:00:00Z", .content = "budget"});
  memo({.id = "fast", .created_at = "2024-05-02T05:00:00Z", .content = "budget", .fast = true});
  const std::int64_t work = tag("work"), home = tag("home");
  for (const char* id : {"all", "no-word", "too-old", "not-due", "agent-only", "fast"}) tag_memo(id, work);
  tag_memo("no-tag", home);
  for (const char* id : {"all", "no-word", "no-tag", "too-old", "fast"})
    plan(std::string("p-") + id, id, "reminder", "2024-06-03T09:00:00Z");
  plan("p-not-due", "not-due", "reminder", "2024-07-01");
  plan("p-agent-only", "agent-only", "agent", "2024-06-03");

  MemoSearchFilter filter;
  filter.query = "budg";
  filter.tag_ids = std::vector{work};
  filter.start_date = "2024-05-01";
  filter.end_date = "2024-05-31";
  filter.created_days_in_utc = true;
  filter.due_date_start = "2024-06-01";
  filter.due_date_end = "2024-06-08";
  filter.kind = MemoKindFilter::MemoWithDueDate;
  EXPECT_EQ(search_ids(filter), (Ids{"all"}));
  EXPECT_EQ(search_ids(filter, {.include_fast_records = true}), (Ids{"all", "fast"}));
  filter.include_all_recurring = true;
  EXPECT_EQ(search_ids(filter), (Ids{"all"}));
}

TEST_F(MemoSearch, RecordsCarryLabelsPlansAndRowFields) {
  std::string long_text;
  for (int i = 0; i < 500; ++i) long_text += "\u00e9";  // 2 bytes each
  memo({.id = "m1", .content = long_text, .title = "T", .pinned = true, .source_type = "audio"});
  run("UPDATE memos SET is_viewed = 7, pipeline_session_id = 's1', audio_file_path = '/a.wav', "
      "memo_completed_at = 'done', error_message = 'boom', custom_action_text = 'act' WHERE id = ?1",
      {"m1"});
  const std::int64_t zeta = tag("zeta", "#fff"), alpha = tag("alpha");
  tag_memo("m1", zeta);
  tag_memo("m1", alpha);
  categorize("m1", category("work"));
  plan("p2", "m1", "agent", "2024-06-01", "2024-01-02T00:00:00Z");
  plan("p1", "m1", "reminder", std::nullopt, "2024-01-02T00:00:00Z");
  alert("p2", 30);
  alert("p2", 5);
  recurrence("p2", "weekly", 2, "2024-12-31");

  MemoSearchFilter filter;
  filter.tag_ids = std::vector{zeta, alpha};
  auto full = search(filter);
  ASSERT_TRUE(full.has_value()) << full.error().full_text();
  ASSERT_EQ(full->size(), 1u);  // two matching tags, one record
  const documents::MemoRecord& r = full->front();
  EXPECT_EQ(r.memo.content, long_text);
  EXPECT_EQ(r.memo.title, "T");
  EXPECT_EQ(r.memo.config_json, "{}");
  EXPECT_TRUE(r.memo.is_viewed);
  EXPECT_TRUE(r.memo.is_pinned);
  EXPECT_FALSE(r.memo.is_fast_record);
  EXPECT_EQ(r.memo.source_type, "audio");
  EXPECT_EQ(r.memo.pipeline_session_id, "s1");
  EXPECT_EQ(r.memo.audio_file_path, "/a.wav");
  EXPECT_EQ(r.memo.memo_completed_at, "done");
  EXPECT_EQ(r.memo.error_message, "boom");
  EXPECT_EQ(r.memo.custom_action_text, "act");
  EXPECT_EQ(r.memo.source_text, "");
  EXPECT_EQ(r.memo.processed_text, "");
  EXPECT_EQ(r.memo.last_text_layer, "source");
  EXPECT_EQ(r.document_revision, std::nullopt);
  ASSERT_EQ(r.tags.size(), 2u);
  EXPECT_EQ(r.tags[0], (documents::MemoLabelRow{alpha, "alpha", std::nullopt}));
  EXPECT_EQ(r.tags[1], (documents::MemoLabelRow{zeta, "zeta", "#fff"}));
  ASSERT_EQ(r.categories.size(), 1u);
  EXPECT_EQ(r.categories[0].name, "work");
  ASSERT_EQ(r.plans.size(), 2u);
  EXPECT_EQ(r.plans[0].id, "p1");  // same created_at: by id
  EXPECT_EQ(r.plans[1].kind, documents::PlanKind::Agent);
  ASSERT_EQ(r.plans[1].alerts.size(), 2u);
  EXPECT_EQ(r.plans[1].alerts[0].minutes_before, 5);
  ASSERT_TRUE(r.plans[1].recurrence.has_value());
  EXPECT_EQ(r.plans[1].recurrence->interval_value, 2);
  EXPECT_EQ(r.plans[1].recurrence->end_date, "2024-12-31");

  // The preview keeps 400 characters, not 400 bytes.
  auto preview = search(filter, {.preview_content = true});
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(core::char_count(preview->front().memo.content), 400u);
  EXPECT_EQ(preview->front().memo.content.size(), 800u);
}

TEST_F(MemoSearch, UnreadableRowIsLeftOutAndOthersKeepTheirOrder) {
  memo({.id = "a", .created_at = "2024-05-03T00:00:00Z"});
  memo({.id = "bad", .created_at = "2024-05-02T00:00:00Z"});
  memo({.id = "c", .created_at = "2024-05-01T00:00:00Z"});
  sql("UPDATE memos SET content = CAST(x'41ff42' AS TEXT) WHERE id = 'bad'");
  EXPECT_EQ(search_ids({}), (Ids{"a", "c"}));
}

TEST_F(MemoSearch, LabelOrPlanFailureFailsTheWholeSearch) {
  memo({.id = "a"});
  plan("p", "a", "reminder", "2024-06-01");
  sql("DROP TABLE temp.memo_plan_alerts");
  EXPECT_FALSE(search({}).has_value());
  // Without the category tables a memo simply has no categories.
  sql("DROP TABLE temp.memo_categories");
  MemoSearchFilter filter;
  filter.kind = MemoKindFilter::Memo;
  memo({.id = "b"});
  auto found = search(filter);
  ASSERT_TRUE(found.has_value()) << found.error().full_text();
  EXPECT_EQ(ids(*found), (Ids{"b"}));
}

class MemoSearchScope : public MemoSearch {
 protected:
  static constexpr const char* kShared = "8f14e45f-ceea-467f-a0e6-0b3f5a1c2d01";
  static constexpr const char* kOther = "8f14e45f-ceea-467f-a0e6-0b3f5a1c2d02";

  void SetUp() override {
    MemoSearch::SetUp();
    sql("CREATE TABLE IF NOT EXISTS sync_local (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    memo({.id = "shared", .created_at = "2024-05-03T00:00:00Z"});
    memo({.id = "local", .created_at = "2024-05-02T00:00:00Z"});
    memo({.id = "synced", .created_at = "2024-05-01T00:00:00Z"});
  }

  void store_registry(bool other_syncs_local) {
    run("INSERT OR REPLACE INTO sync_local (key, value) VALUES ('shared-folders', ?1)",
        {fmt::format(R"({{"schema_version":1,"routing_revision":0,"interval_minutes":5,"auto_merge_simple":false,)"
                     R"("folders":[{{"id":"{}","name":"Team","location":"/t","connected":true,"paused":false,)"
                     R"("sync_local":false,"checkpoint_namespace":"a"}},{{"id":"{}","name":"Home","location":"/h",)"
                     R"("connected":true,"paused":false,"sync_local":{},"checkpoint_namespace":"b"}}],"links":[]}})",
                     kShared, kOther, other_syncs_local ? "true" : "false")});
  }

  Ids scoped(const types::SharedFolderScope& scope) {
    MemoSearchFilter filter;
    filter.shared_folder_scope = scope;
    return search_ids(filter);
  }
  std::optional<core::ApiError> scope_error(const types::SharedFolderScope& scope) {
    MemoSearchFilter filter;
    filter.shared_folder_scope = scope;
    auto found = search(filter);
    if (found) return std::nullopt;
    const core::ApiError* e = core::find_api_error(found.error());
    if (e == nullptr) return core::ApiError{};
    return *e;
  }
};

TEST_F(MemoSearchScope, LocalAndFolderScopes) {
  store_registry(true);
  run("INSERT INTO document_shared_folders (document_path, shared_folder_id) VALUES ('notes/shared.md', ?1)",
      {kShared});
  run("INSERT INTO document_origins (document_path, origin_id) VALUES ('notes/synced.md', 'local')", {});

  EXPECT_EQ(scoped(types::AllScope{}), (Ids{"shared", "local", "synced"}));
  EXPECT_EQ(scoped(types::LocalScope{}), (Ids{"local"}));
  EXPECT_EQ(scoped(types::FoldersScope{{kShared}}), (Ids{"shared"}));
  EXPECT_EQ(scoped(types::FoldersScope{{kOther}}), (Ids{"synced"}));
  EXPECT_EQ(scoped(types::FoldersScope{{kOther, kShared}}), (Ids{"shared", "synced"}));

  auto ids_text = with_db([&](core::Connection& c) { return resolve_scope_memo_ids(c, types::LocalScope{}); });
  ASSERT_TRUE(ids_text.has_value());
  EXPECT_EQ(*ids_text, R"(["local"])");
  auto all = with_db([&](core::Connection& c) { return resolve_scope_memo_ids(c, types::AllScope{}); });
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(*all, std::nullopt);
}

TEST_F(MemoSearchScope, ScopeErrors) {
  auto empty = scope_error(types::FoldersScope{});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->code, core::ErrorCode::InvalidArgument);
  EXPECT_EQ(empty->message, "Choose at least one Shared folder, or use the all/local scope");
  EXPECT_FALSE(empty->retryable);

  // No registry stored: no folders at all.
  auto none = scope_error(types::FoldersScope{{kShared}});
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->code, core::ErrorCode::NotFound);
  EXPECT_EQ(none->message, "Shared folder not found; reread shared_folders.list");

  store_registry(false);
  auto unknown = scope_error(types::FoldersScope{{kShared, "8f14e45f-ceea-467f-a0e6-0b3f5a1c2d09"}});
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->code, core::ErrorCode::NotFound);
  EXPECT_FALSE(unknown->retryable);

  // A stored registry that does not read fails the search with the reader's error.
  sql("UPDATE sync_local SET value = '{\"schema_version\":1}'");
  EXPECT_TRUE(scope_error(types::LocalScope{}).has_value());
}

// The log line of a bad row, checked in a child process that installs the logger.
TEST_F(MemoSearch, UnreadableRowIsLogged) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  memo({.id = "bad"});
  sql("UPDATE memos SET content = CAST(x'ff' AS TEXT) WHERE id = 'bad'");
  EXPECT_EXIT(
      {
        setenv("NO_COLOR", "1", 1);
        unsetenv("RUST_LOG");
        dup2(STDERR_FILENO, STDOUT_FILENO);
        core::log::init_logging();
        auto found = search({});
        std::exit(found && found->empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "ERROR quillet::memos::storage: \\[Memos\\] Error parsing memo row: Invalid UTF-8 text at index: 1, name: "
      "content");
}

}  // namespace
}  // namespace quillet::memo_search
