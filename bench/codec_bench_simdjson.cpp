// The baseline of the codec benchmark: simdjson's on-demand API reading the benchmark's records into the same
// structs by hand. On-demand is compiled only for the implementation the compiler targets, so this file alone is
// built for the processor's SIMD level (see CMakeLists.txt); the codec is compiled as everywhere else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "codec_bench_records.h"

namespace bench_types {
namespace {

using simdjson::ondemand::value;

struct SimdjsonRead {
  bool operator()(value v, std::string& out) const {
    std::string_view s;
    if (v.get_string().get(s)) return false;
    out.assign(s);
    return true;
  }
  bool operator()(value v, std::optional<std::string>& out) const {
    bool is_null = false;
    if (v.is_null().get(is_null)) return false;
    if (is_null) {
      out.reset();
      return true;
    }
    return (*this)(v, out.emplace());
  }
  bool operator()(value v, bool& out) const { return !v.get_bool().get(out); }
  bool operator()(value v, std::uint64_t& out) const { return !v.get_uint64().get(out); }
  bool operator()(value v, double& out) const { return !v.get_double().get(out); }
  template <class E>
    requires std::is_enum_v<E>
  bool operator()(value v, E& out) const {
    std::string_view s;
    return !v.get_string().get(s) && enum_from_text(s, out);
  }
  template <class T>
  bool operator()(value v, std::vector<T>& out) const {
    simdjson::ondemand::array a;
    if (v.get_array().get(a)) return false;
    out.clear();
    for (auto item : a) {
      value e;
      if (item.get(e) || !(*this)(e, out.emplace_back())) return false;
    }
    return true;
  }
  template <class R>
    requires(kRequired<R> != 0)
  bool operator()(value v, R& out) const {
    simdjson::ondemand::object o;
    if (v.get_object().get(o)) return false;
    std::uint32_t seen = 0;
    for (auto field : o) {
      std::string_view key;
      value fv;
      if (field.unescaped_key().get(key) || field.value().get(fv)) return false;
      int bit = read_member(*this, key, fv, out);
      if (bit < 0) return false;
      seen |= 1u << bit;
    }
    return (seen & kRequired<R>) == kRequired<R>;
  }
};

// Reads a whole document as T.
template <class T>
bool read_document(simdjson::ondemand::parser& parser, const simdjson::padded_string& text, T& out) {
  simdjson::ondemand::document doc;
  if (parser.iterate(text).get(doc)) return false;
  value v;
  if (doc.get_value().get(v)) return false;
  return SimdjsonRead{}(v, out);
}

template <class T>
void run_simdjson(benchmark::State& state, const std::string& text) {
  simdjson::ondemand::parser parser;
  const simdjson::padded_string padded(text);
  for (auto _ : state) {
    T out{};
    if (!read_document(parser, padded, out)) state.SkipWithError("simdjson read failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void small_simdjson(benchmark::State& s) { run_simdjson<UpdateRequest>(s, small_text()); }
void large_simdjson(benchmark::State& s) { run_simdjson<MemoPage>(s, large_text()); }
BENCHMARK(small_simdjson)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(large_simdjson)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace bench_types
