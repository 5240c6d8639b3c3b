// Publication into the document store, measured beside writing the same bytes with write_file_atomically in the
// same run: publishing 1,000 new memos of realistic size in one transaction, and re-publishing one changed memo
// in a store of 10,000; and reading and verifying that library of 10,000, beside reading its files raw. Documents come from a prepared projection, so the times are those of the store itself
// (comparison, encoding, the pending batch with its ready list, placement, records and journal); beginning and
// committing the writer's transaction are not counted. The goals are ratios between the two medians.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_main.h"
#include "core/files.h"
#include "core/sqlite.h"
#include "db/db.h"
#include "documents/codec/document.h"
#include "documents/projection/change_tests.h"
#include "documents/store/areas.h"
#include "documents/store/paths.h"
#include "documents/store/store.h"
#include "documents/store/store_tables.h"
#include "memos/migrations/schema.h"

namespace {

namespace fs = std::filesystem;
using quillet::core::Connection;
using quillet::core::Result;
using quillet::documents::Document;
using quillet::documents::PublicationServices;

constexpr int kBatch = 1'000;
constexpr int kLibrary = 10'000;
constexpr int kRepetitions = 5;

template <class T>
void check(const Result<T>& r, const char* what) {
  if (!r) {
    std::fprintf(stderr, "%s: %s\n", what, r.error().full_text().c_str());
    std::exit(1);
  }
}

// A memo document of realistic size: a few paragraphs of text and the metadata a memo carries.
Document memo_document(int n, int version, std::mt19937_64& rng) {
  std::uniform_int_distribution<int> paragraphs(2, 8), words(20, 80), letters(2, 9), letter(0, 25);
  std::string body = "# Memo " + std::to_string(n) + " version " + std::to_string(version) + "\n\n";
  for (int p = paragraphs(rng); p > 0; --p) {
    for (int w = words(rng); w > 0; --w) {
      for (int l = letters(rng); l > 0; --l) body += static_cast<char>('a' + letter(rng));
      body += ' ';
    }
    body += "\n\n";
  }
  Document d;
  d.kind = "note";
  d.id = "memo-" + std::to_string(n);
  d.body = std::move(body);
  d.metadata = {{"audio", nullptr},
                {"categories", nlohmann::json::array()},
                {"files", nlohmann::json::array()},
                {"links", nlohmann::json::array()},
                {"memo",
                 {{"id", d.id},
                  {"title", "Memo " + std::to_string(n)},
                  {"created_at", "2025-01-01T10:00:00Z"},
                  {"last_edited_at", "2025-01-02T10:00:00Z"},
                  {"is_fast_record", false},
                  {"source_text", d.body},
                  {"processed_text", ""},
                  {"version", version}}},
                {"placement", {{"parent", "group_root"}, {"position", n}}},
                {"plans", nlohmann::json::array()},
                {"selectionLinks", nlohmann::json::array()},
                {"selections", nlohmann::json::array()},
                {"tags", nlohmann::json::array({"6ba7b810-9dad-11d1-80b4-00c04fd430c8"})}};
  return d;
}

// A data folder with an opened store, a database with the memo and store tables, and the documents its projection
// returns (keyed by memo id), each with its memo row.
struct BenchStore {
  fs::path data;
  std::optional<Connection> db;
  std::map<std::string, Document, std::less<>> documents;
  PublicationServices services;

  BenchStore() {
    std::string pattern = (fs::temp_directory_path() / "quillet-store-bench-XXXXXX").string();
    data = ::mkdtemp(pattern.data());
    ::setenv("QUILLET_DATA_DIR", data.c_str(), 1);
    check(quillet::documents::open_document_store(), "open store");
    auto opened = Connection::open((data / "app.db").string());
    check(opened, "open database");
    db = std::move(*opened);
    check(db->load_extension(quillet::db::vector_extension_path().string(), "sqlite3_vec_init"), "vector extension");
    check(quillet::memos::create_device_state_schema(*db), "memo tables");
    check(quillet::documents::create_document_store_tables(*db), "tables");
    services.project = [this](Connection&, std::string_view, std::string_view id) -> Result<std::optional<Document>> {
      const auto found = documents.find(id);
      if (found == documents.end()) return std::nullopt;
      return found->second;
    };
  }
  // The document of memo `n` as the projection gives it, with the memo row publication brings in line with it.
  void add(int n, Document d) {
    auto row = db->prepare(
        "INSERT INTO memos(id,content,title,created_at,source_text,processed_text) VALUES(?1,?2,?1,?3,?2,'') "
        "ON CONFLICT(id) DO NOTHING");
    check(row, "prepare memo");
    check(row->bind_all(d.id, d.body, "2025-01-01T10:00:00Z"), "bind memo");
    check(row->step(), "memo");
    documents.insert_or_assign("memo-" + std::to_string(n), std::move(d));
  }
  ~BenchStore() {
    db.reset();
    fs::remove_all(data);
  }

  // Marks the memos [first, last) dirty and publishes them in one transaction; with `timed`, only the publication
  // itself is measured (beginning and committing the transaction are the writer's).
  void publish(int first, int last, benchmark::State* timed = nullptr) {
    if (timed) timed->PauseTiming();
    check(db->execute("BEGIN"), "begin");
    auto mark = db->prepare("INSERT INTO document_dirty(kind,id) VALUES('note',?1)");
    check(mark, "prepare");
    for (int n = first; n < last; ++n) {
      check(mark->bind_all("memo-" + std::to_string(n)), "bind");
      check(mark->step(), "mark");
      mark->reset();
    }
    if (timed) timed->ResumeTiming();
    check(quillet::documents::publish_dirty_documents(*db, {}, std::nullopt, services), "publish");
    if (timed) timed->PauseTiming();
    check(db->execute("COMMIT"), "commit");
    if (timed) timed->ResumeTiming();
  }
};

// Publishing kBatch new memos into an empty store, in one transaction.
void BM_PublishNewMemos(benchmark::State& state) {
  std::mt19937_64 rng(7);
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<BenchStore>();
    for (int n = 0; n < kBatch; ++n) store->add(n, memo_document(n, 1, rng));
    state.ResumeTiming();
    store->publish(0, kBatch, &state);
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}

// The baseline: the same encoded files written one by one with write_file_atomically into an empty folder.
void BM_WriteNewMemosAtomically(benchmark::State& state) {
  std::mt19937_64 rng(7);
  std::vector<std::pair<std::string, std::string>> files;
  for (int n = 0; n < kBatch; ++n) {
    const Document d = memo_document(n, 1, rng);
    files.emplace_back(quillet::documents::document_relative_path(d.kind, d.id),
                       *quillet::documents::encode_valid_document(d));
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::string pattern = (fs::temp_directory_path() / "quillet-store-baseline-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    state.ResumeTiming();
    for (const auto& [path, bytes] : files) check(quillet::core::write_file_atomically(dir / path, bytes), "write");
    state.PauseTiming();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}

// A store of kLibrary published memos, made on first use and shared by the measurements that need one.
BenchStore& library_store() {
  static BenchStore* store = [] {
    auto* made = new BenchStore();
    std::mt19937_64 rng(11);
    for (int n = 0; n < kLibrary; ++n) made->add(n, memo_document(n, 1, rng));
    for (int first = 0; first < kLibrary; first += kBatch) made->publish(first, first + kBatch);
    return made;
  }();
  return *store;
}

// Re-publishing one changed memo in a store of kLibrary memos.
void BM_RepublishOneMemo(benchmark::State& state) {
  BenchStore* store = &library_store();
  std::mt19937_64 rng(13);
  int version = 1;
  for (auto _ : state) {
    state.PauseTiming();
    store->add(0, memo_document(0, ++version, rng));
    state.ResumeTiming();
    store->publish(0, 1, &state);
  }
}

// The baseline: the changed memo's encoded file written with write_file_atomically.
void BM_WriteOneMemoAtomically(benchmark::State& state) {
  std::mt19937_64 rng(13);
  std::string pattern = (fs::temp_directory_path() / "quillet-store-baseline-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  int version = 1;
  for (auto _ : state) {
    state.PauseTiming();
    const Document d = memo_document(0, ++version, rng);
    const std::string bytes = *quillet::documents::encode_valid_document(d);
    state.ResumeTiming();
    check(quillet::core::write_file_atomically(dir / "notes/memo-0.md", bytes), "write");
  }
  fs::remove_all(dir);
}

// Reading the whole library of kLibrary memos as the store reads it: every file decoded and its checksum verified.
void BM_LoadLibrary(benchmark::State& state) {
  library_store();
  std::size_t count = 0;
  for (auto _ : state) {
    auto documents = quillet::documents::load_library_documents();
    check(documents, "load library");
    count = documents->size();
    benchmark::DoNotOptimize(documents);
  }
  state.counters["documents"] = static_cast<double>(count);
}

// The baseline: the same files read whole, without decoding.
void BM_ReadLibraryRaw(benchmark::State& state) {
  const fs::path library = quillet::documents::document_store_dir() / "library";
  library_store();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(library)) {
      if (!entry.is_regular_file()) continue;
      auto content = quillet::core::read_regular_file(entry.path());
      check(content, "read");
      bytes += content->size();
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

std::string median(const std::string& name) { return name + "/repeats:" + std::to_string(kRepetitions) + "_median"; }

const bool registered = [] {
  for (auto [name, function] : {std::pair{"publish 1000 new memos", &BM_PublishNewMemos},
                                std::pair{"write 1000 memo files", &BM_WriteNewMemosAtomically},
                                std::pair{"republish 1 memo of 10000", &BM_RepublishOneMemo},
                                std::pair{"write 1 memo file", &BM_WriteOneMemoAtomically},
                                std::pair{"load and verify library of 10000", &BM_LoadLibrary},
                                std::pair{"read library of 10000 raw", &BM_ReadLibraryRaw}}) {
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
  }
  quillet::bench::report_ratio("publishing 1000 memos in one transaction", median("publish 1000 new memos"),
                               median("write 1000 memo files"), 1.5);
  quillet::bench::report_ratio("re-publishing 1 changed memo of 10000", median("republish 1 memo of 10000"),
                               median("write 1 memo file"), 1.5);
  quillet::bench::report_ratio("reading and verifying the library of 10000", median("load and verify library of 10000"),
                               median("read library of 10000 raw"), 1.5);
  return true;
}();

}  // namespace
