// Recognises a page of an agent task's captured input among the outputs of the calls the agent made, and takes
// the longest leading part of the page's text that fits the prompt budget.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace quillet::agent_task::interp {

using Json = nlohmann::json;

// The most bytes a page's text may hold.
inline constexpr std::size_t kTaskInputPageMaxBytes = 65536;
// The prompt budget of a page prefix: bytes of its JSON string form, the two enclosing quotes included.
inline constexpr std::size_t kTaskInputPromptBudget = 8192;

// A leading part of a page's text and its absolute byte range [start, end) in the whole captured text.
struct TaskInputPagePrefix {
  std::string_view text;  // borrowed from the page
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const TaskInputPagePrefix&) const = default;
};

// None unless `output` is a sound page: an object whose "offset" is a non-negative integer; whose "input" is an
// object with a non-negative integer "byte_count"; whose "text" is a string of 1 to 65536 bytes that ends, from
// "offset", within 64 bits and within "byte_count"; and whose "chunk_sha256" is the SHA-256 of the text as 64
// lower-case hexadecimal digits. Floats, whole ones included, are not integers here. Otherwise the longest
// leading run of whole characters whose JSON string form (2 bytes for the quotes; 2 for '"', '\\', and the
// controls \b \t \n \f \r; 6 for the other controls below U+0020; else the UTF-8 length) fits the budget; it is
// never empty. Reads only.
std::optional<TaskInputPagePrefix> task_input_page_prefix(const Json& output);

}  // namespace quillet::agent_task::interp
