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

// The secret-bearing key words, any letter case; two-word keys take "_", "-" or nothing between the words.
#define QUILLET_SECRET_KEYS "authorization|api[_-]?key|access[_-]?token|refresh[_-]?token|password|secret"

const Rule (&rules())[7] {
  static const Rule compiled[7] = {
      // A JSON member whose quoted name holds a key word ("api_key", "x-api-key", "client_secret", ...): the
      // string value becomes "[redacted]" and the JSON keeps its shape. Escaped quotes stay inside the value. It
      // runs before the bearer rule, whose token would otherwise take the closing quote of a JSON value.
      {RE2(R"re((?i)("[^")re" QUILLET_WS "]*(?:" QUILLET_SECRET_KEYS R"re()[^")re" QUILLET_WS R"re(]*"[)re" QUILLET_WS
           "]*:[" QUILLET_WS R"re(]*)"(?:[^"\\]|\\.)*")re"),
       R"re(\1"[redacted]")re"},
      {RE2("(?i)bearer[" QUILLET_WS "]+[^" QUILLET_WS "]+"), "Bearer [redacted]"},
      {RE2("(?i)(" QUILLET_SECRET_KEYS ")"
           "[" QUILLET_WS "]*[:=][" QUILLET_WS "]*"
           R"((?:"[^"]*"|'[^']*'|[^)" QUILLET_WS ",;]+)"),
       R"(\1=[redacted])"},
      // Provider keys standing alone, recognised by their published prefixes: OpenAI and Anthropic ("sk-"),
      // Google ("AIza"), AWS access key ids ("AKIA", "ASIA"), GitHub ("ghp_" and kin, "github_pat_"), Slack
      // ("xox?-"), Groq ("gsk_") and Hugging Face ("hf_").
      {RE2(R"(\b(?:sk-[A-Za-z0-9_-]{16,}|AIza[0-9A-Za-z_-]{35}|(?:AKIA|ASIA)[0-9A-Z]{16}|gh[pousr]_[A-Za-z0-9]{36,})"
           R"(|github_pat_[A-Za-z0-9_]{22,}|xox[abprs]-[A-Za-z0-9-]{10,}|gsk_[A-Za-z0-9]{20,}|hf_[A-Za-z0-9]{30,}))"),
       "[redacted]"},
      {RE2("[a-zA-Z][a-zA-Z0-9+.-]*://[^" QUILLET_WS R"("'<>]+)"), "[provider URI]"},
      {RE2(R"("(?:/|[A-Za-z]:\\)[^"]*"|'(?:/|[A-Za-z]:\\)[^']*')"), "[path]"},
      {RE2(R"((?:/|[A-Za-z]:\\)[^)" QUILLET_WS R"("'<>]*)"), "[path]"},
  };
  return compiled;
}

#undef QUILLET_SECRET_KEYS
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

std::string sync_error_text(std::string_view raw, std::string_view sync_folder) {
  std::string_view kept = raw;
  if (const auto colon = kept.find(": "); colon != std::string_view::npos) kept.remove_prefix(colon + 2);
  if (kept.find("incomplete or modified outside") != std::string_view::npos) {
    return "The folder copy could not be verified. Check the file and retry sync.";
  }
  if (kept.find("changed since selection") != std::string_view::npos) {
    return "The file changed after selection. Review its current version.";
  }
  if (kept.find("Provider did not retain the complete write") != std::string_view::npos) {
    return "The folder copy could not be verified after saving. Retry sync.";
  }
  return redact_diagnostic_text(kept, sync_folder);
}

}  // namespace quillet::redaction
