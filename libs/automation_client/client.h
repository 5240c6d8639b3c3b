// The blocking client of the automation socket: find the running application and its credential, connect, call
// one operation and read its reply.
//
// Before a request leaves the process the client makes sure it talks to the user's own application: the socket
// file must be a socket of the effective user in a folder of that user without group or other permissions, and
// the process at the other end must run under the same effective user id. A token is never sent elsewhere.
//
// Results: the operation's result value; an ApiError (core::find_api_error) when the application refused or the
// operation failed; otherwise the I/O error of the step that failed (protocol.h, framing.h) or the system's
// error. Calls keep no state and may run on any thread; each call uses its own connection.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "automation_client/connection_files.h"
#include "automation_client/framing.h"
#include "automation_client/protocol.h"
#include "core/error.h"
#include "core/files.h"

namespace quillet::automation_client {

struct CallOptions {
  // The time allowed for each packet, sent or received; the operation itself has no limit.
  std::chrono::milliseconds packet_timeout = kPacketTimeout;
  // Request texts longer than this travel streamed (at most kMaxPacketBytes).
  std::size_t stream_above = kMaxPacketBytes;
};

// Connects to the socket at `address` after the checks above. Refusals (permission denied): "Automation socket
// does not belong to the current user" (not a socket, or another owner), "Automation socket folder is not
// private", "Automation server runs as another user" (or its user cannot be read). The descriptor is
// close-on-exec.
core::Result<core::UniqueFd> connect_automation_socket(const std::filesystem::path& address);

// One exchange on a connected socket: sends `request` (streamed when its text is longer than
// options.stream_above) and reads the reply, joining and checking a streamed one.
core::Result<nlohmann::json> exchange_request(int fd, IpcRequest request, const CallOptions& options = {});

// Connects to the endpoint's socket and calls `operation` with `arguments` under `credential`.
core::Result<nlohmann::json> call_operation(const Endpoint& endpoint, const Credential& credential,
                                            std::string_view operation, nlohmann::json arguments,
                                            const CallOptions& options = {});

// Where locate_connection looks.
struct ConnectionSources {
  // The data directory; none: the application's own rule (QUILLET_DATA_DIR, else the user's data folder).
  std::optional<std::filesystem::path> data_dir;
  // A credential file the user chose; none: the QLT_MCP_CONNECTION text, else the default connection.
  std::optional<std::filesystem::path> credential_file;
};

// The endpoint of the data directory's endpoint file and the credential: the chosen credential file, else the
// credential of the QLT_MCP_CONNECTION document (INVALID_ARGUMENT "Invalid connection file" when it is not
// one), else the default connection's credential file. Refusals are those of read_connection_file and
// load_automation_connection.
core::Result<PrivateConnection> locate_connection(const ConnectionSources& sources = {});

}  // namespace quillet::automation_client
