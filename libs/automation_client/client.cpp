#include "automation_client/client.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/json/codec_io.h"
#include "core/paths.h"

namespace quillet::automation_client {

namespace fs = std::filesystem;
namespace json = core::json;
using Json = nlohmann::json;

namespace {

core::Error refused(std::string message) { return io_error(IoErrorKind::PermissionDenied, std::move(message)); }

core::Result<void> check_socket_file(const fs::path& address) {
  const uid_t euid = ::geteuid();
  struct stat st{};
  if (::lstat(address.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISSOCK(st.st_mode) || st.st_uid != euid) {
    return core::fail(refused("Automation socket does not belong to the current user"));
  }
  const fs::path folder = address.has_parent_path() ? address.parent_path() : fs::path(".");
  if (::lstat(folder.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != euid || (st.st_mode & 077) != 0) {
    return core::fail(refused("Automation socket folder is not private"));
  }
  return {};
}

// Reads one reply, joining a streamed one; a ready reply is taken only where `ready_allowed`.
core::Result<Reply> read_reply(int fd, bool ready_allowed, const CallOptions& options) {
  const std::string first = QUILLET_TRY(read_ipc_packet(fd, options.packet_timeout));
  Reply reply = QUILLET_TRY(read_reply_text(first));
  if (reply.kind == Reply::Kind::Streamed) {
    QUILLET_TRY(check_transfer_digest(reply.transfer));
    const std::string text = QUILLET_TRY(read_transfer(fd, reply.transfer, {}, options.packet_timeout));
    reply = QUILLET_TRY(read_reply_text(text));
    if (reply.kind == Reply::Kind::Streamed || reply.kind == Reply::Kind::Ready) {
      return core::fail(io_error(IoErrorKind::InvalidData, "Invalid IPC reply"));
    }
  }
  if (reply.kind == Reply::Kind::Ready && !ready_allowed) {
    return core::fail(io_error(IoErrorKind::InvalidData, "Invalid IPC reply"));
  }
  return reply;
}

core::Result<Json> outcome_of(Reply reply) {
  if (reply.kind == Reply::Kind::Failure) return core::fail(core::into_error(std::move(reply.error)));
  return std::move(reply.result);
}

}  // namespace

core::Result<core::UniqueFd> connect_automation_socket(const fs::path& address) {
  const std::string& name = address.native();
  QUILLET_TRY(check_socket_path(name));
  QUILLET_TRY(check_socket_file(address));
  sockaddr_un socket_address{};
  socket_address.sun_family = AF_UNIX;
  std::memcpy(socket_address.sun_path, name.data(), name.size());
  core::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return core::fail(core::Error::os(errno));
  while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&socket_address), sizeof(socket_address)) != 0) {
    if (errno != EINTR) return core::fail(core::Error::os(errno));
  }
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
    return core::fail(refused("Automation server runs as another user"));
  }
  return fd;
}

core::Result<Json> exchange_request(int fd, IpcRequest request, const CallOptions& options) {
  std::string text = json::to_text(request);
  if (text.size() <= options.stream_above && text.size() <= kMaxPacketBytes) {
    QUILLET_TRY(write_ipc_packet(fd, text, options.packet_timeout));
    return outcome_of(QUILLET_TRY(read_reply(fd, false, options)));
  }
  const StreamedRequest header{identity_of(request), transfer_for_bytes(text)};
  QUILLET_TRY(write_ipc_packet(fd, json::to_text(header), options.packet_timeout));
  Reply answer = QUILLET_TRY(read_reply(fd, true, options));
  if (answer.kind != Reply::Kind::Ready) return outcome_of(std::move(answer));
  QUILLET_TRY(write_packets(fd, text, {}, options.packet_timeout));
  return outcome_of(QUILLET_TRY(read_reply(fd, false, options)));
}

core::Result<Json> call_operation(const Endpoint& endpoint, const Credential& credential, std::string_view operation,
                                  Json arguments, const CallOptions& options) {
  core::UniqueFd fd = QUILLET_TRY(connect_automation_socket(endpoint.address));
  return exchange_request(fd.get(),
                          IpcRequest{kApiVersion, endpoint.instance_id, credential, std::string(operation),
                                     std::move(arguments)},
                          options);
}

core::Result<PrivateConnection> locate_connection(const ConnectionSources& sources) {
  const fs::path data_dir = sources.data_dir.value_or(core::app_data_dir());
  const fs::path endpoint_path = data_dir / kEndpointFileName;
  PrivateConnection connection;
  connection.endpoint = QUILLET_TRY(read_connection_file<Endpoint>(endpoint_path));
  if (sources.credential_file) {
    connection.credential = QUILLET_TRY(read_connection_file<Credential>(*sources.credential_file));
  } else if (const char* text = std::getenv("QLT_MCP_CONNECTION"); text != nullptr && text[0] != '\0') {
    auto given = json::decode_text<PrivateConnection>(text);
    if (!given) return core::api_failure(core::ErrorCode::InvalidArgument, "Invalid connection file");
    connection.credential = std::move(given->credential);
  } else {
    const fs::path credential_path = QUILLET_TRY(load_automation_connection(endpoint_path));
    connection.credential = QUILLET_TRY(read_connection_file<Credential>(credential_path));
  }
  return connection;
}

}  // namespace quillet::automation_client
