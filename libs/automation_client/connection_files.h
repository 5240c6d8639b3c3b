// Where a client finds the running application and how it proves who it is: the endpoint file
// "automation-endpoint.json" in the data directory, the default connection "automation-connection.json" beside it
// and the credential files "automation-clients/<client_id>.json". Also the hardened file and socket helpers
// that the application shares with its clients.
//
// Connection files are read strictly and privately: opened without following a link at the final name and
// without blocking (a FIFO or device fails the type check instead of hanging), then checked on the open
// descriptor: a regular file of at most 1 MiB, owned by the effective user, without group or other permission.
// Refusals are ApiErrors with empty details; the other helpers return I/O errors (protocol.h) or the system's
// error. Every descriptor is close-on-exec. Nothing here keeps state or takes a lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "automation_client/protocol.h"
#include "core/error.h"
#include "core/files.h"
#include "core/json/codec.h"

namespace quillet::automation_client {

inline constexpr std::string_view kEndpointFileName = "automation-endpoint.json";
inline constexpr std::string_view kConnectionFileName = "automation-connection.json";
inline constexpr std::string_view kClientsDirName = "automation-clients";
// The largest connection, endpoint or credential file.
inline constexpr std::uint64_t kMaxConnectionFileBytes = std::uint64_t{1} << 20;

// Where the running application listens: protocol version, instance id of this run, profile id of the data
// directory, and the absolute path of the socket.
struct Endpoint {
  std::uint32_t api_version = 0;
  std::string instance_id;
  std::string profile_id;
  std::string address;

  bool operator==(const Endpoint&) const = default;
};
const core::json::RecordSpec& describe(const Endpoint*);

// The default connection: the client whose credential file lies in "automation-clients" beside it.
struct LocalConnection {
  std::string client_id;

  bool operator==(const LocalConnection&) const = default;
};
const core::json::RecordSpec& describe(const LocalConnection*);

// Endpoint and credential in one document, the value of the environment variable QLT_MCP_CONNECTION.
struct PrivateConnection {
  Endpoint endpoint;
  Credential credential;

  bool operator==(const PrivateConnection&) const = default;
};
const core::json::RecordSpec& describe(const PrivateConnection*);

// Reads a connection file as T (Endpoint, LocalConnection or Credential). Refusals, in order:
//  - the open fails: "Endpoint or credential file is unavailable": APP_NOT_RUNNING, retryable, when the file
//    is missing; FORBIDDEN on permission denied; IO_ERROR otherwise (a link at the final name included);
//  - the status query fails: APP_NOT_RUNNING, retryable, the same text;
//  - not a regular file, or above 1 MiB: FORBIDDEN "Invalid private connection file";
//  - a group or other permission bit, or another owner than the effective user: FORBIDDEN "Connection files
//    must be accessible only to the current user";
//  - a read error: IO_ERROR "Cannot read connection file"; more than 1 MiB read (the file grew): LIMIT_EXCEEDED
//    "Connection file exceeds limit";
//  - not the record under the strict rules: INVALID_ARGUMENT "Invalid connection file".
template <class T>
core::Result<T> read_connection_file(const std::filesystem::path& path);

// 1 to 128 characters, each an ASCII letter, digit, "-" or "_".
bool is_valid_client_id(std::string_view client_id);

// "<parent of path, or . without one>/automation-clients/<client_id>.json"; INVALID_ARGUMENT "Invalid local
// connection identity" for a client id outside the rule.
core::Result<std::filesystem::path> credential_file_path(const std::filesystem::path& path, std::string_view client_id);

// The credential file of the default connection "automation-connection.json" beside the endpoint file at
// `endpoint_path` (which is not read). A missing connection file is FORBIDDEN "Connect an agent in Settings >
// MCP & CLI, or provide an existing --credential file"; other refusals are read_connection_file's and
// credential_file_path's.
core::Result<std::filesystem::path> load_automation_connection(const std::filesystem::path& endpoint_path);

// The rule of socket paths: 1 to 107 bytes (what a socket address holds with its terminating zero), no zero
// byte; otherwise invalid input "Invalid Darwin Unix socket path".
core::Result<void> check_socket_path(std::string_view path);

// A listening Unix stream socket bound at `path` (close-on-exec, backlog 128); the path follows
// check_socket_path.
core::Result<core::UniqueFd> bind_unix_listener(std::string_view path);

// Re-opens a file the program wrote privately: read-only, non-blocking, no link at the final name; invalid data
// "Private input is not a regular file", permission denied "Private input permissions changed" (group or other
// bits, another owner). Open and status failures are the system's.
core::Result<core::UniqueFd> open_private_input(const std::filesystem::path& path);

// Opens a file the user chose, following links: read-only and non-blocking, only when the path and then the open
// descriptor are regular files; otherwise invalid input "Select a regular file".
core::Result<core::UniqueFd> open_regular_file(const std::filesystem::path& path);

// Renames `from` to `to` only when `to` does not exist (the system's EEXIST otherwise, both files unchanged).
// Where the file system cannot rename exclusively, a hard link is made at `to` instead and `from` remains.
core::Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// The default data directory (the user's data folder joined with "quillet"), none without a home folder.
std::optional<std::filesystem::path> default_data_dir();

}  // namespace quillet::automation_client
