#include "automation_ipc/socket_server.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

namespace quillet::automation_ipc {

namespace {

struct ServerState {
  core::UniqueFd listener;
  uid_t effective_uid;
  std::string instance_id;
  std::string profile_id;
  std::shared_ptr<ConnectionPermits> permits;
};

void serve(ServerState state) {
  pthread_setname_np(pthread_self(), "automation-serv");
  for (;;) {
    pollfd waiting{state.listener.get(), POLLIN, 0};
    if (::poll(&waiting, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (;;) {
      const int connection = ::accept4(state.listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) {
        ::close(connection);
        continue;
      }
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors or memory: the connection stays queued, so wait a little before polling again.
      if (errno != EAGAIN && errno != EWOULDBLOCK) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      break;
    }
  }
}

}  // namespace

core::Result<core::UniqueFd> bind_automation_socket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& name = path.native();
  if (name.size() >= sizeof(address.sun_path)) return core::fail(fmt::format("Socket path is too long: {}", name));
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  core::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return core::fail(core::Error::os(errno));
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return core::fail(core::Error::os(errno));
  }
  if (::listen(fd.get(), 128) != 0) return core::fail(core::Error::os(errno));
  return fd;
}

core::Result<void> start_automation_server(core::UniqueFd listener, uid_t effective_uid, std::string instance_id,
                                           std::string profile_id, std::shared_ptr<ConnectionPermits> permits) {
  ServerState state{std::move(listener), effective_uid, std::move(instance_id), std::move(profile_id),
                    std::move(permits)};
  try {
    std::thread(serve, std::move(state)).detach();
  } catch (const std::system_error& error) {
    return core::fail(core::Error::os(error.code().value()));
  }
  return {};
}

}  // namespace quillet::automation_ipc
