// The everyday words, Russian and English, with which a user or an agent may ask for an operation: synonyms
// keyed by the operation's verb, extra words keyed by the whole id, the label assignment phrase and subject
// nouns. Pure functions over constant data; comparisons are exact and case-sensitive.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillet::application_api_types {

// The text after the last "." of the id, with the compound verbs cancel_shared_folder_move,
// copy_to_shared_folder, move_to_shared_folder and create_action turned into cancel, copy, move and create.
std::string_view operation_verb(std::string_view operation_id);

struct IntentTerms {
  std::vector<std::string_view> verb_words;
  std::vector<std::string_view> operation_words;
  std::vector<std::string_view> label_words;
};
IntentTerms operation_intent_terms(std::string_view operation_id);

// The subject phrase of the id, if it has one.
std::optional<std::string_view> operation_subject_terms(std::string_view operation_id);

// One placeholder item of the links.remove_many example, for the suffix ("a", "b").
nlohmann::json observed_link_removal_example(std::string_view suffix);

}  // namespace quillet::application_api_types
