// The model-call interface. The application's own LLM provider and each outside coding-agent harness implement
// it, so that the agent, the corpus analysis and the processing pipeline call any of them the same way. The
// provider layer hands out harness handles as processors, so it builds on this module and the interface lives
// here.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::harness {

// The answer of a model call: the reply text first; the call paths add what else they report about the call.
struct LlmCompletion {
  std::string text;

  friend bool operator==(const LlmCompletion&, const LlmCompletion&) = default;
};

// Implementations are shared (std::shared_ptr<LlmProcessor>) and may be called from several threads at once.
// Failures of the text-result operations are message texts.
class LlmProcessor {
 public:
  virtual ~LlmProcessor() = default;

  // The identity of the model computation behind the processor, none when it has none. A caller that compares
  // it with an identity read before a call takes none as different.
  virtual std::optional<std::string> analysis_identity() const = 0;
  // One role call (a request for one JSON value in the requested role and response format): the reply text.
  virtual std::expected<std::string, std::string> complete_json_text(std::string_view prompt) const = 0;
  // The same role call, answered with the whole completion.
  virtual std::expected<LlmCompletion, std::string> complete_json(std::string_view prompt) const = 0;
};

}  // namespace quillet::harness
