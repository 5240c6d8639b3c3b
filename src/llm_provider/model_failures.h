// Typed failures of model calls, carried as payloads of core::Error and recognised by type anywhere in an
// error's chain of causes (core::Error::find), never by their text.
#pragma once

#include <cstdint>

namespace quillet::llm_provider {

// The text of an OutputLimitExceeded failure; the LLM helper writes the same text after "ERROR: ".
inline constexpr const char* kOutputLimitExceededText =
    "Local model reached its output allowance before completing the response";

// A generation used up its output allowance before the response was complete.
struct OutputLimitExceeded {};

// What went wrong in a model call that the application API reports to its callers in a form of its own.
enum class ModelFailureKind : std::uint8_t {
  ContextLimit,   // the request does not fit the model's context, even after partitioning
  OutputLimit,    // the model could not complete its response within the output allowance
  Unavailable,    // the model cannot be reached or is not set up
  InvalidResult,  // the model returned an action where a JSON result was expected
};

struct ModelFailure {
  ModelFailureKind kind = ModelFailureKind::Unavailable;
};

}  // namespace quillet::llm_provider
