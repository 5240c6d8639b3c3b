// The codec's decoding speed against two baselines measured in the same run: simdjson's on-demand API reading
// the same records into the same structs by hand (the limit of what a JSON reader can do), and nlohmann
// parsing the text into its value and copying the members out by hand. Two record sizes: a request of about
// 400 bytes and a page of ten memo snapshots of about 5 KB. A list of 10,000 records measures throughput. The
// application's mutation result and a page of 100 memo snapshots are also encoded, against nlohmann dumping the
// same value.
//
// The hand-written readers check what the codec checks where it costs them little (member types, unknown
// members, missing required members), so the comparison is between a full decoder with exact errors and a
// lean reader of the same shape.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench_main.h"
#include "codec_bench_api.h"
#include "codec_bench_records.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace bench_types {

using namespace quillet::core::json;

const UnitEnumSpec& describe(const Layer*) {
  static const auto spec = unit_enum<Layer>("Layer", {"source", "processed"});
  return spec;
}

const RecordSpec& describe(const Precondition*) {
  static const auto spec = record<Precondition>("Precondition", closed)
                               .field<&Precondition::memo_id>("memo_id")
                               .field<&Precondition::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const RecordSpec& describe(const UpdateRequest*) {
  using R = UpdateRequest;
  static const auto spec = record<R>("UpdateRequest", closed)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::text_layer>("text_layer", defaulted)
                               .field<&R::title>("title")
                               .field<&R::note>("note")
                               .field<&R::tag_ids>("tag_ids", defaulted)
                               .field<&R::pinned>("pinned", defaulted)
                               .field<&R::limit>("limit", defaulted)
                               .field<&R::score>("score")
                               .field<&R::destination>("destination")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const UnitEnumSpec& describe(const Lifecycle*) {
  static const auto spec = unit_enum<Lifecycle>("Lifecycle", {"draft", "saved"});
  return spec;
}

const RecordSpec& describe(const Capabilities*) {
  using C = Capabilities;
  static const auto spec = record<C>("Capabilities", closed)
                               .field<&C::can_edit>("can_edit")
                               .field<&C::can_create_reminder>("can_create_reminder")
                               .field<&C::can_create_agent_plan>("can_create_agent_plan")
                               .field<&C::can_select_text_layer>("can_select_text_layer", defaulted)
                               .build();
  return spec;
}

const RecordSpec& describe(const MemoSnapshot*) {
  using M = MemoSnapshot;
  static const auto spec = record<M>("MemoSnapshot", closed)
                               .field<&M::memo_id>("memo_id")
                               .field<&M::revision>("revision")
                               .field<&M::title>("title")
                               .field<&M::source>("source")
                               .field<&M::lifecycle>("lifecycle")
                               .field<&M::created_at>("created_at")
                               .field<&M::expires_at>("expires_at")
                               .field<&M::pinned>("pinned")
                               .field<&M::tag_ids>("tag_ids")
                               .field<&M::category_ids>("category_ids")
                               .field<&M::parent_folder_id>("parent_folder_id")
                               .field<&M::word_count>("word_count")
                               .field<&M::capabilities>("capabilities")
                               .build();
  return spec;
}

const RecordSpec& describe(const MemoPage*) {
  static const auto spec = record<MemoPage>("MemoPage", closed)
                               .field<&MemoPage::items>("items")
                               .field<&MemoPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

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

namespace {
const std::string kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

}  // namespace

const std::string& small_text() {
  static const std::string text = [] {
    UpdateRequest r;
    r.memo_id = "2f1c7a9e-4b3d-4c8e-9a61-100000000007";
    r.expected_revision = "doc:" + kDigest;
    r.text_layer = Layer::Processed;
    r.title = "Weekly planning notes";
    r.tag_ids = {"work", "planning", "q3-budget"};
    r.pinned = true;
    r.limit = 20;
    r.score = 0.875;
    r.destination = {"7d2e4b1a-9c3f-4e8d-b5a6-200000000042", "doc:" + kDigest};
    r.idempotency_key = "b3f1c2d4-5e6f-4a7b-8c9d-0e1f2a3b4c5d";
    return quillet::core::json::to_text(r);
  }();
  return text;
}

const std::string& large_text() {
  static const std::string text = [] {
    MemoPage page;
    for (int k = 0; k < 10; ++k) {
      MemoSnapshot m;
      m.memo_id = "2f1c7a9e-4b3d-4c8e-9a61-10000000000" + std::to_string(k);
      m.revision = "doc:" + kDigest;
      m.title = "Weekly planning notes, item " + std::to_string(k) + ": \"Q3\" budget and hiring";
      if (k % 2 == 0) m.source = "manual";
      m.lifecycle = k % 3 == 0 ? Lifecycle::Draft : Lifecycle::Saved;
      m.created_at = "2026-12-17T11:43:28.125+00:00";
      if (k % 3 == 0) m.expires_at = "2026-12-24T11:43:28.125+00:00";
      m.pinned = k % 4 == 0;
      m.tag_ids = {"work", "planning", "tag-" + std::to_string(k)};
      m.category_ids = {"category-" + std::to_string(k % 3)};
      if (k % 2 == 1) m.parent_folder_id = "folder-7d2e4b1a-9c3f-4e8d";
      m.word_count = static_cast<std::uint64_t>(1000 + k * 37);
      m.capabilities = {true, k % 2 == 0, k % 2 == 0, true};
      page.items.push_back(std::move(m));
    }
    page.next_cursor = "eyJxdWVyeSI6IiIsInJldmlzaW9uIjoiIiwiYWZ0ZXIiOiIyZjFjN2E5ZSJ9";
    return quillet::core::json::to_text(page);
  }();
  return text;
}

const std::string& mutation_text() {
  static const std::string text = [] {
    namespace api = quillet::application_api_types;
    api::MutationResult r;
    r.operation_id = "op-2f1c7a9e-4b3d-4c8e-9a61-100000000007";
    r.status = "committed";
    api::MutationMemo memo;
    memo.memo_id = "2f1c7a9e-4b3d-4c8e-9a61-100000000007";
    memo.revision = "doc:" + kDigest;
    memo.title = "Weekly planning notes: \"Q3\" budget and hiring";
    memo.source = "manual";
    memo.lifecycle = api::Lifecycle::Saved;
    memo.capabilities = {true, true, true, false};
    r.memo = memo;
    for (int k = 0; k < 4; ++k) {
      const std::string id = "2f1c7a9e-4b3d-4c8e-9a61-10000000001" + std::to_string(k);
      r.affected_ids.push_back(id);
      r.resources.push_back({id, "doc:" + kDigest, k == 0 ? "memo" : "folder"});
    }
    r.warnings.push_back(api::DestinationMissingWarning{"folder-7d2e4b1a-9c3f-4e8d"});
    return quillet::core::json::write_compact(quillet::core::json::to_value(r));
  }();
  return text;
}

const std::string& memo_page_text() {
  static const std::string text = [] {
    namespace api = quillet::application_api_types;
    api::MemoPage page;
    for (int k = 0; k < 100; ++k) {
      api::MemoSnapshot m;
      m.memo_id = "2f1c7a9e-4b3d-4c8e-9a61-" + std::to_string(100000000000 + k);
      m.revision = "doc:" + kDigest;
      m.title = "Weekly planning notes, item " + std::to_string(k) + ": \"Q3\" budget and hiring";
      m.source = k % 2 == 0 ? "manual" : "recording";
      m.lifecycle = k % 3 == 0 ? api::Lifecycle::Draft : api::Lifecycle::Saved;
      m.created_at = "2026-12-17T11:43:28.125+00:00";
      if (k % 3 == 0) m.expires_at = "2026-12-24T11:43:28.125+00:00";
      m.pinned = k % 4 == 0;
      m.tag_ids = {"work", "planning", "tag-" + std::to_string(k)};
      m.category_ids = {"category-" + std::to_string(k % 3)};
      if (k % 2 == 1) m.parent_folder_id = "folder-7d2e4b1a-9c3f-4e8d";
      if (k % 5 == 0) {
        m.shared_folder_placement = api::SharedMemoPlacement{m.memo_id, {"shared-1"}, {"shared-1"}, "local"};
      }
      m.capabilities = {true, k % 2 == 0, k % 2 == 0, k % 3 == 0};
      page.items.push_back(std::move(m));
    }
    page.next_cursor = "eyJxdWVyeSI6IiIsInJldmlzaW9uIjoiIiwiYWZ0ZXIiOiIyZjFjN2E5ZSJ9";
    return quillet::core::json::write_compact(quillet::core::json::to_value(page));
  }();
  return text;
}

const std::string& conflict_text() {
  static const std::string text = [] {
    namespace api = quillet::application_api_types;
    api::ConflictSnapshot c;
    c.conflict_id = "sync:2f1c7a9e-4b3d-4c8e-9a61-100000000007";
    c.revision = "conflict:" + kDigest;
    c.source = api::ConflictSource::Sync;
    c.kind = api::ConflictKind::ChangedCopies;
    c.owner = {api::ConflictDocumentKind::Memo, "2f1c7a9e-4b3d-4c8e-9a61-100000000007"};
    c.title = "Weekly planning notes: \"Q3\" budget and hiring";
    c.local_available = true;
    c.available_choices = {api::ConflictChoiceKind::Local, api::ConflictChoiceKind::Remote,
                           api::ConflictChoiceKind::Both, api::ConflictChoiceKind::Merge};
    for (int k = 0; k < 4; ++k) {
      api::ConflictVariant v;
      v.variant_id = "variant-" + std::to_string(k);
      v.label = k == 0 ? "This device" : "Copy from device " + std::to_string(k);
      v.source = k == 0 ? api::ConflictVariantSource::Local : api::ConflictVariantSource::Provider;
      v.version = "doc:" + kDigest;
      v.verified = true;
      v.mergeable = k != 3;
      v.body_bytes = static_cast<std::uint64_t>(4096 + k * 17);
      v.body_digest = kDigest;
      if (k % 2 == 0) {
        v.metadata_bytes = 512;
        v.metadata_digest = kDigest;
      }
      v.attachment_count = static_cast<std::uint64_t>(k);
      c.variants.push_back(std::move(v));
    }
    c.base_variant_id = "variant-0";
    c.automatic_merge_available = true;
    c.related_deletions.push_back({"sync:folder-7d2e4b1a", {"sync:2f1c7a9e-1", "sync:2f1c7a9e-2"}});
    return quillet::core::json::write_compact(quillet::core::json::to_value(c));
  }();
  return text;
}

}  // namespace bench_types

namespace {

using namespace bench_types;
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
      m.layer = k % 2 ? Layer::Processed : Layer::Source;
      m.precondition = {m.id, "doc:" + std::to_string(k * 7919)};
      m.created_at = "2026-12-17T11:43:28Z";
      memos.push_back(std::move(m));
    }
    return quillet::core::json::to_text(memos);
  }();
  return text;
}

// ------------------------------------------------------------------------------------------------------------
// nlohmann: parse into its value, then copy the members out by hand.

struct NlohmannRead {
  bool operator()(const Json& v, std::string& out) const {
    if (!v.is_string()) return false;
    out = v.get_ref<const std::string&>();
    return true;
  }
  bool operator()(const Json& v, std::optional<std::string>& out) const {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    return (*this)(v, out.emplace());
  }
  bool operator()(const Json& v, bool& out) const {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
  }
  bool operator()(const Json& v, std::uint64_t& out) const {
    if (!v.is_number_unsigned()) return false;
    out = v.get<std::uint64_t>();
    return true;
  }
  bool operator()(const Json& v, double& out) const {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return true;
  }
  template <class E>
    requires std::is_enum_v<E>
  bool operator()(const Json& v, E& out) const {
    return v.is_string() && enum_from_text(v.get_ref<const std::string&>(), out);
  }
  template <class T>
  bool operator()(const Json& v, std::vector<T>& out) const {
    if (!v.is_array()) return false;
    out.clear();
    for (const Json& e : v) {
      if (!(*this)(e, out.emplace_back())) return false;
    }
    return true;
  }
  template <class R>
    requires(kRequired<R> != 0)
  bool operator()(const Json& v, R& out) const {
    if (!v.is_object()) return false;
    std::uint32_t seen = 0;
    for (const auto& [key, fv] : v.items()) {
      int bit = read_member(*this, key, fv, out);
      if (bit < 0) return false;
      seen |= 1u << bit;
    }
    return (seen & kRequired<R>) == kRequired<R>;
  }
};

// ------------------------------------------------------------------------------------------------------------
// One record decoded per iteration, by each reader.

template <class T>
void run_codec_text(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto decoded = quillet::core::json::decode_text<T>(text);
    if (!decoded) state.SkipWithError(decoded.error().message.c_str());
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <class T>
void run_codec_value(benchmark::State& state, const std::string& text) {
  const Json value = *quillet::core::json::parse(text);
  for (auto _ : state) {
    auto decoded = quillet::core::json::decode_value<T>(value);
    if (!decoded) state.SkipWithError(decoded.error().message.c_str());
    benchmark::DoNotOptimize(decoded);
  }
}

template <class T>
void run_nlohmann(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    Json value = Json::parse(text);
    T out{};
    if (!NlohmannRead{}(value, out)) state.SkipWithError("nlohmann read failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void small_codec_text(benchmark::State& s) { run_codec_text<UpdateRequest>(s, small_text()); }
void small_codec_value(benchmark::State& s) { run_codec_value<UpdateRequest>(s, small_text()); }
void small_nlohmann(benchmark::State& s) { run_nlohmann<UpdateRequest>(s, small_text()); }
void large_codec_text(benchmark::State& s) { run_codec_text<MemoPage>(s, large_text()); }
void large_codec_value(benchmark::State& s) { run_codec_value<MemoPage>(s, large_text()); }
void large_nlohmann(benchmark::State& s) { run_nlohmann<MemoPage>(s, large_text()); }
// Each runs in short repetitions and is compared by its median, which a busy machine disturbs least.
BENCHMARK(small_codec_text)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(small_codec_value)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(small_nlohmann)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(large_codec_text)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(large_codec_value)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(large_nlohmann)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);

// ------------------------------------------------------------------------------------------------------------
// Records that operations return in bulk (a mutation result, a page of 100 memo snapshots, a conflict snapshot):
// decoded from text, against simdjson reading the same bytes by hand, and encoded to text, against nlohmann
// dumping the same value.

template <class T>
void run_codec_encode(benchmark::State& state, const std::string& text) {
  const T record = *quillet::core::json::decode_text<T>(text);
  for (auto _ : state) {
    std::string written = quillet::core::json::to_text(record);
    benchmark::DoNotOptimize(written);
  }
}

void run_nlohmann_dump(benchmark::State& state, const std::string& text) {
  const Json value = Json::parse(text);
  for (auto _ : state) {
    std::string written = value.dump();
    benchmark::DoNotOptimize(written);
  }
}

using quillet::application_api_types::MemoPage;
using quillet::application_api_types::MutationResult;
void mutation_codec_text(benchmark::State& s) { run_codec_text<MutationResult>(s, mutation_text()); }
void mutation_codec_encode(benchmark::State& s) { run_codec_encode<MutationResult>(s, mutation_text()); }
void mutation_nlohmann_dump(benchmark::State& s) { run_nlohmann_dump(s, mutation_text()); }
void memo_page_codec_text(benchmark::State& s) { run_codec_text<MemoPage>(s, memo_page_text()); }
void memo_page_codec_encode(benchmark::State& s) { run_codec_encode<MemoPage>(s, memo_page_text()); }
void memo_page_nlohmann_dump(benchmark::State& s) { run_nlohmann_dump(s, memo_page_text()); }
using quillet::application_api_types::ConflictSnapshot;
void conflict_codec_text(benchmark::State& s) { run_codec_text<ConflictSnapshot>(s, conflict_text()); }
void conflict_codec_encode(benchmark::State& s) { run_codec_encode<ConflictSnapshot>(s, conflict_text()); }
void conflict_nlohmann_dump(benchmark::State& s) { run_nlohmann_dump(s, conflict_text()); }
BENCHMARK(mutation_codec_text)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(mutation_codec_encode)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(mutation_nlohmann_dump)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(memo_page_codec_text)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(memo_page_codec_encode)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(memo_page_nlohmann_dump)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(conflict_codec_text)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(conflict_codec_encode)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(conflict_nlohmann_dump)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);

// ------------------------------------------------------------------------------------------------------------
// Throughput over a list of 10,000 records, against nlohmann's parse of the same text into its value.

void nlohmann_parse(benchmark::State& state) {
  const std::string& text = records_text();
  for (auto _ : state) {
    Json value = Json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(nlohmann_parse)->Unit(benchmark::kMillisecond);

void codec_from_text(benchmark::State& state) {
  const std::string& text = records_text();
  for (auto _ : state) {
    auto memos = quillet::core::json::decode_text<std::vector<Memo>>(text);
    if (!memos) state.SkipWithError(memos.error().message.c_str());
    benchmark::DoNotOptimize(memos);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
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
  using quillet::bench::report_ratio;
  const auto median = [](const char* name) { return std::string(name) + "/min_time:0.050/repeats:9_median"; };
  report_ratio("small record: codec from text / simdjson", median("small_codec_text"), median("small_simdjson"), 2.0);
  report_ratio("large record: codec from text / simdjson", median("large_codec_text"), median("large_simdjson"), 2.0);
  report_ratio("small record: codec from value / simdjson", median("small_codec_value"), median("small_simdjson"), 2.0);
  report_ratio("large record: codec from value / simdjson", median("large_codec_value"), median("large_simdjson"), 2.0);
  report_ratio("small record: codec from text / nlohmann", median("small_codec_text"), median("small_nlohmann"), 1.0);
  report_ratio("large record: codec from text / nlohmann", median("large_codec_text"), median("large_nlohmann"), 1.0);
  report_ratio("mutation result: codec from text / simdjson", median("mutation_codec_text"),
               median("mutation_simdjson"), 2.0);
  report_ratio("mutation result: codec to text / nlohmann dump", median("mutation_codec_encode"),
               median("mutation_nlohmann_dump"), 0.5);
  report_ratio("memo page of 100: codec from text / simdjson", median("memo_page_codec_text"),
               median("memo_page_simdjson"), 2.0);
  report_ratio("memo page of 100: codec to text / nlohmann dump", median("memo_page_codec_encode"),
               median("memo_page_nlohmann_dump"), 0.5);
  report_ratio("conflict snapshot: codec from text / simdjson", median("conflict_codec_text"),
               median("conflict_simdjson"), 2.0);
  report_ratio("conflict snapshot: codec to text / nlohmann dump", median("conflict_codec_encode"),
               median("conflict_nlohmann_dump"), 0.5);
  report_ratio("codec from text / nlohmann parse", "codec_from_text", "nlohmann_parse", 2.0);
  report_ratio("codec from value / nlohmann parse", "codec_from_value", "nlohmann_parse", 2.0);
  report_ratio("value parse / nlohmann parse", "value_parse", "nlohmann_parse", 2.0);
  return true;
}();

}  // namespace
