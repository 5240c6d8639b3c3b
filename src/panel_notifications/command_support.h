// What the inbox's front-end commands share: the blocking run of a command body, the reading of a command's
// arguments, the logging of a failed command, the agent-report events and the path-segment check of cursors.
//
// A command entry takes the call's JSON arguments and answers with the compact JSON text of its result, or with
// one error string that rejects the call.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/command_args.h"
#include "core/error.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "panel_notifications/command_answer.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::panel_notifications {

// Runs `body` on a blocking thread of its own and waits for its end; the body's result is passed on unchanged.
// When no thread can be started the program stops with "OS can't spawn worker thread: <reason>".
core::Result<std::string> run_blocking_body(std::function<core::Result<std::string>()> body);

// Runs `body` through run_blocking_body and answers with its text, or with the failure's message (without causes).
// With `open_database`, the process's database is opened first (db::init); a failure to open it is logged and
// answered with its text and causes.
CommandAnswer answer_blocking(std::function<core::Result<std::string>()> body, bool open_database = true);

// Logs an ERROR event saying that a command failed and returns the error's text with its causes.
std::string log_command_error(const core::Error& error);

using core::read_command_arg;

// False for an empty text, ".", "..", and a text holding a character below U+0020, "/", "\" or one from U+007F to
// U+009F.
bool is_safe_path_segment(std::string_view text);

// Counts, in a storage pass of its own, the agent reports that are unviewed, completed or failed and not assistant
// chats, and sends "agent-report-notification-count" {"unreadCount": n} (skipped when the count fails), then
// "agent-reports-changed".
void emit_agent_reports_changed(db::AppDatabase& database);

}  // namespace quillet::panel_notifications
