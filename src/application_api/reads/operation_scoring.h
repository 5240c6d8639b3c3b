// The relevance of a catalogue operation to a free-text query: the query's material is prepared once per
// search, then each visible operation gets one non-negative score from fixed weights (an exact id or tool name
// far above a namespace named as the first word, above words found in the operation's names, its discovery
// terms and its texts). The functions are pure; the same query over the same operations always gives the same
// scores.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api::reads {

// `text` lower-cased (Unicode simple case mapping) and cut into maximal runs of letters and digits.
std::vector<std::string> split_search_words(std::string_view text);

// `text` lower-cased character by character (Unicode simple case mapping); bytes that start no well-formed
// character are kept as they are.
std::string lowercase_text(std::string_view text);

// The fuzzy match of a query word with an operation word: both of at least four characters, and either plural and
// singular forms of each other ("memo"/"memos", "category"/"categories") or, for Cyrillic words, sharing their
// first five characters (all but the last when the shorter word has fewer than six). Equal words are matched by
// the callers before they ask.
bool search_words_match(std::string_view query_word, std::string_view operation_word);

// Whether `wanted` has at least one word and each of them is given among `given`, directly, with a plural "s",
// or as "y" for "ies" ("categories" is covered by "category").
bool words_covered_by(std::span<const std::string> wanted, std::span<const std::string> given);

// Whether every word of the operation id's namespace (its text before the last ".") is given among `words`,
// directly, with a plural "s", or as "y" for "ies". An id without "." has an empty namespace, never covered.
bool namespace_covered_by(std::string_view operation_id, std::span<const std::string> words);

// What a query contributes to every operation's score, prepared once per search.
struct SearchQuery {
  std::string normalized;                     // trimmed and lower-cased
  std::vector<std::string> tokens;            // the white-space separated tokens of `normalized`
  std::vector<std::string> exact_names;       // tokens equal to the id or tool name of a visible operation
  std::optional<std::string> namespace_term;  // the first token, when it is the first id segment of a visible op
  std::vector<std::string> words;             // words of the other tokens and the extra terms, sorted, unique
};

// `normalized` must already be trimmed and lower-cased; `extra_terms` are ranked like query words.
SearchQuery prepare_search_query(std::string normalized,
                                 std::span<const application_api_types::OperationDescriptor> visible,
                                 std::span<const std::string> extra_terms);

// The words of an operation that the word weights compare with; computed once per operation.
struct OperationWords {
  std::vector<std::string> name;             // of the id and the tool name
  std::vector<std::string> terms;            // of the discovery search terms
  std::vector<std::string> text;             // of the description and the use-when text
  std::string action;                        // the operation's verb
  std::vector<std::string> action_keywords;  // of the verb's synonym phrases
};
OperationWords operation_words(const application_api_types::OperationDescriptor& operation);

// Weights of the score.
inline constexpr std::uint64_t kExactNameWeight = 100000;
inline constexpr std::uint64_t kNamespaceTermWeight = 10000;
inline constexpr std::uint64_t kSearchTermWeight = 10;

// The score of one operation; 0 when nothing of the query matches it. `words` must be operation_words(operation).
std::uint64_t relevance_score(const SearchQuery& query, const application_api_types::OperationDescriptor& operation,
                              const OperationWords& words);
std::uint64_t relevance_score(const SearchQuery& query, const application_api_types::OperationDescriptor& operation);

}  // namespace quillet::application_api::reads
