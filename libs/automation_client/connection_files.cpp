#include "automation_client/connection_files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/json/codec_io.h"
#include "core/paths.h"
#include "core/text.h"

namespace quillet::automation_client {

namespace fs = std::filesystem;
namespace json = core::json;
using core::ErrorCode;

const json::RecordSpec& describe(const Endpoint*) {
  static const auto spec = json::record<Endpoint>("Endpoint", json::closed)
                               .field<&Endpoint::api_version>("api_version")
                               .field<&Endpoint::instance_id>("instance_id")
                               .field<&Endpoint::profile_id>("profile_id")
                               .field<&Endpoint::address>("address")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LocalConnection*) {
  static const auto spec = json::record<LocalConnection>("LocalConnection", json::closed)
                               .field<&LocalConnection::client_id>("client_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PrivateConnection*) {
  static const auto spec = json::record<PrivateConnection>("PrivateConnection", json::closed)
                               .field<&PrivateConnection::endpoint>("endpoint")
                               .field<&PrivateConnection::credential>("credential")
                               .build();
  return spec;
}

namespace {

constexpr std::string_view kUnavailable = "Endpoint or credential file is unavailable";

// The folder of a connection file: its parent, or the current folder for a bare name.
fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The bytes of a private connection file, checked on its open descriptor.
core::Result<std::string> read_private_connection_bytes(const fs::path& path) {
  core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT) return core::api_failure(ErrorCode::AppNotRunning, std::string(kUnavailable), true);
    if (errno == EACCES || errno == EPERM) return core::api_failure(ErrorCode::Forbidden, std::string(kUnavailable));
    return core::api_failure(ErrorCode::IoError, std::string(kUnavailable));
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return core::api_failure(ErrorCode::AppNotRunning, std::string(kUnavailable), true);
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kMaxConnectionFileBytes) {
    return core::api_failure(ErrorCode::Forbidden, "Invalid private connection file");
  }
  if ((st.st_mode & 077) != 0 || st.st_uid != ::geteuid()) {
    return core::api_failure(ErrorCode::Forbidden, "Connection files must be accessible only to the current user");
  }
  std::string bytes;
  const auto read = core::read_to_end(fd.get(), [&bytes](std::string_view piece) -> core::Result<void> {
    bytes.append(piece.substr(0, kMaxConnectionFileBytes + 1 - bytes.size()));
    if (bytes.size() > kMaxConnectionFileBytes) return core::fail("grew");
    return {};
  });
  if (bytes.size() > kMaxConnectionFileBytes) {
    return core::api_failure(ErrorCode::LimitExceeded, "Connection file exceeds limit");
  }
  if (!read) return core::api_failure(ErrorCode::IoError, "Cannot read connection file");
  return bytes;
}

}  // namespace

template <class T>
core::Result<T> read_connection_file(const fs::path& path) {
  const std::string bytes = QUILLET_TRY(read_private_connection_bytes(path));
  auto record = json::decode_text<T>(bytes);
  if (!record) return core::api_failure(ErrorCode::InvalidArgument, "Invalid connection file");
  return std::move(*record);
}

template core::Result<Endpoint> read_connection_file<Endpoint>(const fs::path&);
template core::Result<LocalConnection> read_connection_file<LocalConnection>(const fs::path&);
template core::Result<Credential> read_connection_file<Credential>(const fs::path&);
template core::Result<PrivateConnection> read_connection_file<PrivateConnection>(const fs::path&);

bool is_valid_client_id(std::string_view client_id) {
  if (client_id.empty() || client_id.size() > 128) return false;
  for (char c : client_id) {
    if (!core::is_ascii_alnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

core::Result<fs::path> credential_file_path(const fs::path& path, std::string_view client_id) {
  if (!is_valid_client_id(client_id)) {
    return core::api_failure(ErrorCode::InvalidArgument, "Invalid local connection identity");
  }
  return folder_of(path) / kClientsDirName / core::concat({client_id, ".json"});
}

core::Result<fs::path> load_automation_connection(const fs::path& endpoint_path) {
  auto connection = read_connection_file<LocalConnection>(folder_of(endpoint_path) / kConnectionFileName);
  if (!connection) {
    const core::ApiError* error = core::find_api_error(connection.error());
    if (error != nullptr && error->code == ErrorCode::AppNotRunning) {
      return core::api_failure(ErrorCode::Forbidden,
                               "Connect an agent in Settings > MCP & CLI, or provide an existing --credential file");
    }
    return core::fail(std::move(connection).error());
  }
  return credential_file_path(endpoint_path, connection->client_id);
}

core::Result<void> check_socket_path(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos || path.size() >= sizeof(sockaddr_un::sun_path)) {
    return core::fail(io_error(IoErrorKind::InvalidInput, "Invalid Darwin Unix socket path"));
  }
  return {};
}

core::Result<core::UniqueFd> bind_unix_listener(std::string_view path) {
  QUILLET_TRY(check_socket_path(path));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  core::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return core::fail(core::Error::os(errno));
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return core::fail(core::Error::os(errno));
  }
  if (::listen(fd.get(), 128) != 0) return core::fail(core::Error::os(errno));
  return fd;
}

core::Result<core::UniqueFd> open_private_input(const fs::path& path) {
  core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return core::fail(core::Error::os(errno));
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISREG(st.st_mode)) return core::fail(io_error(IoErrorKind::InvalidData, "Private input is not a regular file"));
  if ((st.st_mode & 077) != 0 || st.st_uid != ::geteuid()) {
    return core::fail(io_error(IoErrorKind::PermissionDenied, "Private input permissions changed"));
  }
  return fd;
}

core::Result<core::UniqueFd> open_regular_file(const fs::path& path) {
  const auto not_regular = [] { return core::fail(io_error(IoErrorKind::InvalidInput, "Select a regular file")); };
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISREG(st.st_mode)) return not_regular();
  core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return core::fail(core::Error::os(errno));
  if (::fstat(fd.get(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISREG(st.st_mode)) return not_regular();
  return fd;
}

core::Result<void> rename_no_replace(const fs::path& from, const fs::path& to) {
  if (from.native().find('\0') != std::string::npos || to.native().find('\0') != std::string::npos) {
    return core::fail(core::Error::os(EINVAL));
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return core::fail(core::Error::os(errno));
  if (::link(from.c_str(), to.c_str()) != 0) return core::fail(core::Error::os(errno));
  return {};
}

std::optional<fs::path> default_data_dir() { return core::DataFolder::from_environment().default_dir; }

}  // namespace quillet::automation_client
