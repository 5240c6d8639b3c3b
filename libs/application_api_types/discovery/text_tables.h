// Constant tables of the discovery data: rows that give one text to one or more operation ids (or namespaces,
// or verbs), matched as whole strings.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace quillet::application_api_types::discovery_tables {

struct TextRow {
  std::vector<std::string_view> keys;
  std::string_view text;
};

// The text of the first row that lists `key`.
std::optional<std::string_view> find_text(const std::vector<TextRow>& rows, std::string_view key);

// The words of a phrase: maximal runs of characters without Unicode white space.
std::vector<std::string_view> split_words(std::string_view phrase);

// Guidance rules and related operations.
const std::vector<TextRow>& replacing_guidance();
const std::vector<TextRow>& appended_guidance();
struct RelatedRow {
  std::vector<std::string_view> keys;
  std::vector<std::string_view> related;
};
const std::vector<RelatedRow>& related_operations_table();

// Example requests: every row that lists an id gives one example, in table order.
const std::vector<TextRow>& example_request_texts();

}  // namespace quillet::application_api_types::discovery_tables
