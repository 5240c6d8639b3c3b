#include "agent_task/interp/task_input_page.h"

#include <limits>
#include <string>

#include "core/crypto.h"
#include "core/text.h"

namespace quillet::agent_task::interp {

namespace {

// The member `key` of `object` as an unsigned integer: only non-negative JSON integers qualify.
std::optional<std::uint64_t> page_unsigned_member(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  if (found->is_number_unsigned()) return found->get<std::uint64_t>();
  if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(found->get<std::int64_t>());
  return std::nullopt;
}

// What `c` takes inside a JSON string.
std::size_t json_string_cost(char32_t c, std::size_t utf8_length) {
  switch (c) {
    case U'"':
    case U'\\':
    case U'\b':
    case U'\t':
    case U'\n':
    case U'\f':
    case U'\r':
      return 2;
    default:
      return c < 0x20 ? 6 : utf8_length;
  }
}

}  // namespace

std::optional<TaskInputPagePrefix> task_input_page_prefix(const Json& output) {
  if (!output.is_object()) return std::nullopt;
  const auto start = page_unsigned_member(output, "offset");
  if (!start) return std::nullopt;
  const auto input = output.find("input");
  if (input == output.end() || !input->is_object()) return std::nullopt;
  const auto byte_count = page_unsigned_member(*input, "byte_count");
  if (!byte_count) return std::nullopt;
  const auto text_member = output.find("text");
  if (text_member == output.end() || !text_member->is_string()) return std::nullopt;
  const std::string& text = text_member->get_ref<const std::string&>();
  if (text.empty() || text.size() > kTaskInputPageMaxBytes) return std::nullopt;
  if (*start > std::numeric_limits<std::uint64_t>::max() - text.size() || *start + text.size() > *byte_count)
    return std::nullopt;
  const auto digest = output.find("chunk_sha256");
  if (digest == output.end() || !digest->is_string() || digest->get_ref<const std::string&>() != core::sha256_hex(text))
    return std::nullopt;

  std::size_t cost = 2;
  std::size_t taken = 0;
  while (taken < text.size()) {
    const auto c = core::decode_char(text, taken);
    // A string value is well-formed UTF-8; should a byte not be, it counts as one byte of its own.
    const std::size_t length = c ? c->length : 1;
    const std::size_t next = cost + (c ? json_string_cost(c->value, length) : 1);
    if (next > kTaskInputPromptBudget) break;
    cost = next;
    taken += length;
  }
  return TaskInputPagePrefix{std::string_view(text).substr(0, taken), *start, *start + taken};
}

}  // namespace quillet::agent_task::interp
