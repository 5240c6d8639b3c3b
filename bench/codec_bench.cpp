// Decoding a list of 10,000 typed records through the codec, from JSON text and from a JSON value, against
// nlohmann's own parse of the same text into a JSON value.
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench_main.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace bench_types {

using namespace quillet::core::json;

enum class Layer { Source, Processed };
const UnitEnumSpec& describe(const Layer*) {
  static const auto spec = unit_enum<Layer>("Layer", {"source", "processed"});
  return spec;
}

struct Precondition {
  std::string memo_id;
  std::string expected_revision;
};
const RecordSpec& describe(const Precondition*) {
  static const auto spec = record<Precondition>("Precondition", closed)
                               .field<&Precondition::memo_id>("memo_id")
                               .field<&Precondition::expected_revision>("expected_revision")
                               .build();
  return spec;
}

struct Memo {
  std::string id;
  std::string title;
  std::optional<std::string> note;
  std::vector<std::string> tags;
  std::uint64_t words = 0;
  double score = 0;
  bool pinned = false;
  Layer layer = Layer::Source;
  Precondition precondition;
  std::string created_at;
};
const RecordSpec& describe(const Memo*) {
  static const auto spec = record<Memo>("Memo", closed)
                               .field<&Memo::id>("id")
                               .field<&Memo::title>("title")
                               .field<&Memo::note>("note")
                               .field<&Memo::tags>("tags", defaulted)
                               .field<&Memo::words>("words")
                               .field<&Memo::score>("score")
                               .field<&Memo::pinned>("pinned", defaulted)
                               .field<&Memo::layer>("layer")
                               .field<&Memo::precondition>("precondition")
                               .field<&Memo::created_at>("created_at")
                               .build();
  return spec;
}

}  // namespace bench_types

namespace {

using bench_types::Memo;
using quillet::core::json::Json;

const std::string& records_text() {
  static const std::string text = [] {
    std::vector<Memo> memos;
    for (int k = 0; k < 10000; ++k) {
      Memo m;
      m.id = "2f1c7a9e-4b3d-4c8e-9a61-" + std::to_string(100000000000 + k);
      m.title = "Weekly planning notes, item " + std::to_string(k);
      if (k % 3 == 0) m.note = "Follow up with the team about the budget and the \"Q3\" plan.";
      m.tags = {"work", "planning", "tag-" + std::to_string(k % 17)};
      m.words = static_cast<std::uint64_t>(k * 37 % 5000);
      m.score = k * 0.125;
      m.pinned = k % 5 == 0;
      m.layer = k % 2 ? bench_types::Layer::Processed : bench_types::Layer::Source;
      m.precondition = {m.id, "doc:" + std::to_string(k * 7919)};
      m.created_at = "2026-12-17T11:43:28Z";
      memos.push_back(std::move(m));
    }
    return quillet::core::json::to_text(memos);
  }();
  return text;
}

void nlohmann_parse(benchmark::State& state) {
  const std::string& text = records_text();
  for (auto _ : state) {
    Json value = Json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(nlohmann_parse)->Unit(benchmark::kMillisecond);

void codec_from_text(benchmark::State& state) {
  const std::string& text = records_text();
  for (auto _ : state) {
    auto memos = quillet::core::json::decode_text<std::vector<Memo>>(text);
    if (!memos) state.SkipWithError(memos.error().message.c_str());
    benchmark::DoNotOptimize(memos);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(codec_from_text)->Unit(benchmark::kMillisecond);

void codec_from_value(benchmark::State& state) {
  const Json value = *quillet::core::json::parse(records_text());
  for (auto _ : state) {
    auto memos = quillet::core::json::decode_value<std::vector<Memo>>(value);
    if (!memos) state.SkipWithError(memos.error().message.c_str());
    benchmark::DoNotOptimize(memos);
  }
}
BENCHMARK(codec_from_value)->Unit(benchmark::kMillisecond);

void value_parse(benchmark::State& state) {
  const std::string& text = records_text();
  for (auto _ : state) {
    auto value = quillet::core::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(value_parse)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  quillet::bench::report_ratio("codec from text / nlohmann parse", "codec_from_text", "nlohmann_parse", 2.0);
  quillet::bench::report_ratio("codec from value / nlohmann parse", "codec_from_value", "nlohmann_parse", 2.0);
  quillet::bench::report_ratio("value parse / nlohmann parse", "value_parse", "nlohmann_parse", 2.0);
  return true;
}();

}  // namespace
