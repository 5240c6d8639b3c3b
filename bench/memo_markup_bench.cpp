// The readers of memo markup (annotation spans and attributes, file references) on adversarial texts: patterns
// repeated to a size and to twice that size. Each reader must stay linear, so each ratio is the time for the
// doubled text over the time for the text: about 2 when linear, about 4 when quadratic.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "memo_files/annotation_spans.h"
#include "memo_files/attachment_references.h"
#include "memo_files/source_references.h"
#include "memos/selection_source/annotation_markup.h"
#include "memos/selection_source/copied_text.h"
#include "memos/selection_source/legacy_anchors.h"
#include "memos/selection_source/logical_selections.h"

namespace {

constexpr std::size_t kSize = 128 * 1024;

struct Pattern {
  const char* name;
  const char* unit;         // repeated up to the size
  const char* tail;         // written once after the repetitions
  const char* closer = "";  // written after the units as often as the unit is (so units and closers nest)
};

// Attribute blocks that never close; blocks that all close at the end of the text (with a first word that is no
// id, and with quotes that keep the close away); annotation-like blocks that each reach to the end of the line or
// of the text, over all the blocks after them; valid spans side by side, bare and with a plan, a link and a
// comment each; valid spans nested in each other; links among many code spans.
const Pattern kPatterns[] = {
    {"unclosed blocks", "[x]{#", ""},
    {"unclosed bare blocks", "]{", ""},
    {"blocks closed at the end", "[x]{#a", "}"},
    {"quoted blocks closed at the end", "[x]{#a \"\\\"", "\"}"},
    {"unclosed class blocks", "[x]{#a\n.memo-annotation", ""},
    {"unclosed class blocks on one line", "]{#a .memo-annotation ", ""},
    {"class blocks closed at the end", "]{#a .memo-annotation ", "}"},
    {"spans side by side", "[x]{#a .memo-annotation} ", ""},
    {"spans with attributes side by side",
     "[x]{#a .memo-annotation data-plan=\"p\" data-linked-memo=\"m\" data-comment=\"c\"} ", ""},
    {"nested spans", "[", "", "]{#a .memo-annotation data-plan=\"p\"}"},
    {"links among code spans", "`c` [a](x.png) <b>[`]`](x.png)</b> ", ""},
};

std::string repeated(const Pattern& p, std::size_t size) {
  const std::string unit = p.unit;
  const std::string closer = p.closer;
  const std::size_t count = (size + unit.size() + closer.size() - 1) / (unit.size() + closer.size());
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  for (std::size_t i = 0; i < count; ++i) text += closer;
  return text + p.tail;
}

// The id maps of a copy: the spans' id and plan get new ones.
const quillet::memos::IdMap kCopiedSelectionIds = {{"a", "selection-a"}};
const quillet::memos::IdMap kCopiedPlanIds = {{"p", "plan-p"}};

using Reader = void (*)(const std::string&);

struct NamedReader {
  const char* name;
  Reader read;
};

const NamedReader kReaders[] = {
    {"parse_annotation_spans",
     [](const std::string& t) { benchmark::DoNotOptimize(quillet::memo_files::parse_annotation_spans(t)); }},
    {"find_malformed_annotation_fragments",
     [](const std::string& t) { benchmark::DoNotOptimize(quillet::memos::find_malformed_annotation_fragments(t)); }},
    {"collect_logical_selections",
     [](const std::string& t) { benchmark::DoNotOptimize(quillet::memos::collect_logical_selections(t)); }},
    {"read_annotation_link_attributes",
     [](const std::string& t) { benchmark::DoNotOptimize(quillet::memos::read_annotation_link_attributes(t)); }},
    {"remove_annotation_markup",
     [](const std::string& t) { benchmark::DoNotOptimize(quillet::memos::remove_annotation_markup(t, "a")); }},
    {"remap_annotation_ids",
     [](const std::string& t) {
       benchmark::DoNotOptimize(quillet::memos::remap_annotation_ids(t, kCopiedSelectionIds, kCopiedPlanIds));
     }},
    {"collect_source_references",
     [](const std::string& t) { benchmark::DoNotOptimize(quillet::memo_files::collect_source_references(t)); }},
    {"unlink_attachment_references",
     [](const std::string& t) {
       benchmark::DoNotOptimize(quillet::memo_files::unlink_attachment_references(t, {"x.png"}));
     }},
    {"rename_attachment_references",
     [](const std::string& t) {
       benchmark::DoNotOptimize(quillet::memo_files::rename_attachment_references(t, {{"x.png", "y.png"}}));
     }},
};

constexpr int kRepetitions = 5;

// The name of a benchmark's median, as Google Benchmark names it from the settings below.
std::string median(const std::string& name) {
  return name + "/min_time:0.100/repeats:" + std::to_string(kRepetitions) + "_median";
}

const bool registered = [] {
  for (const NamedReader& reader : kReaders) {
    for (const Pattern& pattern : kPatterns) {
      const std::string base = std::string(reader.name) + "/" + pattern.name;
      for (std::size_t size : {kSize, 2 * kSize}) {
        const std::string name = base + "/" + std::to_string(size / 1024) + "K";
        benchmark::RegisterBenchmark(name.c_str(),
                                     [read = reader.read, text = repeated(pattern, size)](benchmark::State& state) {
                                       for (auto _ : state) read(text);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.1)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
      }
      // Linear is 2; quadratic is 4. The goal leaves room for the noise of a machine under load.
      quillet::bench::report_ratio(base + " per doubling", median(base + "/" + std::to_string(2 * kSize / 1024) + "K"),
                                   median(base + "/" + std::to_string(kSize / 1024) + "K"), 3.0);
    }
  }
  return true;
}();

}  // namespace
