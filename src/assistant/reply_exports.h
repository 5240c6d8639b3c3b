// The export results of one assistant reply, reached by a caller who can see the chat: `assistant.exports`
// lists them, `assistant.export_get` reads a range of one, `assistant.export_release` releases one.
//
// The results belong to the reply's agent run, whose client id is "internal:" followed by the report id recorded
// in the chat turn, so no other client sees them through the export operations. The handler checks that the reply
// belongs to the chat and that the reply's report was made for that chat, then calls the matching export
// operation through the API entry as the reply's own client. It keeps no state.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "automation_access/request_context.h"
#include "core/error.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::assistant {

// The request context of the application calls made on behalf of an assistant reply: client id "internal:" +
// `report_id`, the automation endpoint identity recorded at start-up (none when there is none), not read-only,
// an automation caller (the reply is an agent run).
automation_access::ApiRequestContext internal_invocation_context(std::string_view report_id);

// Serves the three operations, in this order:
//   1. the operation id selects the request; another id fails with INVALID_ARGUMENT "Unknown assistant output
//      operation";
//   2. the arguments are decoded strictly (core::decode_arguments; its INVALID_ARGUMENT refusal);
//   3. the client gate (application_api::authorize_api_client) with the caller's client id; its refusal is
//      returned, and its share is kept until the handler returns, the delegated call included;
//   4. the chat is read (read_chat_file; its failures returned);
//   5. `message_id` is split at its first colon: none is INVALID_ARGUMENT "Invalid message identity", a rest
//      other than exactly "assistant" INVALID_ARGUMENT "Choose an assistant reply";
//   6. the first turn whose id equals the part before the colon, byte for byte; none is NOT_FOUND "Reply not
//      found";
//   7. through the database's storage gate: the turn's report (none: NOT_FOUND "Reply is unavailable"), whose
//      `context_json` (absent: an empty context; not JSON: the parser's message) must have the string member
//      `assistant_chat_id` equal to `chat_id`, else FORBIDDEN "The report does not belong to this chat"; the
//      gate's commit failure replaces any of these outcomes;
//   8. the delegated call through application_api::call_api_operation with internal_invocation_context(report
//      id): exports.list {cursor, limit} (null when not given), exports.get {export_id, expected_revision,
//      offset (0 when not given), length (null when not given)}, exports.release {export_id}. Its result and its
//      ApiError are returned unchanged.
// Every refusal named above is an ApiError, not retryable, details null (the decoder's has its own details);
// the other failures are plain and left to the dispatcher's conversion.
core::Result<nlohmann::json> handle_assistant_exports(db::AppDatabase& database,
                                                      const automation_access::ApiRequestContext& context,
                                                      std::string_view operation, nlohmann::json arguments);

// Installs handle_assistant_exports over the process-wide database as the dispatcher's handler of the three
// operations. Called once at start-up.
void install_assistant_exports_handler();

}  // namespace quillet::assistant
