#include "harness/model_failures.h"

namespace quillet::harness {

std::string ModelResponseFailure::display() const {
  switch (kind_) {
    case Kind::MultipleRoleValues:
      return "The model emitted more than one JSON response";
    case Kind::ModelToolInvocation:
      return "The model attempted tool execution instead of returning its JSON result";
    case Kind::MissingRoleSubmission:
      return "The model completed without its required role response";
    case Kind::InputContextExceeded:
      return "The harness rejected the model input context";
    case Kind::InvalidResponse:
    case Kind::InvalidOptions:
      return message_;
  }
  return message_;
}

core::Error into_error(ModelResponseFailure failure) {
  std::string text = failure.display();
  return core::Error(std::move(text), std::move(failure));
}

}  // namespace quillet::harness
