// The memo search over 100,000 generated memos (realistic text lengths, tags, categories, plans with due dates,
// some recurring) in a temporary application database opened the way the application opens it. Each search is
// measured beside the bare SQL that answers the same question on the same database (the same memo rows and
// columns, in the same order), and the goals are ratios between the two medians. Saving one memo (its row and
// its full-text entry) is measured on its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_main.h"
#include "core/sqlite.h"
#include "core/time.h"
#include "db/db.h"
#include "memos/migrations/driver.h"
#include "memo_search/memo_search.h"

namespace {

namespace fs = std::filesystem;
using quillet::core::Connection;
using quillet::core::Result;
using quillet::core::Statement;
using quillet::memo_search::MemoSearchFilter;
using quillet::memo_search::MemoSearchFlags;

constexpr int kMemos = 100'000;
constexpr int kRepetitions = 7;
constexpr const char* kRareWord = "zephyrine";  // in 25 memos
constexpr const char* kCommonWord = "meeting";  // in about one memo in five
constexpr const char* kWindowStart = "2025-06-01";
constexpr const char* kWindowEnd = "2025-06-15";  // exclusive

// The temporary folder, removed after the database that lives in it has closed.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillet-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
};

struct BenchDatabase {
  TempFolder folder;
  quillet::db::AppDatabase database;
  std::int64_t filter_tag = 0;
  int saved = 0;
};

void check(const Result<void>& r, const char* what) {
  if (!r) {
    std::fprintf(stderr, "%s: %s\n", what, r.error().full_text().c_str());
    std::exit(1);
  }
}

// Pseudo-words with a Zipf-like frequency, so that text has a few very common words and a long tail.
class Words {
 public:
  explicit Words(std::mt19937_64& rng) : rng_(rng) {
    std::uniform_int_distribution<int> length(3, 10), letter(0, 25);
    for (int i = 0; i < 20'000; ++i) {
      std::string w;
      for (int n = length(rng_); n > 0; --n) w += static_cast<char>('a' + letter(rng_));
      words_.push_back(std::move(w));
    }
    double total = 0;
    for (int i = 0; i < static_cast<int>(words_.size()); ++i) cumulative_.push_back(total += 1.0 / (i + 1));
  }
  const std::string& next() {
    std::uniform_real_distribution<double> u(0, cumulative_.back());
    auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), u(rng_));
    return words_[static_cast<std::size_t>(it - cumulative_.begin())];
  }
  std::string text(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += (i % 14 == 0) ? ". " : " ";
      out += next();
    }
    return out;
  }

 private:
  std::mt19937_64& rng_;
  std::vector<std::string> words_;
  std::vector<double> cumulative_;
};

std::string day_text(int day_offset) {
  using namespace std::chrono;
  return quillet::core::format_day(year_month_day{sys_days{2025y / January / 1} + days{day_offset}});
}

Result<void> generate(Connection& c, BenchDatabase& b) {
  std::mt19937_64 rng(20250601);
  Words words(rng);
  std::uniform_real_distribution<double> u(0, 1);

  QUILLET_TRY(c.execute("BEGIN"));
  auto tag = QUILLET_TRY(c.prepare("INSERT INTO tags (name, color) VALUES (?1, ?2)"));
  for (int i = 0; i < 40; ++i) {
    QUILLET_TRY(tag.bind_all("tag-" + std::to_string(i), i % 3 ? std::optional<std::string>("#88aacc") : std::nullopt));
    QUILLET_TRY(tag.step());
    tag.reset();
  }
  auto category = QUILLET_TRY(c.prepare("INSERT INTO categories (name) VALUES (?1)"));
  for (int i = 0; i < 12; ++i) {
    QUILLET_TRY(category.bind_all("category-" + std::to_string(i)));
    QUILLET_TRY(category.step());
    category.reset();
  }
  b.filter_tag = 7;  // one of the forty tags: about one memo in twenty carries it

  auto memo = QUILLET_TRY(
      c.prepare("INSERT INTO memos (id, content, title, created_at, is_fast_record, source_type, is_pinned) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
  auto memo_tag = QUILLET_TRY(c.prepare("INSERT OR IGNORE INTO memo_tags (memo_id, tag_id) VALUES (?1, ?2)"));
  auto memo_category =
      QUILLET_TRY(c.prepare("INSERT OR IGNORE INTO memo_categories (memo_id, category_id) VALUES (?1, ?2)"));
  auto plan =
      QUILLET_TRY(c.prepare("INSERT INTO memo_plans (id, owner_memo_id, kind, due_date, created_at, updated_at) VALUES "
                            "(?1, ?2, ?3, ?4, ?5, ?5)"));
  auto alert = QUILLET_TRY(c.prepare("INSERT INTO memo_plan_alerts (plan_id, minutes_before) VALUES (?1, ?2)"));
  auto recurrence = QUILLET_TRY(c.prepare(
      "INSERT INTO memo_plan_recurrence (plan_id, recurrence_type, interval_value, end_date) VALUES (?1, ?2, ?3, ?4)"));

  std::lognormal_distribution<double> length(std::log(120.0), 0.8);  // words; median 120 (about 800 characters)
  std::uniform_int_distribution<int> tag_pick(1, 40), category_pick(1, 12), due_offset(-365, 730);
  int rare_left = 25;
  for (int i = 0; i < kMemos; ++i) {
    const std::string id = "memo-" + std::to_string(100000 + i);
    std::string content = words.text(std::clamp(static_cast<int>(length(rng)), 5, 1500));
    if (u(rng) < 0.2) content += std::string(" ") + kCommonWord + " notes";
    if (rare_left > 0 && i % (kMemos / 25) == 7) {
      content += std::string(" ") + kRareWord;
      --rare_left;
    }
    const auto created = std::chrono::sys_seconds{std::chrono::seconds{1'640'995'200 + std::int64_t{i} * 900 + i % 97}};
    const std::string created_at = quillet::core::format_utc_millis(created);
    QUILLET_TRY(memo.bind_all(id, content, words.text(3 + i % 6), created_at, u(rng) < 0.03 ? 1 : 0,
                              u(rng) < 0.5 ? std::optional<std::string>("audio") : std::nullopt,
                              u(rng) < 0.05 ? 1 : 0));
    QUILLET_TRY(memo.step());
    memo.reset();

    const int tags = u(rng) < 0.25 ? 0 : 1 + static_cast<int>(u(rng) * 3);
    for (int t = 0; t < tags; ++t) {
      QUILLET_TRY(memo_tag.bind_all(id, std::int64_t{tag_pick(rng)}));
      QUILLET_TRY(memo_tag.step());
      memo_tag.reset();
    }
    const int categories = static_cast<int>(u(rng) * 3);
    for (int k = 0; k < categories; ++k) {
      QUILLET_TRY(memo_category.bind_all(id, std::int64_t{category_pick(rng)}));
      QUILLET_TRY(memo_category.step());
      memo_category.reset();
    }
    if (u(rng) < 0.3) {
      const int plans = u(rng) < 0.8 ? 1 : 2;
      for (int p = 0; p < plans; ++p) {
        const std::string plan_id = id + "-plan-" + std::to_string(p);
        std::optional<std::string> due;
        if (u(rng) < 0.9) due = day_text(due_offset(rng)) + (u(rng) < 0.5 ? "T09:30:00Z" : "");
        QUILLET_TRY(plan.bind_all(plan_id, id, u(rng) < 0.8 ? "reminder" : "agent", due, created_at));
        QUILLET_TRY(plan.step());
        plan.reset();
        for (int a = static_cast<int>(u(rng) * 3); a > 0; --a) {
          QUILLET_TRY(alert.bind_all(plan_id, a * 15));
          QUILLET_TRY(alert.step());
          alert.reset();
        }
        if (u(rng) < 0.08) {
          const char* types[] = {"daily", "weekly", "monthly"};
          std::optional<std::string> end;
          if (u(rng) < 0.5) end = day_text(due_offset(rng));
          QUILLET_TRY(recurrence.bind_all(plan_id, types[i % 3], 1 + i % 2, end));
          QUILLET_TRY(recurrence.step());
          recurrence.reset();
        }
      }
    }
  }
  QUILLET_TRY(c.execute("COMMIT"));
  return {};
}

BenchDatabase* g_database = nullptr;

// Generated on first use, so that a run whose filter selects nothing here builds nothing.
BenchDatabase& bench_database() {
  if (g_database == nullptr) {
    auto* made = new BenchDatabase;
    check(made->database.init(made->folder.path, &quillet::memos::bootstrap_schema), "open");
    made->database.set_document_store_hooks({[] { return true; }, {}, {}});
    check(made->database.with_connection([&](Connection& c) { return generate(c, *made); }), "generate");
    g_database = made;
  }
  return *g_database;
}

// Closes the database and removes its folder when the process ends normally.
struct Teardown {
  ~Teardown() { delete g_database; }
};

// ---- The searches ----------------------------------------------------------------------------------------------

MemoSearchFilter text_filter(const char* word) {
  MemoSearchFilter f;
  f.query = word;
  return f;
}

MemoSearchFilter tag_filter() {
  MemoSearchFilter f;
  f.tag_ids = std::vector<std::int64_t>{bench_database().filter_tag};
  return f;
}

MemoSearchFilter due_filter() {
  MemoSearchFilter f;
  f.due_date_start = kWindowStart;
  f.due_date_end = kWindowEnd;
  f.include_all_recurring = true;
  f.kind = quillet::memo_search::MemoKindFilter::MemoWithDueDate;
  return f;
}

void run_search(benchmark::State& state, const MemoSearchFilter& filter, MemoSearchFlags flags) {
  BenchDatabase& b = bench_database();
  std::size_t found = 0;
  for (auto _ : state) {
    auto records = b.database.with_storage(
        [&](Connection& c) { return quillet::memo_search::search_memo_records(c, filter, flags); });
    if (!records) {
      state.SkipWithError(records.error().full_text().c_str());
      return;
    }
    found = records->size();
    benchmark::DoNotOptimize(records);
  }
  state.counters["memos"] = static_cast<double>(found);
}

// ---- The bare statements: the same memo rows and columns in the same order --------------------------------------

constexpr const char* kColumns =
    "n.id, n.content, n.title, n.created_at, n.config_json, n.is_fast_record, n.source_type, n.pipeline_session_id, "
    "n.is_viewed, n.is_pinned, n.audio_file_path, n.memo_completed_at, n.error_message, n.custom_action_text";

// Runs the statement and keeps every column of every row as text, the least a caller holds to use the answer.
template <class... Args>
void run_bare(benchmark::State& state, const std::string& sql, const Args&... args) {
  BenchDatabase& b = bench_database();
  std::size_t found = 0;
  for (auto _ : state) {
    auto rows = b.database.with_storage([&](Connection& c) -> Result<std::vector<std::array<std::string, 14>>> {
      auto st = QUILLET_TRY(c.prepare(sql));
      QUILLET_TRY(st.bind_all(args...));
      std::vector<std::array<std::string, 14>> out;
      QUILLET_TRY(st.for_each_row([&](const Statement& row) {
        auto& values = out.emplace_back();
        for (int i = 0; i < 14; ++i) values[static_cast<std::size_t>(i)] = row.column_text(i);
      }));
      return out;
    });
    if (!rows) {
      state.SkipWithError(rows.error().full_text().c_str());
      return;
    }
    found = rows->size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["memos"] = static_cast<double>(found);
}

const std::string kBareText = std::string("SELECT ") + kColumns +
                              " FROM memos_fts JOIN memos n ON n.rowid = memos_fts.rowid WHERE memos_fts MATCH ?1 "
                              "AND n.is_fast_record = 0 ORDER BY n.created_at DESC";

void search_rare_word(benchmark::State& state) { run_search(state, text_filter(kRareWord), {}); }
void bare_rare_word(benchmark::State& state) { run_bare(state, kBareText, std::string(kRareWord) + "*"); }
void search_common_word(benchmark::State& state) { run_search(state, text_filter(kCommonWord), {}); }
void bare_common_word(benchmark::State& state) { run_bare(state, kBareText, std::string(kCommonWord) + "*"); }

void search_tag(benchmark::State& state) { run_search(state, tag_filter(), {}); }
void bare_tag(benchmark::State& state) {
  run_bare(state,
           std::string("SELECT ") + kColumns +
               " FROM memos n JOIN memo_tags nt ON nt.memo_id = n.id WHERE nt.tag_id = ?1 AND n.is_fast_record = 0 "
               "ORDER BY n.created_at DESC",
           bench_database().filter_tag);
}

void search_due_window(benchmark::State& state) { run_search(state, due_filter(), {.order_by_due_date = true}); }
void bare_due_window(benchmark::State& state) {
  run_bare(state,
           std::string("SELECT ") + kColumns +
               " FROM memos n WHERE n.is_fast_record = 0"
               " AND EXISTS (SELECT 1 FROM memo_plans p WHERE p.owner_memo_id = n.id AND p.kind = 'reminder')"
               " AND (EXISTS (SELECT 1 FROM memo_plans p WHERE p.owner_memo_id = n.id AND p.due_date >= ?1 AND "
               "p.due_date < ?2) OR EXISTS (SELECT 1 FROM memo_plans p JOIN memo_plan_recurrence pr ON "
               "pr.plan_id = p.id WHERE p.owner_memo_id = n.id AND p.due_date IS NOT NULL AND "
               "(pr.end_date IS NULL OR pr.end_date >= ?1)))"
               " ORDER BY (SELECT MIN(p.due_date) FROM memo_plans p WHERE p.owner_memo_id = n.id)",
           std::string(kWindowStart), std::string(kWindowEnd));
}

// Saving one memo: its row, and through the triggers its full-text entry, in its own implicit transaction.
void save_memo(benchmark::State& state) {
  BenchDatabase& b = bench_database();
  std::mt19937_64 rng(7);
  Words words(rng);
  const std::string content = words.text(120);
  for (auto _ : state) {
    const std::string id = "saved-" + std::to_string(b.saved++);
    auto saved = b.database.with_storage([&](Connection& c) -> Result<void> {
      auto st = QUILLET_TRY(c.prepare("INSERT INTO memos (id, content, title, created_at) VALUES (?1, ?2, ?3, ?4)"));
      QUILLET_TRY(st.bind_all(id, content, "Saved memo", "2026-01-01T00:00:00.000Z"));
      QUILLET_TRY(st.step());
      return {};
    });
    if (!saved) {
      state.SkipWithError(saved.error().full_text().c_str());
      return;
    }
  }
}

#define QUILLET_LATENCY_BENCH(fn) \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)

QUILLET_LATENCY_BENCH(bare_rare_word);
QUILLET_LATENCY_BENCH(search_rare_word);
QUILLET_LATENCY_BENCH(bare_common_word);
QUILLET_LATENCY_BENCH(search_common_word);
QUILLET_LATENCY_BENCH(bare_tag);
QUILLET_LATENCY_BENCH(search_tag);
QUILLET_LATENCY_BENCH(bare_due_window);
QUILLET_LATENCY_BENCH(search_due_window);
// Last, and with a fixed count, so that the memos it adds do not change the searches above.
BENCHMARK(save_memo)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

std::string median(const char* name) {
  return std::string(name) + "/repeats:" + std::to_string(kRepetitions) + "_median";
}

const bool registered = [] {
  quillet::bench::report_ratio("memo search, rare word / bare MATCH", median("search_rare_word"),
                               median("bare_rare_word"), 1.5);
  quillet::bench::report_ratio("memo search, common word / bare MATCH", median("search_common_word"),
                               median("bare_common_word"), 1.5);
  quillet::bench::report_ratio("memo search, tag / bare SQL", median("search_tag"), median("bare_tag"), 1.5);
  quillet::bench::report_ratio("memo search, due window / bare SQL", median("search_due_window"),
                               median("bare_due_window"), 1.5);
  return true;
}();

Teardown teardown;

}  // namespace
