// The automation socket: a Unix-domain stream listener in the private runtime directory, and the server loop
// that serves outside agents on it.
//
// The server accepts each connection and closes it at once: it reads no request, checks no client credentials
// and transfers nothing.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <semaphore>
#include <string>

#include "core/error.h"
#include "core/files.h"

namespace quillet::automation_ipc {

// Creates a close-on-exec Unix-domain stream socket, binds it to `path` and listens with a backlog of 128.
// A path longer than a socket address holds fails with "Socket path is too long: {}". Linux has no socket
// option against SIGPIPE, so every write on an accepted connection uses MSG_NOSIGNAL.
core::Result<core::UniqueFd> bind_automation_socket(const std::filesystem::path& path);

// Connections served at once.
using ConnectionPermits = std::counting_semaphore<16>;

// Starts the server loop on its own detached thread ("automation-server") for the life of the process, on the
// non-blocking `listener`. Fails only when the thread cannot be started (the listener is then closed).
core::Result<void> start_automation_server(core::UniqueFd listener, uid_t effective_uid, std::string instance_id,
                                           std::string profile_id, std::shared_ptr<ConnectionPermits> permits);

}  // namespace quillet::automation_ipc
