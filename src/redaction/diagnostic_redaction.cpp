#include "redaction/diagnostic_redaction.h"

#include <re2/re2.h>

#include "core/text.h"

namespace quillet::redaction {

namespace {

// Unicode white space (the White_Space property), written for a character class.
#define QUILLET_WS R"(\t\n\x{0B}\f\r \x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})"

struct Rule {
  RE2 pattern;
  const char* rewrite;
};

const Rule (&rules())[5] {
  static const Rule compiled[5] = {
      {RE2("(?i)bearer[" QUILLET_WS "]+[^" QUILLET_WS "]+"), "Bearer [redacted]"},
      {RE2("(?i)(authorization|api[_-]?key|access[_-]?token|refresh[_-]?token|password|secret)"
           "[" QUILLET_WS "]*[:=][" QUILLET_WS "]*"
           R"((?:"[^"]*"|'[^']*'|[^)" QUILLET_WS ",;]+)"),
       R"(\1=[redacted])"},
      {RE2("[a-zA-Z][a-zA-Z0-9+.-]*://[^" QUILLET_WS R"("'<>]+)"), "[provider URI]"},
      {RE2(R"("(?:/|[A-Za-z]:\\)[^"]*"|'(?:/|[A-Za-z]:\\)[^']*')"), "[path]"},
      {RE2(R"((?:/|[A-Za-z]:\\)[^)" QUILLET_WS R"("'<>]*)"), "[path]"},
  };
  return compiled;
}

#undef QUILLET_WS

using core::replace_all;

}  // namespace

std::string redact_diagnostic_text(std::string_view text, std::string_view sync_folder) {
  std::string redacted(text);
  if (!sync_folder.empty()) replace_all(redacted, sync_folder, "[sync folder]");
  redacted = core::utf8_lossy(redacted);
  for (const Rule& rule : rules()) RE2::GlobalReplace(&redacted, rule.pattern, rule.rewrite);
  redacted.resize(core::cut_chars(redacted, kRedactedTextMaxChars).size());
  return redacted;
}

}  // namespace quillet::redaction
