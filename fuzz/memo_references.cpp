// The file reference readers of memo Markdown on any bytes: source references, the referenced attachment names,
// unlinking and renaming. They never crash, every reference range lies inside the input in ascending order,
// unlinking only removes bytes and leaves no reference to the unlinked name, and after a rename no reference
// names the old name.
#include <set>
#include <string>
#include <string_view>

#include "core/error.h"
#include "fuzz_main.h"
#include "memo_files/attachment_references.h"
#include "memo_files/source_references.h"

namespace {

using quillet::fuzz::fuzz_check;
using quillet::fuzz::is_subsequence;
namespace memo_files = quillet::memo_files;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t next = 0;
  for (const memo_files::SourceReference& r : memo_files::collect_source_references(text)) {
    fuzz_check(r.start >= next && r.start <= r.end && r.end <= text.size(), "references inside, in order");
    next = r.start + 1;
  }
  const std::set<std::string> names = memo_files::referenced_attachment_names(text);
  if (names.empty()) return 0;
  const std::string& first = *names.begin();

  if (const quillet::core::Result<std::string> unlinked = memo_files::unlink_attachment_references(text, {first})) {
    fuzz_check(is_subsequence(*unlinked, text), "unlinking only removes bytes");
    fuzz_check(!memo_files::referenced_attachment_names(*unlinked).contains(first), "unlinked names are gone");
  }

  const std::string renamed = memo_files::rename_attachment_references(text, {{first, "renamed-file.bin"}});
  const std::set<std::string> after = memo_files::referenced_attachment_names(renamed);
  fuzz_check(!after.contains(first) || first == "renamed-file.bin", "a renamed name is gone");
  return 0;
}
