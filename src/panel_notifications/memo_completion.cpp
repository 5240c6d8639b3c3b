#include "panel_notifications/memo_completion.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/time.h"
#include "panel_notifications/text_layers.h"

namespace quillet::panel_notifications {

namespace {

constexpr const char* kFindMemoSql = R"sql(SELECT id,EXISTS(SELECT 1 FROM memo_plans p WHERE p.owner_memo_id=memos.id AND p.selection_id IS NULL AND p.kind='agent'),
         COALESCE(last_text_layer,'source'),COALESCE(is_fast_record,0)<>0,source_type,COALESCE(config_json,'{}') FROM memos
         WHERE pipeline_session_id=?1 OR id=?1 ORDER BY (id=?1) DESC LIMIT 1)sql";

constexpr const char* kWriteSql = R"sql(UPDATE memos SET source_text=?1,processed_text=?2,content=?3,last_text_layer=?4,
        memo_completed_at=CASE WHEN COALESCE(is_fast_record,0)<>0 AND memo_completed_at IS NULL THEN NULL ELSE ?5 END,
        transcription_duration_ms=?6,llm_duration_ms=?7,completion_status=?8,error_message=?9,
        config_json=COALESCE(?10,config_json) WHERE id=?11)sql";

struct FoundMemo {
  std::string id;
  bool whole_memo_agent = false;
  std::string layer;
  bool fast = false;
  std::optional<std::string> source_type;
  std::string config;
};

struct Texts {
  std::string source, processed, content, layer;
};

Texts texts_for(const FoundMemo& memo, const std::string& a, const std::string& b) {
  Texts t;
  if (memo.whole_memo_agent) {
    t.content = core::is_blank(b) ? a : b;
    t.layer = memo.fast ? memo.layer : "source";
  } else {
    bool differs = processed_layer_differs("", a, b);
    // A stored "processed" layer of an ordinary memo takes the processed text only when there is one: its
    // single layer would otherwise lose the source text.
    bool shows_processed = differs || (memo.layer == "processed" && (memo.fast || !core::is_blank(b)));
    t.content = shows_processed ? b : a;
    t.layer = memo.fast ? (differs ? "processed" : memo.layer) : "source";
  }
  if (memo.fast) {
    t.source = a;
    t.processed = b;
  } else {
    t.source = t.content;
  }
  return t;
}

}  // namespace

std::string_view completion_status_name(CompletionStatus status) {
  switch (status) {
    case CompletionStatus::success: return "success";
    case CompletionStatus::warning: return "warning";
    case CompletionStatus::error: return "error";
  }
  return "success";
}

std::string merge_producer_config(std::string_view stored, const nlohmann::json& producer) {
  auto parsed = core::json::parse(stored);
  nlohmann::json merged = parsed && parsed->is_object() ? std::move(*parsed) : nlohmann::json::object();
  std::optional<nlohmann::json> kept;
  if (auto it = merged.find("sourceType"); it != merged.end()) kept = *it;
  for (const auto& [key, value] : producer.items()) merged[key] = value;
  if (kept && kept->is_string() && !kept->get_ref<const std::string&>().empty()) merged["sourceType"] = *kept;
  return core::json::write_compact(merged);
}

core::Result<MemoCompletion> write_processing_result_to_memo(core::Connection& c, std::string_view key,
                                                             const ProcessingTextResult& result,
                                                             std::string_view completed_at) {
  core::Statement find = QUILLET_TRY(c.prepare(kFindMemoSql));
  QUILLET_TRY(find.bind_all(key));
  if (QUILLET_TRY(find.step()) != core::Step::row) return core::fail("Query returned no rows");
  FoundMemo memo;
  memo.id = QUILLET_TRY(find.read<std::string>(0));
  memo.whole_memo_agent = QUILLET_TRY(find.read<std::int64_t>(1)) != 0;
  memo.layer = QUILLET_TRY(find.read<std::string>(2));
  memo.fast = QUILLET_TRY(find.read<std::int64_t>(3)) != 0;
  memo.source_type = QUILLET_TRY(find.read<std::optional<std::string>>(4));
  memo.config = QUILLET_TRY(find.read<std::string>(5));
  find.reset();

  std::optional<std::string> config;
  if (result.producer_config) {
    auto producer = core::json::parse(*result.producer_config);
    if (!producer) return core::fail(producer.error().text());
    if (!producer->is_object()) return core::fail("The producer configuration must be an object");
    config = merge_producer_config(memo.config, *producer);
  }

  Texts t = texts_for(memo, result.source_text, result.processed_text);
  core::Statement write = QUILLET_TRY(c.prepare(kWriteSql));
  QUILLET_TRY(write.bind_all(t.source, t.processed, t.content, t.layer, completed_at, result.transcription_duration_ms,
                             result.llm_duration_ms, completion_status_name(result.completion_status),
                             result.error_message, config, memo.id));
  QUILLET_TRY(write.step());
  return MemoCompletion{memo.id, std::string(completed_at), memo.source_type, memo.fast};
}

core::Result<MemoCompletion> write_processing_result_to_memo(core::Connection& c, std::string_view key,
                                                             const ProcessingTextResult& result) {
  return write_processing_result_to_memo(c, key, result, core::format_utc_seconds(core::utc_now()));
}

}  // namespace quillet::panel_notifications
