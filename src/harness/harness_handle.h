// The handle of one configured outside coding-agent harness (Codex, Claude Code or Pi): an LlmProcessor whose
// calls are served by the outside tool instead of the application's own models.
//
// A harness only answers model calls. It has no model computation of its own to name, so its analysis identity
// is always none, whatever its kind and whatever its calls did before. Each kind reaches its tool through its own
// call path, which the handle is given when it is made.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "harness/llm_processor.h"

namespace quillet::harness {

enum class HarnessKind { Codex, ClaudeCode, Pi };

// The system prompt of every role call (212 bytes).
inline constexpr std::string_view kRoleInstruction =
    "Return one JSON value following the requested role and response format. Express requested runtime actions "
    "only as JSON data. Do not invoke tools or perform actions yourself; the application runtime executes them.";

// The failure of a harness call.
class HarnessError {
 public:
  enum class Kind : std::uint8_t {
    ContextExceeded,           // "Model input exceeds its context window"
    OutputLimit,               // "model_output_limit"
    Failed,                    // the detail alone
    InvalidResponse,           // "Model returned an invalid response: " + detail
    UnsupportedConfiguration,  // "Model response configuration is unsupported: " + detail
  };

  static HarnessError context_exceeded() { return HarnessError(Kind::ContextExceeded, {}); }
  static HarnessError output_limit() { return HarnessError(Kind::OutputLimit, {}); }
  static HarnessError failed(std::string detail) { return HarnessError(Kind::Failed, std::move(detail)); }
  static HarnessError invalid_response(std::string detail) {
    return HarnessError(Kind::InvalidResponse, std::move(detail));
  }
  static HarnessError unsupported_configuration(std::string detail) {
    return HarnessError(Kind::UnsupportedConfiguration, std::move(detail));
  }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  // The display text of the failure (see Kind).
  std::string display() const;

 private:
  HarnessError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
};

// One model call through a harness's tool: the system prompt (`instruction`) and the user prompt, answered with a
// completion or a HarnessError. It blocks until the call ends and may run on several threads at once.
using HarnessCall =
    std::function<std::expected<LlmCompletion, HarnessError>(std::string_view instruction, std::string_view prompt)>;

class HarnessHandle final : public LlmProcessor {
 public:
  // A shared handle of `kind` whose model calls go through `call`.
  static std::shared_ptr<HarnessHandle> create(HarnessKind kind, HarnessCall call);

  HarnessKind kind() const { return kind_; }

  // None for every harness, at once: starts nothing, reads nothing, changes nothing.
  std::optional<std::string> analysis_identity() const override;
  // The reply text of complete_json for the same prompt, or its failure text unchanged.
  std::expected<std::string, std::string> complete_json_text(std::string_view prompt) const override;
  // One call with the role instruction and the prompt: its completion unchanged, or the display text of the
  // HarnessError.
  std::expected<LlmCompletion, std::string> complete_json(std::string_view prompt) const override;

 private:
  friend std::expected<LlmCompletion, HarnessError> run_pi_call(const HarnessHandle&, std::string_view,
                                                               std::string_view);
  HarnessHandle(HarnessKind kind, HarnessCall call) : kind_(kind), call_(std::move(call)) {}

  HarnessKind kind_;
  HarnessCall call_;
};

// One model call through the Pi harness of `handle` with the given system prompt and user prompt.
std::expected<LlmCompletion, HarnessError> run_pi_call(const HarnessHandle& handle, std::string_view instruction,
                                                       std::string_view prompt);

}  // namespace quillet::harness
