// The memo write that lands a finished processing result in its memo and marks the memo complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::panel_notifications {

// Outcome of a processing run, stored as text in memos.completion_status.
enum class CompletionStatus { success, warning, error };
std::string_view completion_status_name(CompletionStatus status);

struct ProcessingTextResult {
  std::string source_text;
  std::string processed_text;  // may be empty
  std::optional<std::int64_t> transcription_duration_ms;
  std::optional<std::int64_t> llm_duration_ms;
  std::optional<std::string> producer_config;  // a JSON object text merged into the memo's config_json
  std::optional<std::string> error_message;
  CompletionStatus completion_status = CompletionStatus::success;
};

struct MemoCompletion {
  std::string memo_id;
  std::string completed_at;  // UTC, whole seconds, "Z"; returned even when the memo stays unfinished
  std::optional<std::string> source_type;
  bool is_fast_record = false;
};

// Writes the result into the memo whose id, or else whose pipeline session id, is `key`, in one UPDATE on the
// caller's connection. A quick recording keeps both layers; any other memo keeps its text as a single source
// layer, and the processed text replaces it only when it is not blank, so a blank processed text never erases
// the source text. A quick recording whose completion time is null stays unfinished; every other memo gets
// `completed_at`. Fails with "Query returned no rows" when no memo matches, with the parser's message when the
// producer configuration is not JSON and with "The producer configuration must be an object" when it is other
// JSON; nothing is written then.
core::Result<MemoCompletion> write_processing_result_to_memo(core::Connection& c, std::string_view key,
                                                             const ProcessingTextResult& result,
                                                             std::string_view completed_at);
// The same at the current time.
core::Result<MemoCompletion> write_processing_result_to_memo(core::Connection& c, std::string_view key,
                                                             const ProcessingTextResult& result);

// The stored configuration (an object, else an empty one) with every member of `producer` set over it, except
// that a non-empty string "sourceType" already stored is kept; compact JSON with the keys in ascending order.
std::string merge_producer_config(std::string_view stored, const nlohmann::json& producer);

}  // namespace quillet::panel_notifications
