#include "agent_task/interp/task_input_page.h"

#include <gtest/gtest.h>

#include <string>

#include "core/crypto.h"

namespace quillet::agent_task::interp {
namespace {

Json input_page(const std::string& text, Json offset, Json byte_count) {
  return Json{{"input", {{"job_id", "j"}, {"byte_count", std::move(byte_count)}}},
              {"offset", std::move(offset)},
              {"text", text},
              {"chunk_sha256", core::sha256_hex(text)},
              {"next_offset", nullptr},
              {"complete", true}};
}

std::string upper_hex(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

TEST(TaskInputPagePrefix, SoundPagesOnly) {
  const Json page = input_page("abc", 10, 13);
  const auto prefix = task_input_page_prefix(page);
  ASSERT_TRUE(prefix.has_value());
  EXPECT_EQ(prefix->text, "abc");
  EXPECT_EQ(prefix->start, 10U);
  EXPECT_EQ(prefix->end, 13U);
  // The prefix borrows the page's own text.
  EXPECT_EQ(prefix->text.data(), page["text"].get_ref<const std::string&>().data());

  Json upper = page;
  upper["chunk_sha256"] = upper_hex(core::sha256_hex("abc"));
  Json no_input = page;
  no_input.erase("input");
  Json no_digest = page;
  no_digest.erase("chunk_sha256");
  const struct {
    const char* name;
    Json value;
  } refused[] = {
      {"runs past the input", input_page("abc", 10, 12)},
      {"upper-case digest", upper},
      {"whole float offset", input_page("abc", 10.0, 13)},
      {"negative offset", input_page("abc", -1, 13)},
      {"float byte count", input_page("abc", 10, 13.0)},
      {"offset overflows", input_page("abc", 18446744073709551615ULL, 18446744073709551615ULL)},
      {"empty text", input_page("", 0, 10)},
      {"text over 65536 bytes", input_page(std::string(65537, 'a'), 0, 70000)},
      {"no input", no_input},
      {"no digest", no_digest},
      {"not an object", Json::array({page})},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(task_input_page_prefix(c.value), std::nullopt);
  }
  EXPECT_TRUE(task_input_page_prefix(input_page(std::string(65536, 'a'), 0, 65536)).has_value());
}

TEST(TaskInputPagePrefix, CutsAtThePromptBudget) {
  std::string four_byte_chars;
  for (int i = 0; i < 3000; ++i) four_byte_chars += "\xF0\x9F\x98\x80";
  const struct {
    const char* name;
    std::string text;
    std::uint64_t taken_bytes;
  } cases[] = {
      {"8190 letters fit whole", std::string(8190, 'a'), 8190},
      {"8191 letters lose the last", std::string(8191, 'a'), 8190},
      {"line feeds cost two", std::string(5000, '\n'), 4095},
      {"other controls cost six", std::string(5000, '\x01'), 1365},
      {"quotes cost two", std::string(5000, '"'), 4095},
      {"four-byte characters are never split", four_byte_chars, 8188},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto prefix = task_input_page_prefix(input_page(c.text, 100, 100 + c.text.size()));
    ASSERT_TRUE(prefix.has_value());
    EXPECT_EQ(prefix->text.size(), c.taken_bytes);
    EXPECT_EQ(prefix->start, 100U);
    EXPECT_EQ(prefix->end, 100 + c.taken_bytes);
  }
}

}  // namespace
}  // namespace quillet::agent_task::interp
