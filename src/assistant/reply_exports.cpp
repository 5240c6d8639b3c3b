#include "assistant/reply_exports.h"

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "application_api/api_entry.h"
#include "application_api/dispatcher.h"
#include "application_api_types/assistant/assistant_exports.h"
#include "assistant/chat_file.h"
#include "automation_ipc/endpoint.h"
#include "core/api_args.h"
#include "core/api_error.h"
#include "core/json/codec_io.h"
#include "core/json/members.h"
#include "core/json/parse.h"
#include "core/text.h"
#include "db/db.h"
#include "panel_notifications/feed.h"

namespace quillet::assistant {

namespace {

using Json = nlohmann::json;
using core::ErrorCode;
namespace types = application_api_types;

// The reply a call names and the export operation it is handed on to.
struct ReplyExportCall {
  std::string chat_id;
  std::string message_id;
  std::string_view operation;  // the delegated export operation
  Json arguments;              // its arguments
};

template <class Request>
core::Result<Request> decode_request(Json arguments) {
  auto decoded = core::decode_arguments<Request>(std::move(arguments));
  if (!decoded) return core::fail(core::into_error(std::move(decoded).error()));
  return std::move(*decoded);
}

core::Result<ReplyExportCall> decode_reply_export_call(std::string_view operation, Json arguments) {
  namespace cj = core::json;
  if (operation == "assistant.exports") {
    auto request = QUILLET_TRY(decode_request<types::AssistantExportsRequest>(std::move(arguments)));
    return ReplyExportCall{std::move(request.chat_id), std::move(request.message_id), "exports.list",
                           Json{{"cursor", cj::to_value(request.cursor)}, {"limit", cj::to_value(request.limit)}}};
  }
  if (operation == "assistant.export_get") {
    auto request = QUILLET_TRY(decode_request<types::AssistantExportReadRequest>(std::move(arguments)));
    return ReplyExportCall{std::move(request.chat_id), std::move(request.message_id), "exports.get",
                           Json{{"export_id", std::move(request.export_id)},
                                {"expected_revision", std::move(request.expected_revision)},
                                {"offset", cj::to_value(request.offset)},
                                {"length", cj::to_value(request.length)}}};
  }
  if (operation == "assistant.export_release") {
    auto request = QUILLET_TRY(decode_request<types::AssistantExportReleaseRequest>(std::move(arguments)));
    return ReplyExportCall{std::move(request.chat_id), std::move(request.message_id), "exports.release",
                           Json{{"export_id", std::move(request.export_id)}}};
  }
  return core::api_failure(ErrorCode::InvalidArgument, "Unknown assistant output operation");
}

// The turn that `message_id` names in the chat: its turn id, a colon and the role "assistant".
core::Result<const ChatTurn*> find_reply_turn(const Chat& chat, std::string_view message_id) {
  const std::size_t colon = message_id.find(':');
  if (colon == std::string_view::npos) return core::api_failure(ErrorCode::InvalidArgument, "Invalid message identity");
  if (message_id.substr(colon + 1) != "assistant") {
    return core::api_failure(ErrorCode::InvalidArgument, "Choose an assistant reply");
  }
  const std::string_view turn_id = message_id.substr(0, colon);
  for (const ChatTurn& turn : chat.turns) {
    if (turn.id == turn_id) return &turn;
  }
  return core::api_failure(ErrorCode::NotFound, "Reply not found");
}

// Whether the report behind the turn exists and was made for the chat.
core::Result<void> check_reply_report(core::Connection& c, std::string_view report_id, std::string_view chat_id) {
  const auto report = QUILLET_TRY(panel_notifications::load_agent_report(c, report_id));
  if (!report) return core::api_failure(ErrorCode::NotFound, "Reply is unavailable");
  Json context = Json::object();
  if (report->context_json) {
    auto parsed = core::json::parse(*report->context_json);
    if (!parsed) return core::fail(parsed.error().text());
    context = std::move(*parsed);
  }
  const std::string* owner = core::json::find_string_member(context, "assistant_chat_id");
  if (owner == nullptr || *owner != chat_id) {
    return core::api_failure(ErrorCode::Forbidden, "The report does not belong to this chat");
  }
  return {};
}

}  // namespace

automation_access::ApiRequestContext internal_invocation_context(std::string_view report_id) {
  automation_access::ApiRequestContext context;
  context.client_id = core::concat({"internal:", report_id});
  context.endpoint_identity = automation_ipc::current_automation_endpoint_identity();
  context.automation_caller = true;
  return context;
}

core::Result<Json> handle_assistant_exports(db::AppDatabase& database,
                                            const automation_access::ApiRequestContext& context,
                                            std::string_view operation, Json arguments) {
  ReplyExportCall call = QUILLET_TRY(decode_reply_export_call(operation, std::move(arguments)));
  const application_api::ClientGateHold hold = QUILLET_TRY(application_api::authorize_api_client(context.client_id));
  const Chat chat = QUILLET_TRY(read_chat_file(call.chat_id));
  const ChatTurn* turn = QUILLET_TRY(find_reply_turn(chat, call.message_id));
  QUILLET_TRY(database.with_storage(
      [&](core::Connection& c) { return check_reply_report(c, turn->report_id, call.chat_id); }));
  return application_api::call_api_operation(internal_invocation_context(turn->report_id), call.operation,
                                             std::move(call.arguments));
}

void install_assistant_exports_handler() {
  application_api::set_api_handler(
      application_api::ApiRoute::AssistantExports,
      [](const automation_access::ApiRequestContext& context, std::string_view operation, Json arguments) {
        return handle_assistant_exports(db::app_database(), context, operation, std::move(arguments));
      });
}

}  // namespace quillet::assistant
