#include "documents/codec/saved_memo_total.h"

#include <string>

#include <gtest/gtest.h>

namespace quillet::documents {
namespace {

TEST(SavedMemoTotal, RecognisesTheAcceptedPhrasings) {
  struct Case {
    const char* text;
    bool recognised;
  };
  const Case cases[] = {
      {"count all saved memos", true},
      {"Count all saved memos?", true},
      {"  how   many memos\tare saved...  ", true},
      {"HOW MANY SAVED MEMOS ARE THERE", true},
      {"how many saved memos are there?.?", true},
      {"\u00a0count all saved memos\u3000", true},  // Unicode white space at the ends
      {"\u0421\u043a\u043e\u043b\u044c\u043a\u043e \u0432\u0441\u0435\u0433\u043e \u0441\u043e\u0445\u0440\u0430"
       "\u043d\u0451\u043d\u043d\u044b\u0445 \u0437\u0430\u043c\u0435\u0442\u043e\u043a?",
       true},
      {"\u041f\u041e\u0421\u0427\u0418\u0422\u0410\u0419 \u0412\u0421\u0415 \u0421\u041e\u0425\u0420\u0410\u041d"
       "\u0401\u041d\u041d\u042b\u0415 \u0417\u0410\u041c\u0415\u0422\u041a\u0418",
       true},  // capital Ё lower-cases to ё
      {"\u043f\u043e\u0441\u0447\u0438\u0442\u0430\u0439 \u0432\u0441\u0435 \u0441\u043e\u0445\u0440\u0430\u043d"
       "\u0435\u043d\u043d\u044b\u0435 \u0437\u0430\u043c\u0435\u0442\u043a\u0438",
       true},
      {"count all saved memos!", false},
      {"?count all saved memos", false},
      {"count all the saved memos", false},
      {"please count all saved memos", false},
      {"count all saved memos? please", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(saved_memo_total_intent(c.text, c.text).has_value(), c.recognised);
  }
}

TEST(SavedMemoTotal, FingerprintsTheUnchangedRequest) {
  // SHA-256 of ["<request>",null], computed independently.
  EXPECT_EQ(saved_memo_total_intent("Count all saved memos?", "Count all saved memos?"),
            "55080f2ce35dfda160020e5ef643f6e55ce2fa3c371753596eb4d8eae5896160");
  EXPECT_EQ(saved_memo_total_intent("count all saved memos", "count all saved memos"),
            "1ea44bd75e41924159fda16358282f8a73ec3c96980871f4b6b0c909b54d8864");
  const char* russian = "\u0421\u043a\u043e\u043b\u044c\u043a\u043e \u0432\u0441\u0435\u0433\u043e "
                        "\u0441\u043e\u0445\u0440\u0430\u043d\u0451\u043d\u043d\u044b\u0445 "
                        "\u0437\u0430\u043c\u0435\u0442\u043e\u043a?";
  EXPECT_EQ(saved_memo_total_intent(russian, russian),
            "875c3f1c2adae4243ba539762083847051e94ae11a1457a58a2d19712e80daf4");
  // The fingerprint covers the request text, which the caller may pass apart from the recognised one.
  EXPECT_EQ(saved_memo_total_intent("count all saved memos", "Count all saved memos?"),
            saved_memo_total_intent("Count all saved memos?", "Count all saved memos?"));

  EXPECT_EQ(saved_memo_total_intent("count all saved memos", "count all saved memos", "2024-05-01"), std::nullopt);
  const std::string padded = std::string(236, ' ') + "count all saved memos";  // 257 bytes, trims to a phrasing
  EXPECT_EQ(saved_memo_total_intent(padded, padded), std::nullopt);
  EXPECT_TRUE(saved_memo_total_intent(padded.substr(1), padded.substr(1)).has_value());
}

}  // namespace
}  // namespace quillet::documents
