// The baseline of the codec benchmark: simdjson's on-demand API reading the benchmark's records into the same
// structs by hand. On-demand is compiled only for the implementation the compiler targets, so this file alone is
// built for the processor's SIMD level (see CMakeLists.txt); the codec is compiled as everywhere else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "codec_bench_records.h"

namespace bench_types {
namespace {

namespace sj {

using simdjson::ondemand::object;
using simdjson::ondemand::value;

bool read(value v, std::string& out) {
  std::string_view s;
  if (v.get_string().get(s)) return false;
  out.assign(s);
  return true;
}
bool read(value v, std::optional<std::string>& out) {
  bool is_null = false;
  if (v.is_null().get(is_null)) return false;
  if (is_null) {
    out.reset();
    return true;
  }
  return read(v, out.emplace());
}
bool read(value v, bool& out) { return !v.get_bool().get(out); }
bool read(value v, std::uint64_t& out) { return !v.get_uint64().get(out); }
bool read(value v, double& out) { return !v.get_double().get(out); }
bool read(value v, std::vector<std::string>& out) {
  simdjson::ondemand::array a;
  if (v.get_array().get(a)) return false;
  out.clear();
  for (auto item : a) {
    value e;
    if (item.get(e) || !read(e, out.emplace_back())) return false;
  }
  return true;
}
template <class E>
bool read_enum(value v, E& out, std::string_view first, std::string_view second) {
  std::string_view s;
  if (v.get_string().get(s)) return false;
  if (s == first) out = static_cast<E>(0);
  else if (s == second) out = static_cast<E>(1);
  else return false;
  return true;
}

// Walks the members of an object; `member(key, value)` reads one and returns false for an unknown key or a bad
// value. `required` is the mask of members that must be seen.
template <class Member>
bool read_object(value v, std::uint32_t required, Member member) {
  object o;
  if (v.get_object().get(o)) return false;
  std::uint32_t seen = 0;
  for (auto field : o) {
    std::string_view key;
    value fv;
    if (field.unescaped_key().get(key) || field.value().get(fv)) return false;
    int bit = member(key, fv);
    if (bit < 0) return false;
    seen |= 1u << bit;
  }
  return (seen & required) == required;
}

bool read(value v, Precondition& out) {
  return read_object(v, 0b11, [&](std::string_view key, value fv) -> int {
    if (key == "memo_id") return read(fv, out.memo_id) ? 0 : -1;
    if (key == "expected_revision") return read(fv, out.expected_revision) ? 1 : -1;
    return -1;
  });
}

bool read(value v, UpdateRequest& out) {
  return read_object(v, 0b11100011011, [&](std::string_view key, value fv) -> int {
    if (key == "memo_id") return read(fv, out.memo_id) ? 0 : -1;
    if (key == "expected_revision") return read(fv, out.expected_revision) ? 1 : -1;
    if (key == "text_layer") return read_enum(fv, out.text_layer, "source", "processed") ? 2 : -1;
    if (key == "title") return read(fv, out.title) ? 3 : -1;
    if (key == "note") return read(fv, out.note) ? 4 : -1;
    if (key == "tag_ids") return read(fv, out.tag_ids) ? 5 : -1;
    if (key == "pinned") return read(fv, out.pinned) ? 6 : -1;
    if (key == "limit") return read(fv, out.limit) ? 7 : -1;
    if (key == "score") return read(fv, out.score) ? 8 : -1;
    if (key == "destination") return read(fv, out.destination) ? 9 : -1;
    if (key == "idempotency_key") return read(fv, out.idempotency_key) ? 10 : -1;
    return -1;
  });
}

bool read(value v, Capabilities& out) {
  return read_object(v, 0b0111, [&](std::string_view key, value fv) -> int {
    if (key == "can_edit") return read(fv, out.can_edit) ? 0 : -1;
    if (key == "can_create_reminder") return read(fv, out.can_create_reminder) ? 1 : -1;
    if (key == "can_create_agent_plan") return read(fv, out.can_create_agent_plan) ? 2 : -1;
    if (key == "can_select_text_layer") return read(fv, out.can_select_text_layer) ? 3 : -1;
    return -1;
  });
}

bool read(value v, MemoSnapshot& out) {
  return read_object(v, 0b1101111100111, [&](std::string_view key, value fv) -> int {
    if (key == "memo_id") return read(fv, out.memo_id) ? 0 : -1;
    if (key == "revision") return read(fv, out.revision) ? 1 : -1;
    if (key == "title") return read(fv, out.title) ? 2 : -1;
    if (key == "source") return read(fv, out.source) ? 3 : -1;
    if (key == "lifecycle") return read_enum(fv, out.lifecycle, "draft", "saved") ? 4 : -1;
    if (key == "created_at") return read(fv, out.created_at) ? 5 : -1;
    if (key == "expires_at") return read(fv, out.expires_at) ? 6 : -1;
    if (key == "pinned") return read(fv, out.pinned) ? 7 : -1;
    if (key == "tag_ids") return read(fv, out.tag_ids) ? 8 : -1;
    if (key == "category_ids") return read(fv, out.category_ids) ? 9 : -1;
    if (key == "parent_folder_id") return read(fv, out.parent_folder_id) ? 10 : -1;
    if (key == "word_count") return read(fv, out.word_count) ? 11 : -1;
    if (key == "capabilities") return read(fv, out.capabilities) ? 12 : -1;
    return -1;
  });
}

bool read(value v, MemoPage& out) {
  return read_object(v, 0b01, [&](std::string_view key, value fv) -> int {
    if (key == "items") {
      simdjson::ondemand::array a;
      if (fv.get_array().get(a)) return -1;
      out.items.clear();
      for (auto item : a) {
        value e;
        if (item.get(e) || !read(e, out.items.emplace_back())) return -1;
      }
      return 0;
    }
    if (key == "next_cursor") return read(fv, out.next_cursor) ? 1 : -1;
    return -1;
  });
}

// Reads a whole document as T.
template <class T>
bool read_document(simdjson::ondemand::parser& parser, const simdjson::padded_string& text, T& out) {
  simdjson::ondemand::document doc;
  if (parser.iterate(text).get(doc)) return false;
  value v;
  if (doc.get_value().get(v)) return false;
  return read(v, out);
}

}  // namespace sj

template <class T>
void run_simdjson(benchmark::State& state, const std::string& text) {
  simdjson::ondemand::parser parser;
  const simdjson::padded_string padded(text);
  for (auto _ : state) {
    T out{};
    if (!sj::read_document(parser, padded, out)) state.SkipWithError("simdjson read failed");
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
