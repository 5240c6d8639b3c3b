// The operation catalogue at start-up: building the whole catalogue (every registered descriptor with its
// contracts and guidance), the same with every contract's schema generated afresh (what the first process that
// reads all schemas pays: descriptors share one schema per contract, generated on first read), and writing the
// app.capabilities answer, each beside opening the application database the way the application opens it (an
// existing app.db in a temporary data folder). The goals are ratios of the medians: the catalogue should cost
// less than the database open.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "application_api_types/capabilities.h"
#include "application_api_types/catalogue.h"
#include "application_api_types/help/help_contracts.h"
#include "bench_main.h"
#include "db/db.h"
#include "memos/migrations/driver.h"

namespace {

namespace fs = std::filesystem;
namespace api = quillet::application_api_types;

constexpr int kRepetitions = 9;

struct CatalogueBenchFolder {
  fs::path path;
  CatalogueBenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillet-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~CatalogueBenchFolder() { fs::remove_all(path); }
};

void open_database_once(const fs::path& folder) {
  quillet::db::AppDatabase database;
  auto opened = database.init(folder, &quillet::memos::bootstrap_schema);
  if (!opened) {
    std::fprintf(stderr, "open: %s\n", opened.error().full_text().c_str());
    std::exit(1);
  }
  auto closed = database.close();
  if (!closed) {
    std::fprintf(stderr, "close: %s\n", closed.error().full_text().c_str());
    std::exit(1);
  }
}

void open_app_database(benchmark::State& state) {
  CatalogueBenchFolder folder;
  open_database_once(folder.path);  // creates app.db; the measured opens find it in place
  for (auto _ : state) open_database_once(folder.path);
}

void build_catalogue(benchmark::State& state) {
  for (auto _ : state) {
    auto catalogue = api::build_app_capabilities();
    benchmark::DoNotOptimize(catalogue.data());
  }
  state.counters["operations"] = static_cast<double>(api::build_app_capabilities().size());
}

// The build and a fresh generation of the schema of every contract the catalogue names, once each.
void build_catalogue_with_schemas(benchmark::State& state) {
  for (auto _ : state) {
    auto catalogue = api::build_app_capabilities();
    std::size_t members = 0;
    for (const api::Contract& contract : api::registered_contracts()) members += contract.generate().size();
    benchmark::DoNotOptimize(members);
    benchmark::DoNotOptimize(catalogue.data());
  }
}

// Two descriptors of ordinary size (help.search and help.read): what one more operation adds to the build.
void build_help_descriptors(benchmark::State& state) {
  for (auto _ : state) {
    auto descriptors = api::build_help_operations();
    benchmark::DoNotOptimize(descriptors.data());
  }
}

// The answer as every later call writes it: each contract's schema text is written on first need and kept.
void write_capabilities(benchmark::State& state) {
  const auto& catalogue = api::operation_catalogue();
  (void)api::write_capabilities_answer(catalogue, false, {});
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string answer = api::write_capabilities_answer(catalogue, false, {});
    bytes = answer.size();
    benchmark::DoNotOptimize(answer.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

#define QUILLET_CATALOGUE_BENCH(fn) \
  BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)

QUILLET_CATALOGUE_BENCH(open_app_database);
QUILLET_CATALOGUE_BENCH(build_catalogue);
QUILLET_CATALOGUE_BENCH(build_catalogue_with_schemas);
QUILLET_CATALOGUE_BENCH(build_help_descriptors);
QUILLET_CATALOGUE_BENCH(write_capabilities);

std::string catalogue_median(const char* name) {
  return std::string(name) + "/repeats:" + std::to_string(kRepetitions) + "_median";
}

const bool registered = [] {
  quillet::bench::report_ratio("catalogue build / database open", catalogue_median("build_catalogue"),
                               catalogue_median("open_app_database"), 1.0);
  quillet::bench::report_ratio("catalogue build with every schema / database open",
                               catalogue_median("build_catalogue_with_schemas"), catalogue_median("open_app_database"),
                               1.0);
  quillet::bench::report_ratio("app.capabilities answer / database open", catalogue_median("write_capabilities"),
                               catalogue_median("open_app_database"), 1.0);
  return true;
}();

}  // namespace
