// The failures of a model's response that an outside coding-agent harness reports: the model broke the
// single-role response contract, or the harness refused the input or the options. Each travels in the general
// error value as its payload (into_error) and is recovered by type; its text is exactly what display() gives,
// wherever it is shown, logged or put into a prompt.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/error.h"

namespace quillet::harness {

class ModelResponseFailure {
 public:
  enum class Kind : std::uint8_t {
    MultipleRoleValues,     // "The model emitted more than one JSON response"
    ModelToolInvocation,    // "The model attempted tool execution instead of returning its JSON result"
    MissingRoleSubmission,  // "The model completed without its required role response"
    InputContextExceeded,   // "The harness rejected the model input context"
    InvalidResponse,        // the message, unchanged: a response that breaks the contract, with the reason
    InvalidOptions,         // the message, unchanged: options that cannot be used, with the reason
  };

  static ModelResponseFailure multiple_role_values() { return ModelResponseFailure(Kind::MultipleRoleValues, {}); }
  static ModelResponseFailure model_tool_invocation() { return ModelResponseFailure(Kind::ModelToolInvocation, {}); }
  static ModelResponseFailure missing_role_submission() {
    return ModelResponseFailure(Kind::MissingRoleSubmission, {});
  }
  static ModelResponseFailure input_context_exceeded() {
    return ModelResponseFailure(Kind::InputContextExceeded, {});
  }
  static ModelResponseFailure invalid_response(std::string message) {
    return ModelResponseFailure(Kind::InvalidResponse, std::move(message));
  }
  static ModelResponseFailure invalid_options(std::string message) {
    return ModelResponseFailure(Kind::InvalidOptions, std::move(message));
  }

  Kind kind() const { return kind_; }
  // The text of the kind (see Kind), with nothing added.
  std::string display() const;

 private:
  ModelResponseFailure(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_;
  std::string message_;  // only for the two kinds that carry one
};

// The general error value carrying `failure`, whose message is its display text.
core::Error into_error(ModelResponseFailure failure);

}  // namespace quillet::harness
