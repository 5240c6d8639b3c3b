#include "application_api/reads/operation_scoring.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application_api_types/catalogue.h"

namespace quillet::application_api::reads {
namespace {

namespace api = application_api_types;

TEST(SearchWords, SplitLowerCasesRunsOfLettersAndDigits) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  for (const Case& c : std::vector<Case>{
           {"", {}},
           {"memos.list", {"memos", "list"}},
           {"  Read MY_notes, v2!", {"read", "my", "notes", "v2"}},
           {"Заметки ПРО бюджет", {"заметки", "про", "бюджет"}},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(split_search_words(c.text), c.words);
  }
}

TEST(SearchWords, FuzzyMatchTakesPluralsAndCyrillicStems) {
  struct Case {
    std::string query_word;
    std::string operation_word;
    bool match;
  };
  for (const Case& c : std::vector<Case>{
           {"memo", "memos", true},
           {"memos", "memo", true},
           {"category", "categories", true},
           {"categories", "category", true},
           {"tag", "tags", false},  // shorter than four characters
           {"memo", "memory", false},
           {"заметка", "заметки", true},
           {"заметка", "замена", false},
           {"папка", "папки", true},  // shorter than six: all but the last character
           {"note", "заметка", false},
       }) {
    SCOPED_TRACE(c.query_word + " / " + c.operation_word);
    EXPECT_EQ(search_words_match(c.query_word, c.operation_word), c.match);
  }
}

TEST(SearchWords, NamespaceCoverage) {
  struct Case {
    std::string id;
    std::vector<std::string> words;
    bool covered;
  };
  for (const Case& c : std::vector<Case>{
           {"memos.list", {"memo"}, true},
           {"memos.list", {"memos"}, true},
           {"shared_folders.list", {"shared", "folder"}, true},
           {"shared_folders.list", {"folder"}, false},
           {"categories.list", {"category"}, true},
           {"memos.list", {}, false},
           {"standalone", {"standalone"}, false},
       }) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(namespace_covered_by(c.id, c.words), c.covered);
  }
}

TEST(RelevanceScore, WeightsOfNamesNamespacesAndWords) {
  const auto& catalogue = api::operation_catalogue();
  auto score = [&](std::string query, std::string_view id) {
    const api::OperationDescriptor* op = api::search_operation_table(id);
    EXPECT_NE(op, nullptr) << id;
    return op ? relevance_score(prepare_search_query(std::move(query), catalogue, {}), *op) : 0;
  };
  EXPECT_GE(score("memos.list", "memos.list"), kExactNameWeight);
  EXPECT_GE(score("memos_list", "memos.list"), kExactNameWeight);
  EXPECT_LT(score("memos.list", "memos.get"), kExactNameWeight);
  // The namespace named as the first word lifts its operations, not a namespace that merely starts alike.
  EXPECT_GE(score("memos", "memos.get"), kNamespaceTermWeight);
  EXPECT_LT(score("memos", "memo_options.get"), kNamespaceTermWeight);
  // An empty query scores nothing; a query of unknown words neither.
  EXPECT_EQ(score("", "memos.get"), 0u);
  EXPECT_EQ(score("zzzqqq", "memos.get"), 0u);
  // A word of the operation's name outweighs a word found only in its texts.
  EXPECT_GT(score("list", "memos.list"), score("list", "memos.get"));
}

}  // namespace
}  // namespace quillet::application_api::reads
