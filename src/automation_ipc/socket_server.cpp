#include "automation_ipc/socket_server.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/log.h"

namespace quillet::automation_ipc {

namespace {

constexpr std::string_view kLogTarget = "quillet::automation_ipc";

// What the listener shares with its connection threads.
struct ServerShared {
  ConnectionSettings settings;
  ApiFunctions functions;
  std::shared_ptr<ConnectionPermits> permits;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<core::UniqueFd> waiting;  // admitted connections not yet taken by a thread
  std::size_t idle = 0;                // connection threads waiting for a connection
};

// A connection thread: serves one admitted connection after another. It counts itself idle before it gives the
// permit back, so that the listener never starts a thread for a connection that an idle one will take.
void serve_connections(const std::shared_ptr<ServerShared>& shared) {
  pthread_setname_np(pthread_self(), "automation-conn");
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return !shared->waiting.empty(); });
    core::UniqueFd connection = std::move(shared->waiting.front());
    shared->waiting.pop_front();
    --shared->idle;
    lock.unlock();
    (void)handle_ipc_connection(std::move(connection), shared->settings, shared->functions);
    lock.lock();
    ++shared->idle;
    shared->permits->release();
  }
}

// Hands an admitted connection, with the permit taken for it, to an idle connection thread or a new one. When no
// thread can be started the connection is closed and the permit returned.
void dispatch(const std::shared_ptr<ServerShared>& shared, core::UniqueFd connection) {
  std::unique_lock lock(shared->mutex);
  shared->waiting.push_back(std::move(connection));
  if (shared->idle >= shared->waiting.size()) {
    shared->wake.notify_one();
    return;
  }
  ++shared->idle;
  try {
    std::thread([shared] { serve_connections(shared); }).detach();
  } catch (const std::system_error&) {
    --shared->idle;
    shared->waiting.pop_back();
    shared->permits->release();
  }
}

bool peer_is_user(int fd, uid_t effective_uid) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) &&
         peer.uid == effective_uid;
}

void serve(core::UniqueFd listener, uid_t effective_uid, const std::shared_ptr<ServerShared>& shared) {
  bool short_of_resources = false;
  for (;;) {
    pollfd waiting{listener.get(), POLLIN, 0};
    if (::poll(&waiting, 1, -1) < 0) {
      if (errno == EINTR) continue;
      QUILLET_LOG_ERROR(kLogTarget, "Cannot activate automation listener");
      return;
    }
    const int accepted = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (accepted < 0) {
      switch (errno) {
        case EAGAIN:
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
          continue;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
          // The connection stays queued; try again after a pause.
          if (!short_of_resources) {
            QUILLET_LOG_WARN(kLogTarget, "Automation listener cannot accept a connection now; retrying");
            short_of_resources = true;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          continue;
        default:
          QUILLET_LOG_ERROR(kLogTarget, "Automation listener stopped").field("error", core::Error::os(errno).message());
          return;
      }
    }
    short_of_resources = false;
    core::UniqueFd connection(accepted);
    if (!peer_is_user(connection.get(), effective_uid)) continue;
    shared->permits->acquire();
    dispatch(shared, std::move(connection));
  }
}

}  // namespace

core::Result<void> start_automation_server(core::UniqueFd listener, uid_t effective_uid, ConnectionSettings settings,
                                           ApiFunctions functions, std::shared_ptr<ConnectionPermits> permits) {
  auto shared = std::make_shared<ServerShared>();
  shared->settings = std::move(settings);
  shared->functions = std::move(functions);
  shared->permits = std::move(permits);
  // The loop runs for the life of the process: nothing joins it.
  try {
    std::thread([listener = std::move(listener), effective_uid, shared]() mutable {
      pthread_setname_np(pthread_self(), "automation-serv");
      serve(std::move(listener), effective_uid, shared);
    }).detach();
  } catch (const std::system_error& error) {
    return core::fail(core::Error::os(error.code().value()));
  }
  return {};
}

}  // namespace quillet::automation_ipc
