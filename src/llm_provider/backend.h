// The handles of the LLM helper program that the model slots hold: an LLM backend (the helper that answers
// correction, translation and agent requests, or a cloud or outside-tool route) and the embedding helper.
// These are interfaces; tests implement them with fakes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::llm_provider {

// One LLM backend held in an LLM model slot.
class LlmBackend {
 public:
  virtual ~LlmBackend() = default;

  // True for the local LLM helper process; a cloud or outside-tool backend answers false and is never sent
  // helper requests.
  virtual bool is_local_helper() const = 0;
  // The mode for which the provider started the backend (0: the plain mode). The provider restarts a backend
  // whose mark differs from the mode of a call.
  virtual std::uint8_t route_mark() const = 0;
  // True once the model route of the backend was changed or interrupted; such a backend is stopped instead of
  // being put back into its slot.
  virtual bool route_interrupted() const = 0;
  // Writes one request line (without its line feed) and returns the reply text.
  virtual core::Result<std::string> exchange(std::string_view request_line) = 0;
  // Stops the backend's helper processes. Safe to call more than once.
  virtual void stop() = 0;
};

// The embedding-only instance of the LLM helper that an embedding slot holds.
class EmbeddingHelper {
 public:
  virtual ~EmbeddingHelper() = default;

  virtual bool is_running() const = 0;
  // True once the model route of the helper was changed or interrupted; such a helper is stopped after its call
  // instead of being kept running in its slot.
  virtual bool route_interrupted() const = 0;
  // Starts the helper process; fails with the helper's start error.
  virtual core::Result<void> start() = 0;
  virtual core::Result<std::vector<float>> embed(std::string_view text) = 0;
  // Stops the helper process. Safe to call when it is not running.
  virtual void stop() = 0;
};

}  // namespace quillet::llm_provider
