// The cloud model configuration of one kind of model work: whether the cloud service of that kind is used,
// which provider and model it names, for which LLM purposes the cloud model serves, and which purposes an
// outside coding-agent harness serves instead.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/json/codec.h"

namespace quillet::cloud {

// The kinds of model work, in this order; stored under the texts "speech", "llm" and "embedding".
enum class CloudModelKind { Speech, Llm, Embedding };
const core::json::UnitEnumSpec& describe(const CloudModelKind*);

// The cloud services, written "openai", "deepseek" and "anthropic".
enum class CloudProvider { OpenAi, DeepSeek, Anthropic };
const core::json::UnitEnumSpec& describe(const CloudProvider*);

// The LLM purposes a model or a harness serves: work on transcripts, text processing and agent tasks.
struct LlmUsage {
  bool transcription = false;
  bool text = true;
  bool agents = true;

  bool operator==(const LlmUsage&) const = default;
};

// Where agent work runs: the application's own model routing, or one of the outside harnesses started from
// `executable`, with the model it is asked to use (none: the harness chooses).
struct ApplicationBackend {
  bool operator==(const ApplicationBackend&) const = default;
};
struct CodexBackend {
  std::string executable;
  std::optional<std::string> model;
  bool operator==(const CodexBackend&) const = default;
};
struct ClaudeCodeBackend {
  std::string executable;
  std::optional<std::string> model;
  bool operator==(const ClaudeCodeBackend&) const = default;
};
struct PiBackend {
  std::string executable;
  std::optional<std::string> model;
  bool operator==(const PiBackend&) const = default;
};
using AgentExecutionBackend = std::variant<ApplicationBackend, CodexBackend, ClaudeCodeBackend, PiBackend>;

// The purposes sent to a harness instead of the cloud model. A routing to the application backend sends
// nothing outside.
struct HarnessRouting {
  AgentExecutionBackend backend;
  LlmUsage usage;

  bool operator==(const HarnessRouting&) const = default;
};

struct CloudModelConfig {
  LlmUsage usage;
  std::optional<HarnessRouting> harness;
  bool enabled = false;
  CloudProvider provider = CloudProvider::OpenAi;
  std::string model;

  bool operator==(const CloudModelConfig&) const = default;
};

}  // namespace quillet::cloud
