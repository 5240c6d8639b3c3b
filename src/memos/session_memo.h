// The memo row of a recording or processing session, whose id is the session id, and two small forms the same
// paths use: the processing configuration as a JSON value and the file name of a pipeline record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "settings/processing_config.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

enum class CompletionStatus { None, Success, Warning, Error };

struct SessionMemoRow {
  std::string id;
  std::string session_id;  // written as both `id` and `pipeline_session_id`
  std::optional<std::string> audio_file_path;
  std::optional<double> audio_duration_seconds;
  std::string source_text;
  std::string processed_text;
  std::string created_at;
  std::optional<std::string> processing_started_at;
  std::optional<std::string> memo_completed_at;
  std::optional<std::int64_t> transcription_duration_ms;
  std::optional<std::int64_t> llm_duration_ms;
  bool is_deferred = false;
  bool is_viewed = false;
  std::optional<std::string> error_message;
  std::string config_json;
  CompletionStatus completion_status = CompletionStatus::None;
  std::string preview;                    // filled by the review readers, never written
  std::string last_text_layer = "source";  // read back by the review readers, never written
  bool is_fast_record = false;
  std::optional<std::string> source_type;
};

// Inserts the session's memo row with `content`; the title is empty. An id that exists already is the SQLite
// error.
core::Result<void> insert_session_memo(core::Connection& c, const SessionMemoRow& row, std::string_view content);

// The configuration as a JSON object: every member, null for an unset source language, custom prompt or
// optional switch, and no `directGeneration` member when it is unset.
nlohmann::json processing_config_to_json(const settings::ProcessingConfig& config);

// "pipeline-" + family + "/" + sha256_hex(key) + ".json", relative to the document-store root.
std::string pipeline_record_file_name(std::string_view family, std::string_view key);

}  // namespace quillet::memos
