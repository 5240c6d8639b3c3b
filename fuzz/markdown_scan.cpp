// The Markdown scanner on any bytes, plain and with every extension: it never crashes, its events keep their
// structure (markdown/test_support.h), and every range it reports (events, link parts, definitions, code block
// info strings) lies inside the input.
#include <string>
#include <string_view>

#include "fuzz_main.h"
#include "markdown/markdown.h"
#include "markdown/test_support.h"

namespace {

using quillet::fuzz::fuzz_check;
namespace md = quillet::markdown;

void check_range(std::string_view text, md::Range r, const char* what) {
  fuzz_check(r.start <= r.end && r.end <= text.size(), what);
}

void check(std::string_view text, const md::Options& options) {
  const md::Document doc = md::parse(text, options);
  const std::string fault = md::test_support::check_invariants(text, doc);
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    fuzz_check(false, "events keep their structure");
  }
  for (const md::Event& e : doc.events) check_range(text, e.range, "event range inside the input");
  for (const md::Link& l : doc.links) {
    check_range(text, l.text, "link text inside the input");
    check_range(text, l.destination_range, "link destination inside the input");
    check_range(text, l.label_range, "link label inside the input");
  }
  for (const md::ReferenceDefinition& d : doc.definitions) {
    check_range(text, d.range, "definition inside the input");
    check_range(text, d.destination_range, "definition destination inside the input");
  }
  for (const md::CodeBlock& b : doc.code_blocks) check_range(text, b.info_range, "info string inside the input");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check(text, md::Options{});
  check(text, md::Options::all());
  return 0;
}
