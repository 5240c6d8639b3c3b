// The readers of annotation markup on any bytes: spans, their attributes, malformed fragments, logical
// selections, link attributes and the unwrap of each selection. They never crash, spans lie where they say, and
// unwrapping a selection only removes bytes.
#include <set>
#include <string>
#include <string_view>

#include "fuzz_main.h"
#include "memo_files/annotation_spans.h"
#include "memos/selection_source/annotation_markup.h"
#include "memos/selection_source/legacy_anchors.h"
#include "memos/selection_source/logical_selections.h"

namespace {

using quillet::fuzz::fuzz_check;
using quillet::fuzz::is_subsequence;
namespace memos = quillet::memos;
namespace memo_files = quillet::memo_files;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::set<std::string> ids;
  for (const memo_files::AnnotationSpan& span : memo_files::parse_annotation_spans(text)) {
    fuzz_check(span.open < span.close && span.end <= text.size(), "span offsets inside the input");
    fuzz_check(text[span.open] == '[' && text.substr(span.close, 3) == "]{#" && text[span.end - 1] == '}',
               "span delimiters where the offsets say");
    fuzz_check(span.attributes.data() == text.data() + span.close + 3, "attribute text is a slice of the input");
    (void)memos::parse_annotation_attributes(span.attributes);
    ids.emplace(span.id);
  }
  (void)memos::find_malformed_annotation_fragments(text);
  (void)memos::collect_logical_selections(text);
  fuzz_check(memos::read_annotation_link_attributes(text).size() == memo_files::parse_annotation_spans(text).size(),
             "one link record per span");
  for (const std::string& id : ids) {
    const std::string unwrapped = memos::remove_annotation_markup(text, id);
    fuzz_check(is_subsequence(unwrapped, text), "unwrapping only removes bytes");
  }
  return 0;
}
