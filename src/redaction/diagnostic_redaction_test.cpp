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
      {"json member", R"({"api_key":"k1"})", "", R"({"api_key":"[redacted]"})"},
      {"json member with spaces and escaped quote", R"({"password" : "a\"b", "n": 1})", "",
       R"({"password" : "[redacted]", "n": 1})"},
      {"json name holding a key word", R"({"x-api-key": "k", "client_secret": "s"})", "",
       R"({"x-api-key": "[redacted]", "client_secret": "[redacted]"})"},
      {"json authorization with bearer", R"({"authorization": "Bearer abc.def"})", "",
       R"({"authorization": "[redacted]"})"},
      {"json member of another name stays", R"({"token_type": "Bearer"})", "", R"({"token_type": "Bearer"})"},
      {"openai key alone", "key sk-proj-AbCdEf0123456789xyz rejected", "", "key [redacted] rejected"},
      {"google key alone", "AIzaSyA1234567890abcdefghijklmnopqrstu9 ok", "", "[redacted] ok"},
      {"aws key id alone", "id AKIAIOSFODNN7EXAMPLE.", "", "id [redacted]."},
      {"github token alone", "ghp_0123456789abcdefghijABCDEFGHIJ012345", "", "[redacted]"},
      {"short sk- word is kept", "task-runner sk-short", "", "task-runner sk-short"},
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

// An error body as a cloud service answers it, quoted in a failure text together with the request that caused it.
TEST(DiagnosticRedaction, MasksTheSecretsOfACloudServiceErrorBody) {
  const std::string body = R"(HTTP 401 from provider: {
    "error": {
        "message": "Incorrect API key provided: sk-live1234567890ABCDEFGHIJ. You can find your API key at https://platform.openai.com/account/api-keys.",
        "type": "invalid_request_error",
        "param": null,
        "code": "invalid_api_key"
    },
    "request": {"api_key": "sk-live1234567890ABCDEFGHIJ", "password": "hunter2", "headers": {"Authorization": "Bearer eyJhbGciOi.J9x"}}
})";
  const std::string redacted = redact_diagnostic_text(body);
  for (const char* secret : {"sk-live1234567890ABCDEFGHIJ", "hunter2", "eyJhbGciOi"}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(redacted.find(secret), std::string::npos) << redacted;
  }
  EXPECT_NE(redacted.find(R"("api_key": "[redacted]")"), std::string::npos) << redacted;
  EXPECT_NE(redacted.find(R"("password": "[redacted]")"), std::string::npos) << redacted;
  EXPECT_NE(redacted.find(R"("Authorization": "[redacted]")"), std::string::npos) << redacted;
  EXPECT_NE(redacted.find(R"("code": "invalid_api_key")"), std::string::npos) << "the rest of the body stays";
}

TEST(SyncErrorText, WordsKnownFailuresAndRedactsTheRest) {
  struct Case {
    const char* name;
    const char* raw;
    const char* sync_folder;
    const char* expected;
  };
  const Case cases[] = {
      {"modified outside after an operation name", "import: Document is incomplete or modified outside the app", "",
       "The folder copy could not be verified. Check the file and retry sync."},
      {"changed since selection", "read: notes/a.md changed since selection", "",
       "The file changed after selection. Review its current version."},
      {"write not retained", "Provider did not retain the complete write; sync again", "",
       "The folder copy could not be verified after saving. Retry sync."},
      {"no separator: examined whole", "copy /sync/x failed", "/sync", "copy [sync folder][path] failed"},
      {"only the first separator is cut", "a: b: password=x", "", "b: password=[redacted]"},
      {"the operation name is dropped even when it names the phrase", "changed since selection: other", "",
       "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sync_error_text(c.raw, c.sync_folder), c.expected);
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
