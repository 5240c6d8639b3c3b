// Tables of answers that a front-end answering command refuses: which window answers, with what argument, and
// the text the refusal starts with.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillet::view_bridge::test_support {

struct AnswerRefusal {
  const char* name;
  std::string label;  // the answering window
  nlohmann::json ack;
  std::string refusal;  // the start of the refusal's text
};

// Each answer of `cases`, given to `answer(label, ack)`, is refused with a text that starts as expected.
template <class Answer>
void expect_answer_refusals(const Answer& answer, const std::vector<AnswerRefusal>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answered = answer(c.label, c.ack);
    ASSERT_FALSE(answered);
    EXPECT_TRUE(answered.error().message().starts_with(c.refusal)) << answered.error().message();
  }
}

}  // namespace quillet::view_bridge::test_support
