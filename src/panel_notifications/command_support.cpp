#include "panel_notifications/command_support.h"

#include <cstdlib>
#include <optional>

#include "core/log.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/thread.h"
#include "db/db.h"
#include "panel_notifications/services.h"

namespace quillet::panel_notifications {

namespace {

constexpr const char* kUnreadReportsSql =
    "SELECT COUNT(*) FROM agent_reports WHERE is_viewed=0 AND status IN ('completed','failed') AND "
    "COALESCE(CASE WHEN json_valid(context_json) THEN json_type(context_json,'$.assistant_chat_id')='text' ELSE 0 "
    "END,0)=0";

}  // namespace

core::Result<std::string> run_blocking_body(std::function<core::Result<std::string>()> body) {
  std::optional<core::Result<std::string>> outcome;
  auto thread = core::spawn_named_thread("inbox-command", [&] { outcome.emplace(body()); });
  if (!thread) {
    QUILLET_LOG_ERROR("quillet::panel_notifications", "OS can't spawn worker thread: {}", thread.error().message());
    std::abort();
  }
  thread->join();
  return std::move(*outcome);
}

CommandAnswer answer_blocking(std::function<core::Result<std::string>()> body, bool open_database) {
  auto outcome = run_blocking_body([&]() -> core::Result<std::string> {
    if (open_database) {
      if (auto opened = db::init(); !opened) return core::fail(log_command_error(opened.error()));
    }
    auto answer = body();
    if (!answer) return core::fail(answer.error().message());
    return answer;
  });
  if (!outcome) return std::unexpected(outcome.error().message());
  return std::move(*outcome);
}

std::string log_command_error(const core::Error& error) {
  std::string text = error.full_text();
  QUILLET_LOG_ERROR("quillet::panel_notifications", "Command failed: {}", text);
  return text;
}

bool is_safe_path_segment(std::string_view text) {
  if (text.empty() || text == "." || text == "..") return false;
  for (std::size_t pos = 0; pos < text.size();) {
    auto c = core::decode_char(text, pos);
    char32_t value = c ? c->value : static_cast<unsigned char>(text[pos]);
    if (value < 0x20 || value == U'/' || value == U'\\' || (value >= 0x7F && value <= 0x9F)) return false;
    pos += c ? c->length : 1;
  }
  return true;
}

void emit_agent_reports_changed(db::AppDatabase& database) {
  auto count = database.with_storage([](core::Connection& c) -> core::Result<std::int64_t> {
    core::Statement statement = QUILLET_TRY(c.prepare(kUnreadReportsSql));
    return QUILLET_TRY(statement.query_one([](const core::Statement& s) { return s.column_int64(0); })).value_or(0);
  });
  if (count) {
    nlohmann::json payload = {{"unreadCount", *count}};
    emit_event("agent-report-notification-count", &payload);
  }
  emit_event("agent-reports-changed");
}

}  // namespace quillet::panel_notifications
