// Serving one connection of the automation socket, from the first byte to the close: one request (ordinary or
// streamed), its checks, the operation, one reply.
//
// The server does not know the application API: it is handed three functions (ApiFunctions) when it starts,
// so that it can run with the real entry or with fakes. Refusals of version, instance, credential and operation
// and every failure of the operation get a failure reply; protocol violations close the connection without a
// reply. Nothing of a connection is logged: neither tokens nor request bodies nor failures.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "automation_access/request_context.h"
#include "automation_client/framing.h"
#include "automation_client/protocol.h"
#include "core/api_error.h"
#include "core/error.h"
#include "core/files.h"

namespace quillet::automation_ipc {

// What the server asks of the application. Each function may run on several connection threads at once.
struct ApiFunctions {
  // The caller identity of a credential (client id, read-only right, automation caller), or the refusal as an
  // ApiError.
  std::function<core::Result<automation_access::ApiRequestContext>(const automation_client::Credential&)>
      check_credential;
  // Whether a caller with this read-only right may call the operation (the catalogue's admission), or the
  // refusal as an ApiError.
  std::function<core::Result<void>(bool read_only, std::string_view operation)> admit_operation;
  // The API entry: runs the operation; its failures carry an ApiError.
  std::function<core::Result<nlohmann::json>(const automation_access::ApiRequestContext&, std::string_view operation,
                                             nlohmann::json arguments)>
      call_operation;
};

// The largest streamed request the server gathers in memory.
inline constexpr std::uint64_t kMaxStreamedRequestBytes = std::uint64_t{64} << 20;

// What every connection of one listener shares.
struct ConnectionSettings {
  std::string instance_id;  // of this run
  std::string profile_id;   // of the data directory
  std::string data_dir;     // canonical, as UTF-8 text: the endpoint identity's
  std::chrono::milliseconds packet_timeout = automation_client::kPacketTimeout;
  std::uint64_t max_streamed_request_bytes = kMaxStreamedRequestBytes;
};

// The handler's own failure replies.
// CAPABILITY_UNAVAILABLE, retryable, "Runtime instance or API version changed; reconnect", details
// {"completion":"not_started","reconnect":true}.
core::ApiError instance_changed_error();
// FORBIDDEN "Client access changed before response delivery; completion is unknown", details
// {"completion":"unknown"}.
core::ApiError access_changed_error();
// IO_ERROR "Runtime worker failed", details null.
core::ApiError worker_failed_error();
// LIMIT_EXCEEDED, not retryable, "Streamed request exceeds <limit> bytes", details {"limit": <limit>}.
core::ApiError streamed_request_too_large_error(std::uint64_t limit);

// Serves the connection `stream` (a connected Unix stream socket) and closes it on every path. In order:
//  1. reads one packet (settings.packet_timeout); an IpcRequest, else a StreamedRequest whose digest passes the
//     form check; anything else closes ("Invalid IPC message", "Invalid IPC transfer digest");
//  2. version 2 and this run's instance id (empty only with "app.identity"), else instance_changed_error();
//  3. admission: check_credential, then admit_operation with its read-only right; the first refusal is replied;
//  4. a streamed request above settings.max_streamed_request_bytes gets streamed_request_too_large_error();
//     otherwise the ready reply, then the body: access confirmed before each packet ("IPC access was
//     revoked"), length and digest checked, one IpcRequest whose identity equals the header's ("IPC request
//     identity changed during transfer");
//  5. the operation: the credential checked again (its refusal is the outcome), the context given this run's
//     endpoint identity, call_operation; an exception or a failure without ApiError is worker_failed_error();
//  6. the credential checked once more: a refusal replaces the outcome with access_changed_error();
//  7. the reply, streamed above 1 MiB; before each packet of a success reply access is confirmed.
// Returns how the connection ended: success after a reply, else the error that closed it (for tests; the
// listener drops it).
core::Result<void> handle_ipc_connection(core::UniqueFd stream, const ConnectionSettings& settings,
                                         const ApiFunctions& functions);

}  // namespace quillet::automation_ipc
