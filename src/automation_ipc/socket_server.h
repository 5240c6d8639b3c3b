// The automation socket's server loop: accepts the connections of outside agents on the listening socket,
// admits only peers of the listener's own effective user, and serves each admitted connection
// (handle_ipc_connection) on a connection thread while holding one of the listener's permits.
//
// The loop runs on its own detached thread ("automation-server") for the life of the process; the connection
// threads ("automation-conn") are kept for reuse, at most one per permit. Accepted sockets are non-blocking and
// close-on-exec from the accept on. Interrupted and aborted accepts are retried at once; a shortage of
// descriptors or memory is logged once as a warning and retried after a short pause, so that a moment at the
// descriptor limit does not end the service. Only a failure that cannot pass (the listening socket is broken)
// ends the loop, with one error in the log.
#pragma once

#include <sys/types.h>

#include <memory>
#include <semaphore>

#include "automation_ipc/connection.h"
#include "core/error.h"
#include "core/files.h"

namespace quillet::automation_ipc {

// Connections served at once.
using ConnectionPermits = std::counting_semaphore<16>;

// Starts the server loop on `listener` (a listening Unix stream socket). When every permit is taken, the loop
// holds the connection it admitted last until one is given back and accepts nothing else meanwhile, so that
// later clients wait in the socket's backlog. Fails only when the thread cannot be started (the listener is then
// closed).
core::Result<void> start_automation_server(core::UniqueFd listener, uid_t effective_uid, ConnectionSettings settings,
                                           ApiFunctions functions, std::shared_ptr<ConnectionPermits> permits);

}  // namespace quillet::automation_ipc
