#include "memo_search/memo_list_filter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/text.h"

namespace quillet::memo_search {
namespace {

using documents::MemoRecord;

MemoRecord record(std::string id, std::string created_at, bool pinned = false,
                  std::optional<std::string> source = std::nullopt, std::vector<std::int64_t> categories = {}) {
  MemoRecord r;
  r.memo.id = std::move(id);
  r.memo.created_at = std::move(created_at);
  r.memo.is_pinned = pinned;
  r.memo.source_type = std::move(source);
  for (std::int64_t c : categories) r.categories.push_back({c, core::concat({"c", std::to_string(c)}), std::nullopt});
  return r;
}

core::UtcInstant at(const char* text) { return *core::parse_rfc3339(text); }

TEST(MemoListFilter, EachFilterAndTheirCombination) {
  const MemoRecord plain = record("plain", "2024-05-01T10:00:00Z");
  const MemoRecord manual = record("manual", "2024-05-01T12:00:00+02:00", true, "manual", {1});
  const MemoRecord audio = record("audio", "2024-05-02T00:00:00.000Z", false, "audio", {2, 3});
  const MemoRecord odd = record("odd", "yesterday", true);

  struct Case {
    const char* name;
    MemoListFilter filter;
    std::vector<std::string> passing;
  };
  MemoListFilter by_categories;
  by_categories.category_ids = {3, 1};
  MemoListFilter allowed;
  allowed.allowed_memo_ids = std::set<std::string>{"audio", "odd"};
  MemoListFilter none_allowed;
  none_allowed.allowed_memo_ids = std::set<std::string>{};
  MemoListFilter pinned;
  pinned.pinned = true;
  MemoListFilter unpinned;
  unpinned.pinned = false;
  MemoListFilter manual_source;
  manual_source.source = "manual";
  MemoListFilter audio_source;
  audio_source.source = "audio";
  // manual's created_at is 10:00Z, the same instant as plain's.
  MemoListFilter after;
  after.created_after = at("2024-05-01T10:00:00Z");
  MemoListFilter before;
  before.created_before = at("2024-05-01T10:00:00Z");
  MemoListFilter range;
  range.created_after = at("2024-05-01T09:00:00Z");
  range.created_before = at("2024-05-02T00:00:00Z");
  MemoListFilter combined = range;
  combined.pinned = true;
  combined.source = "manual";
  combined.category_ids = {1};

  const Case cases[] = {
      {"nothing set", {}, {"plain", "manual", "audio", "odd"}},
      {"categories", by_categories, {"manual", "audio"}},
      {"allowed ids", allowed, {"audio", "odd"}},
      {"empty allowed set", none_allowed, {}},
      {"pinned", pinned, {"manual", "odd"}},
      {"not pinned", unpinned, {"plain", "audio"}},
      {"manual source", manual_source, {"plain", "manual", "odd"}},
      {"audio source", audio_source, {"audio"}},
      {"created after, inclusive", after, {"plain", "manual", "audio"}},
      {"created before, exclusive", before, {}},
      {"created range", range, {"plain", "manual"}},
      {"combined", combined, {"manual"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> passing;
    for (const MemoRecord* r : {&plain, &manual, &audio, &odd}) {
      if (memo_record_matches(c.filter, *r)) passing.push_back(r->memo.id);
    }
    EXPECT_EQ(passing, c.passing);
  }
}

TEST(MemoListFilter, OrderNewestFirstThenId) {
  std::vector<MemoRecord> records = {
      record("u2", "not a time"),
      record("b", "2024-05-01T12:00:00+02:00"),  // 10:00Z
      record("c", "2024-05-02T00:00:00Z"),
      record("a", "2024-05-01T10:00:00.000Z"),  // the same instant as b
      record("u1", ""),
      record("d", "2024-04-30T23:59:59.999-00:30"),  // 2024-05-01T00:29:59.999Z
  };
  std::stable_sort(records.begin(), records.end(),
                   [](const MemoRecord& x, const MemoRecord& y) { return compare_memo_records(x, y) < 0; });
  std::vector<std::string> order;
  for (const auto& r : records) order.push_back(r.memo.id);
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b", "d", "u1", "u2"}));

  EXPECT_EQ(compare_memo_records(record("x", "2024-05-01T10:00:00Z"), record("x", "2024-05-01T12:00:00+02:00")),
            std::weak_ordering::equivalent);
  // Ids compare as bytes: upper case before lower case, and a prefix first.
  EXPECT_EQ(compare_memo_records(record("B", "t"), record("a", "t")), std::weak_ordering::less);
  EXPECT_EQ(compare_memo_records(record("ab", "t"), record("a", "t")), std::weak_ordering::greater);
}

}  // namespace
}  // namespace quillet::memo_search
