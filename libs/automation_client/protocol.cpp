#include "automation_client/protocol.h"

#include <exception>
#include <optional>
#include <utility>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::automation_client {

namespace json = core::json;
using Json = nlohmann::json;

core::Error io_error(IoErrorKind kind, std::string message) { return core::Error(std::move(message), IoFailure{kind}); }

std::optional<IoErrorKind> io_error_kind(const core::Error& error) {
  if (const IoFailure* failure = error.find<IoFailure>()) return failure->kind;
  return std::nullopt;
}

const json::RecordSpec& describe(const Credential*) {
  static const auto spec = json::record<Credential>("Credential", json::closed)
                               .field<&Credential::client_id>("client_id")
                               .field<&Credential::token>("token")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const IpcRequest*) {
  static const auto spec = json::record<IpcRequest>("IpcRequest", json::closed)
                               .field<&IpcRequest::api_version>("api_version")
                               .field<&IpcRequest::instance_id>("instance_id")
                               .field<&IpcRequest::credential>("credential")
                               .field<&IpcRequest::operation>("operation")
                               .field<&IpcRequest::arguments>("arguments")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RequestIdentity*) {
  static const auto spec = json::record<RequestIdentity>("Identity", json::closed)
                               .field<&RequestIdentity::api_version>("api_version")
                               .field<&RequestIdentity::instance_id>("instance_id")
                               .field<&RequestIdentity::credential>("credential")
                               .field<&RequestIdentity::operation>("operation")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const Transfer*) {
  static const auto spec = json::record<Transfer>("Transfer", json::closed)
                               .field<&Transfer::byte_count>("byte_count")
                               .field<&Transfer::sha256>("sha256")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const StreamedRequest*) {
  static const auto spec = json::record<StreamedRequest>("StreamedRequest", json::closed)
                               .field<&StreamedRequest::streamed_request>("streamed_request")
                               .field<&StreamedRequest::transfer>("transfer")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const StreamedResponse*) {
  static const auto spec = json::record<StreamedResponse>("StreamedResponse", json::closed)
                               .field<&StreamedResponse::streamed_response>("streamed_response")
                               .build();
  return spec;
}

namespace {

// The reply forms as the server writes them.
struct ReadyReplyRecord {
  std::string status = "ready";
};
const json::RecordSpec& describe(const ReadyReplyRecord*) {
  static const auto spec = json::record<ReadyReplyRecord>("ReadyReply", json::closed)
                               .field<&ReadyReplyRecord::status>("status")
                               .build();
  return spec;
}

struct SuccessReplyRecord {
  std::string status = "ok";
  Json result;
};
const json::RecordSpec& describe(const SuccessReplyRecord*) {
  static const auto spec = json::record<SuccessReplyRecord>("SuccessReply", json::closed)
                               .field<&SuccessReplyRecord::status>("status")
                               .field<&SuccessReplyRecord::result>("result")
                               .build();
  return spec;
}

struct FailureReplyRecord {
  std::string status = "error";
  core::ApiError error;
};
const json::RecordSpec& describe(const FailureReplyRecord*) {
  static const auto spec = json::record<FailureReplyRecord>("FailureReply", json::closed)
                               .field<&FailureReplyRecord::status>("status")
                               .field<&FailureReplyRecord::error>("error")
                               .build();
  return spec;
}

// Any of the three envelope forms, as a client reads it.
struct ReplyEnvelopeRecord {
  std::string status;
  std::optional<Json> result;
  std::optional<core::ApiError> error;
};
const json::RecordSpec& describe(const ReplyEnvelopeRecord*) {
  static const auto spec = json::record<ReplyEnvelopeRecord>("IpcResponse", json::closed)
                               .field<&ReplyEnvelopeRecord::status>("status")
                               .field<&ReplyEnvelopeRecord::result>("result")
                               .field<&ReplyEnvelopeRecord::error>("error")
                               .build();
  return spec;
}

}  // namespace

RequestIdentity identity_of(const IpcRequest& request) {
  return RequestIdentity{request.api_version, request.instance_id, request.credential, request.operation};
}

Transfer transfer_for_bytes(std::string_view bytes) { return Transfer{bytes.size(), core::sha256_hex(bytes)}; }

core::Result<void> check_transfer_digest(const Transfer& transfer) {
  bool valid = transfer.sha256.size() == 64;
  for (char c : transfer.sha256) valid = valid && core::is_ascii_hex_digit(c);
  if (!valid) return core::fail(io_error(IoErrorKind::InvalidData, "Invalid IPC transfer digest"));
  return {};
}

std::string ready_reply_text() { return json::to_text(ReadyReplyRecord{}); }

core::Result<std::string> success_reply_text(Json result) {
  try {
    return json::to_text(SuccessReplyRecord{"ok", std::move(result)});
  } catch (const std::exception& e) {
    return core::fail(io_error(IoErrorKind::InvalidData, e.what()));
  }
}

std::string failure_reply_text(const core::ApiError& error) { return json::to_text(FailureReplyRecord{"error", error}); }

std::string streamed_response_text(const Transfer& transfer) { return json::to_text(StreamedResponse{transfer}); }

core::Result<Reply> read_reply_text(std::string_view text) {
  if (auto envelope = json::decode_text<ReplyEnvelopeRecord>(text)) {
    Reply reply;
    if (envelope->status == "ready" && !envelope->result && !envelope->error) {
      reply.kind = Reply::Kind::Ready;
      return reply;
    }
    if (envelope->status == "ok" && !envelope->error) {
      reply.kind = Reply::Kind::Success;
      if (envelope->result) reply.result = std::move(*envelope->result);
      return reply;
    }
    if (envelope->status == "error" && envelope->error && !envelope->result) {
      reply.kind = Reply::Kind::Failure;
      reply.error = std::move(*envelope->error);
      return reply;
    }
  } else if (auto streamed = json::decode_text<StreamedResponse>(text)) {
    Reply reply;
    reply.kind = Reply::Kind::Streamed;
    reply.transfer = std::move(streamed->streamed_response);
    return reply;
  }
  return core::fail(io_error(IoErrorKind::InvalidData, "Invalid IPC reply"));
}

}  // namespace quillet::automation_client
