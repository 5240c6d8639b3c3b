// The automation socket's wire records: what a client sends (an ordinary request, or the header of a streamed
// one), what the server answers (ready, success, failure, the header of a streamed reply), the digest record of
// a streamed transfer, and the I/O error kinds that the framing and the transfers report.
//
// One connection carries one exchange. Requests and replies are JSON texts; a text too long for one packet
// travels as a streamed transfer: a header packet announcing its length and SHA-256, then the text in packets.
// The records sent by a client are read strictly (every member required, unknown and repeated members refused,
// only white space after the value); each may also come as a JSON array of its member values in declared order.
// Replies are written compactly with their keys in the order declared here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::automation_client {

// The protocol version this library and the server speak.
inline constexpr std::uint32_t kApiVersion = 2;
// The largest packet payload; larger texts are streamed.
inline constexpr std::size_t kMaxPacketBytes = std::size_t{1} << 20;
// The one operation that a client may call with an empty instance id.
inline constexpr std::string_view kIdentityOperation = "app.identity";

// What went wrong in an I/O step of the protocol: the payload of the errors made by io_error. System failures
// carry core::OsError instead.
enum class IoErrorKind : std::uint8_t {
  InvalidData,
  InvalidInput,
  UnexpectedEof,
  TimedOut,
  WriteZero,
  PermissionDenied,
  Other,
};
struct IoFailure {
  IoErrorKind kind = IoErrorKind::Other;
};
core::Error io_error(IoErrorKind kind, std::string message);
// The kind of an error made by io_error; none for anything else (a system error, an ApiError).
std::optional<IoErrorKind> io_error_kind(const core::Error& error);

// Who is calling, exactly as the client's credential file holds it.
struct Credential {
  std::string client_id;
  std::string token;

  bool operator==(const Credential&) const = default;
};
const core::json::RecordSpec& describe(const Credential*);

// An ordinary request. The instance id is the one the endpoint file names; it may be empty only for
// kIdentityOperation. The arguments are passed on to the operation unchanged.
struct IpcRequest {
  std::uint32_t api_version = kApiVersion;
  std::string instance_id;
  Credential credential;
  std::string operation;
  nlohmann::json arguments;
};
const core::json::RecordSpec& describe(const IpcRequest*);

// A request without its arguments: the header of a streamed request.
struct RequestIdentity {
  std::uint32_t api_version = kApiVersion;
  std::string instance_id;
  Credential credential;
  std::string operation;

  bool operator==(const RequestIdentity&) const = default;
};
const core::json::RecordSpec& describe(const RequestIdentity*);

// The length and SHA-256 (64 hexadecimal digits) of the text that a streamed transfer carries.
struct Transfer {
  std::uint64_t byte_count = 0;
  std::string sha256;

  bool operator==(const Transfer&) const = default;
};
const core::json::RecordSpec& describe(const Transfer*);

// The header packet of a streamed request; the complete IpcRequest text follows once the server is ready.
struct StreamedRequest {
  RequestIdentity streamed_request;
  Transfer transfer;
};
const core::json::RecordSpec& describe(const StreamedRequest*);

// The header packet of a streamed reply; the reply envelope text follows in packets.
struct StreamedResponse {
  Transfer streamed_response;
};
const core::json::RecordSpec& describe(const StreamedResponse*);

// The identity part of a request.
RequestIdentity identity_of(const IpcRequest& request);

// Transfer of `bytes`: its length and its SHA-256 as 64 lower-case hexadecimal digits.
Transfer transfer_for_bytes(std::string_view bytes);
// Accepts a digest of exactly 64 characters, each a digit or a letter a to f in either case; otherwise the
// I/O error (invalid data) "Invalid IPC transfer digest". Checks the form only.
core::Result<void> check_transfer_digest(const Transfer& transfer);

// The replies of the server as compact text: {"status":"ready"}; {"status":"ok","result":...};
// {"status":"error","error":{"code","message","retryable","details"}}; {"streamed_response":{...}}.
std::string ready_reply_text();
// Fails only when the result cannot be written as JSON text.
core::Result<std::string> success_reply_text(nlohmann::json result);
std::string failure_reply_text(const core::ApiError& error);
std::string streamed_response_text(const Transfer& transfer);

// A reply as a client reads it from one packet or a joined streamed text.
struct Reply {
  enum class Kind : std::uint8_t { Ready, Success, Failure, Streamed };
  Kind kind = Kind::Failure;
  nlohmann::json result;  // Success
  core::ApiError error;   // Failure
  Transfer transfer;      // Streamed
};
// Reads one reply text; anything that is none of the four forms is the I/O error (invalid data)
// "Invalid IPC reply".
core::Result<Reply> read_reply_text(std::string_view text);

}  // namespace quillet::automation_client
