#include "redaction/diagnostic_redaction.h"

#include <string>

#include <gtest/gtest.h>

#include "core/text.h"

namespace quillet::redaction {
namespace {

TEST(DiagnosticRedaction, MasksSecretsUrisAndPathsInOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::string sync_folder;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing to mask", "Sync failed: 3 notes skipped", "", "Sync failed: 3 notes skipped"},
      {"bearer in any case", "got bEaReR   tok.en-123 back", "", "got Bearer [redacted] back"},
      {"bearer after unicode white space", "Bearer\u00A0tok\u2028rest", "", "Bearer [redacted]\u2028rest"},
      // The bearer rule runs first; the key rule then takes "Bearer" as the bare value of "Authorization".
      {"authorization header", "Authorization: Bearer abc.def", "", "Authorization=[redacted] [redacted]"},
      {"bare value ends at a comma", "api_key=sk-123, retry", "", "api_key=[redacted], retry"},
      {"key as written, single quotes", "API-KEY : 'a b c' tail", "", "API-KEY=[redacted] tail"},
      {"double quotes", "password=\"p w\";", "", "password=[redacted];"},
      {"two-word key without separator", "AccessToken:xyz", "", "AccessToken=[redacted]"},
      {"every match", "secret=a refresh_token=b", "", "secret=[redacted] refresh_token=[redacted]"},
      // The key must be followed by ":" or "=" directly (after white space): a quote in between is not matched.
      {"json-shaped key is not a match", R"({"api_key":"sk-1"})", "", R"({"api_key":"sk-1"})"},
      {"uri", "GET https://user:pw@example.com/x?y=1 failed", "", "GET [provider URI] failed"},
      {"uri after its key was masked", "see https://h.example/?api_key=abc now", "", "see [provider URI] now"},
      {"uri ends at a quote", "at 's3://bucket/key' now", "", "at '[provider URI]' now"},
      {"double-quoted path with spaces", R"(open "/Users/me/My Notes/a.md" failed)", "", "open [path] failed"},
      {"quoted path across a line break", "x \"/a\nb\" y", "", "x [path] y"},
      {"bare path ends at a line break", "x /a\nb", "", "x [path]\nb"},
      {"single-quoted drive path", R"(open 'C:\Users\me\x.txt' failed)", "", "open [path] failed"},
      {"bare path takes its colon", "read /home/me/a.md: denied", "", "read [path] denied"},
      {"bare drive path", R"(at D:\data\x.md)", "", "at [path]"},
      {"any slash starts a path", "and/or", "", "and[path]"},
      {"sync folder first", "copy /sync/root/notes/a.md failed", "/sync/root",
       "copy [sync folder][path] failed"},
      {"sync folder every time", "X: /s and /s", "/s", "X: [sync folder] and [sync folder]"},
      {"empty sync folder is not applied", "plain text", "", "plain text"},
      {"malformed byte cannot end a token early", "Bearer ab\xFF" "cd tail", "", "Bearer [redacted] tail"},
      {"malformed byte elsewhere becomes U+FFFD", "bad \xC3 byte", "", "bad \uFFFD byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(redact_diagnostic_text(c.text, c.sync_folder), c.expected);
  }
}

TEST(DiagnosticRedaction, KeepsTheFirst3000Characters) {
  std::string long_text;
  for (int i = 0; i < 3001; ++i) long_text += "\u00E9";  // two bytes each
  const std::string cut = redact_diagnostic_text(long_text);
  EXPECT_EQ(core::char_count(cut), 3000u);
  EXPECT_EQ(cut.size(), 6000u) << "no character is split";

  // The cut applies to the redacted text: masking that shortens the text keeps everything after it.
  const std::string masked = redact_diagnostic_text("secret=" + std::string(3100, 'x') + " end");
  EXPECT_EQ(masked, "secret=[redacted] end");

  EXPECT_EQ(redact_diagnostic_text(core::concat({std::string(2999, 'a'), "/x"})), core::concat({std::string(2999, 'a'), "["}));
}

}  // namespace
}  // namespace quillet::redaction
