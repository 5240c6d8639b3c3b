#include "application_api/reads/operation_scoring.h"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

#include "application_api_types/discovery/intent_lexicon.h"
#include "core/text.h"

namespace quillet::application_api::reads {

namespace api = application_api_types;

namespace {

bool is_search_word_char(char32_t c) {
  const auto code = static_cast<UChar32>(c);
  return u_isalpha(code) || u_isdigit(code);
}

bool is_cyrillic(char32_t c) { return c >= 0x0400 && c <= 0x052F; }

std::vector<char32_t> code_points(std::string_view word) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < word.size();) {
    const auto decoded = core::decode_char(word, at);
    if (!decoded) {
      out.push_back(static_cast<unsigned char>(word[at]));
      ++at;
      continue;
    }
    out.push_back(decoded->value);
    at += decoded->length;
  }
  return out;
}

bool is_english_plural_of(std::string_view plural, std::string_view singular) {
  if (plural.size() == singular.size() + 1 && plural.back() == 's' && plural.starts_with(singular)) return true;
  return plural.ends_with("ies") && singular.ends_with('y') && plural.size() == singular.size() + 2 &&
         plural.substr(0, plural.size() - 3) == singular.substr(0, singular.size() - 1);
}

bool contains(std::span<const std::string> words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool matches_any(std::string_view query_word, std::span<const std::string> words) {
  return std::any_of(words.begin(), words.end(),
                      [&](const std::string& w) { return search_words_match(query_word, w); });
}

std::vector<std::string> unique_sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

std::string_view first_segment(std::string_view id) { return id.substr(0, id.find('.')); }

// The query words that open the action weights of operations whose target is shared placements.
constexpr std::array<std::string_view, 13> kSharedPlacementWords = {
    "cloud", "shared", "облачная", "облачной", "облачную", "облачные", "облачных",
    "общая", "общей",  "общую",    "общие",    "общих",    "общим"};

std::uint64_t word_weight(std::string_view w, const OperationWords& words, bool gate_open) {
  std::uint64_t a = 0;
  if (contains(words.name, w))
    a = 100;
  else if (contains(words.terms, w))
    a = 80;
  else if (contains(words.text, w))
    a = 8;
  else if (matches_any(w, words.name) || matches_any(w, words.terms))
    a = 20;
  else if (matches_any(w, words.text))
    a = 1;
  std::uint64_t b = 0;
  if (gate_open) {
    if (w == words.action || contains(words.action_keywords, w))
      b = 400;
    else if (matches_any(w, words.action_keywords))
      b = 200;
  }
  return a + b;
}

}  // namespace

OperationWords operation_words(const api::OperationDescriptor& op) {
  OperationWords words;
  words.name = split_search_words(core::concat({op.id, " ", op.tool_name}));
  std::string terms;
  for (const std::string& term : op.guidance.search_terms) terms = core::concat({terms, " ", term});
  words.terms = split_search_words(terms);
  words.text = split_search_words(core::concat({op.description, " ", op.guidance.use_when}));
  words.action = lowercase_text(api::operation_verb(op.id));
  for (std::string_view phrase : api::operation_intent_terms(op.id).verb_words)
    for (std::string& w : split_search_words(phrase)) words.action_keywords.push_back(std::move(w));
  return words;
}

std::string lowercase_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = core::decode_char(text, at);
    if (!decoded) {
      out.push_back(text[at]);
      ++at;
      continue;
    }
    core::append_utf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(decoded->value))));
    at += decoded->length;
  }
  return out;
}

std::vector<std::string> split_search_words(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = core::decode_char(text, at);
    const std::size_t length = decoded ? decoded->length : 1;
    if (decoded && is_search_word_char(decoded->value)) {
      core::append_utf8(current, static_cast<char32_t>(u_tolower(static_cast<UChar32>(decoded->value))));
    } else if (!current.empty()) {
      words.push_back(std::move(current));
      current.clear();
    }
    at += length;
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

bool search_words_match(std::string_view query_word, std::string_view operation_word) {
  if (core::char_count(query_word) < 4 || core::char_count(operation_word) < 4) return false;
  if (is_english_plural_of(query_word, operation_word) || is_english_plural_of(operation_word, query_word))
    return true;
  // Cyrillic letters take two bytes in UTF-8 and begin with 0xD0 to 0xD4.
  const auto cyrillic_lead = [](std::string_view w) {
    return static_cast<unsigned char>(w.front()) >= 0xD0 && static_cast<unsigned char>(w.front()) <= 0xD4;
  };
  if (!cyrillic_lead(query_word) || !cyrillic_lead(operation_word)) return false;
  const std::vector<char32_t> q = code_points(query_word);
  const std::vector<char32_t> o = code_points(operation_word);
  if (!is_cyrillic(q.front()) || !is_cyrillic(o.front())) return false;
  const std::size_t prefix = std::min<std::size_t>(5, std::min(q.size(), o.size()) - 1);
  return std::equal(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(prefix), o.begin());
}

bool words_covered_by(std::span<const std::string> wanted, std::span<const std::string> given) {
  if (wanted.empty() || given.empty()) return false;
  return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) {
    return std::any_of(given.begin(), given.end(), [&](const std::string& t) {
      if (w == t || w == core::concat({t, "s"})) return true;
      return w.ends_with("ies") && t == core::concat({std::string_view(w).substr(0, w.size() - 3), "y"});
    });
  });
}

bool namespace_covered_by(std::string_view operation_id, std::span<const std::string> words) {
  const std::size_t dot = operation_id.rfind('.');
  if (dot == std::string_view::npos) return false;
  return words_covered_by(split_search_words(operation_id.substr(0, dot)), words);
}

SearchQuery prepare_search_query(std::string normalized, std::span<const api::OperationDescriptor> visible,
                                 std::span<const std::string> extra_terms) {
  SearchQuery query;
  query.normalized = std::move(normalized);
  std::string_view rest = query.normalized;
  while (true) {
    rest = core::trim_start(rest);
    if (rest.empty()) break;
    std::size_t end = 0;
    while (end < rest.size()) {
      const auto decoded = core::decode_char(rest, end);
      if (decoded && core::is_unicode_white_space(decoded->value)) break;
      end += decoded ? decoded->length : 1;
    }
    query.tokens.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  std::vector<std::string> words;
  for (const std::string& token : query.tokens) {
    const bool exact = std::any_of(visible.begin(), visible.end(), [&](const api::OperationDescriptor& op) {
      return op.id == token || op.tool_name == token;
    });
    if (exact) {
      query.exact_names.push_back(token);
      continue;
    }
    for (std::string& w : split_search_words(token)) words.push_back(std::move(w));
  }
  for (const std::string& term : extra_terms)
    for (std::string& w : split_search_words(term)) words.push_back(std::move(w));
  query.words = unique_sorted(std::move(words));
  if (!query.tokens.empty()) {
    const std::string& first = query.tokens.front();
    const bool names_namespace = std::any_of(visible.begin(), visible.end(), [&](const api::OperationDescriptor& op) {
      return op.id.find('.') != std::string::npos && first_segment(op.id) == first;
    });
    if (names_namespace) query.namespace_term = first;
  }
  return query;
}

std::uint64_t relevance_score(const SearchQuery& query, const api::OperationDescriptor& op) {
  return relevance_score(query, op, operation_words(op));
}

std::uint64_t relevance_score(const SearchQuery& query, const api::OperationDescriptor& op,
                              const OperationWords& words) {
  if (query.normalized.empty()) return 0;
  std::uint64_t score = 0;
  const bool term_hit = std::any_of(query.tokens.begin(), query.tokens.end(), [&](const std::string& token) {
    return contains(op.guidance.search_terms, token);
  });
  if (term_hit) score += kSearchTermWeight;
  if (query.namespace_term && *query.namespace_term == first_segment(op.id)) score += kNamespaceTermWeight;
  const bool exact_hit = contains(query.exact_names, op.id) || contains(query.exact_names, op.tool_name);
  if (exact_hit) score += kExactNameWeight;
  bool gate_open = true;
  if (op.target == "shared_placements" && !exact_hit)
    gate_open = std::any_of(kSharedPlacementWords.begin(), kSharedPlacementWords.end(),
                            [&](std::string_view w) { return contains(query.words, w); });
  for (const std::string& w : query.words) score += word_weight(w, words, gate_open);
  return score;
}

}  // namespace quillet::application_api::reads
