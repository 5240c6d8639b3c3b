#include "memos/session_memo.h"

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/sqlite.h"

namespace quillet::memos {

namespace {

std::optional<std::string_view> status_text(CompletionStatus status) {
  switch (status) {
    case CompletionStatus::Success: return "success";
    case CompletionStatus::Warning: return "warning";
    case CompletionStatus::Error: return "error";
    case CompletionStatus::None: break;
  }
  return std::nullopt;
}

}  // namespace

core::Result<void> insert_session_memo(core::Connection& c, const SessionMemoRow& row, std::string_view content) {
  auto st = QUILLET_TRY(c.prepare(
      "INSERT INTO memos (id, content, title, created_at, is_fast_record, source_text, processed_text, "
      "pipeline_session_id, audio_file_path, audio_duration_seconds, is_deferred, is_viewed, error_message, "
      "config_json, memo_completed_at, transcription_duration_ms, llm_duration_ms, processing_started_at, "
      "completion_status, source_type) "
      "VALUES (?1, ?2, '', ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)"));
  QUILLET_TRY(st.bind_all(row.session_id, content, row.created_at, row.is_fast_record, row.source_text,
                          row.processed_text, row.session_id, row.audio_file_path, row.audio_duration_seconds,
                          row.is_deferred, row.is_viewed, row.error_message, row.config_json, row.memo_completed_at,
                          row.transcription_duration_ms, row.llm_duration_ms, row.processing_started_at,
                          status_text(row.completion_status), row.source_type));
  QUILLET_TRY(st.step());
  return {};
}

nlohmann::json processing_config_to_json(const settings::ProcessingConfig& config) {
  return core::json::to_value(config);
}

std::string pipeline_record_file_name(std::string_view family, std::string_view key) {
  return "pipeline-" + std::string(family) + "/" + core::sha256_hex(key) + ".json";
}

}  // namespace quillet::memos
