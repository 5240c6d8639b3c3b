// The cloud model configuration of one kind of model work: whether the cloud service of that kind is used,
// which provider and model it names, for which LLM purposes the cloud model serves, and which purposes an
// outside coding-agent harness serves instead.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/error.h"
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

// JSON forms. LlmUsage: "transcription", "text", "agents" (absent: false, true, true). The backend: an object
// tagged by "kind" ("application", "codex", "claude_code", "pi"), the outside tools with "executable" and
// "model" (left out when none). HarnessRouting: "backend", "usage". CloudModelConfig: "usage", "harness" (left
// out when none), "enabled", "provider", "model". Unknown keys are skipped.
const core::json::RecordSpec& describe(const LlmUsage*);
const core::json::RecordSpec& describe(const ApplicationBackend*);
const core::json::RecordSpec& describe(const CodexBackend*);
const core::json::RecordSpec& describe(const ClaudeCodeBackend*);
const core::json::RecordSpec& describe(const PiBackend*);
const core::json::TaggedSpec& describe(const AgentExecutionBackend*);
const core::json::RecordSpec& describe(const HarnessRouting*);
const core::json::RecordSpec& describe(const CloudModelConfig*);

// The stored text of a configuration (compact, keys in the order above), and its strict reading from text
// (a repeated key or a wrong type fails with the JSON reader's message).
std::string write_cloud_model_config_json(const CloudModelConfig& config);
core::Result<CloudModelConfig> read_cloud_model_config_json(std::string_view text);

}  // namespace quillet::cloud
