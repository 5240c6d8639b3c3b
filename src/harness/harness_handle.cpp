#include "harness/harness_handle.h"

namespace quillet::harness {

std::string HarnessError::display() const {
  switch (kind_) {
    case Kind::ContextExceeded:
      return "Model input exceeds its context window";
    case Kind::OutputLimit:
      return "model_output_limit";
    case Kind::Failed:
      return detail_;
    case Kind::InvalidResponse:
      return "Model returned an invalid response: " + detail_;
    case Kind::UnsupportedConfiguration:
      return "Model response configuration is unsupported: " + detail_;
  }
  return detail_;
}

std::shared_ptr<HarnessHandle> HarnessHandle::create(HarnessKind kind, HarnessCall call) {
  return std::shared_ptr<HarnessHandle>(new HarnessHandle(kind, std::move(call)));
}

std::optional<std::string> HarnessHandle::analysis_identity() const { return std::nullopt; }

std::expected<std::string, std::string> HarnessHandle::complete_json_text(std::string_view prompt) const {
  auto completion = complete_json(prompt);
  if (!completion) return std::unexpected(std::move(completion.error()));
  return std::move(completion->text);
}

std::expected<LlmCompletion, std::string> HarnessHandle::complete_json(std::string_view prompt) const {
  // Each kind sends the role call through its own call path; Pi's is run_pi_call.
  auto completion =
      kind_ == HarnessKind::Pi ? run_pi_call(*this, kRoleInstruction, prompt) : call_(kRoleInstruction, prompt);
  if (!completion) return std::unexpected(completion.error().display());
  return std::move(*completion);
}

std::expected<LlmCompletion, HarnessError> run_pi_call(const HarnessHandle& handle, std::string_view instruction,
                                                       std::string_view prompt) {
  return handle.call_(instruction, prompt);
}

}  // namespace quillet::harness
