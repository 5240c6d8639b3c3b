// The single entry of every application operation, whoever asks for it (the automation socket, the native user
// interface, agent runs, the assistant), and the client gate that decides whether a caller may use the
// application at all.
//
// Every failure is an ApiError carried in core::Error (core::find_api_error). Nothing here keeps state between
// calls or has a lock of its own; any thread may call, and a call blocks while its handler runs. The client gate
// reads the access grants from disk at every decision, so a revoked client is refused from its next gated step.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/operation_descriptor.h"
#include "automation_access/client_access_lock.h"
#include "automation_access/request_context.h"
#include "core/error.h"

namespace quillet::application_api {

using application_api_types::OperationDescriptor;
using automation_access::ApiRequestContext;

// A share of the client access lock, kept by a gated caller while its guarded work runs.
using ClientGateHold = automation_access::ClientAccessLock::SharedHold;

// Looks the operation up with find_catalogue_operation(context.read_only, operation) and hands the call to the
// dispatcher (dispatch_api_operation); returns the dispatcher's outcome unchanged. The arguments are consumed,
// also on refusal.
core::Result<nlohmann::json> call_api_operation(const ApiRequestContext& context, std::string_view operation,
                                                nlohmann::json arguments);

// A copy of the catalogue entry whose id equals `operation` byte for byte. Refusals (FORBIDDEN, not retryable,
// details null): "Operation is outside the public catalogue" when there is none; "This client has read-only
// access" when `read_only` is set and the operation's effect is not "read".
core::Result<OperationDescriptor> find_catalogue_operation(bool read_only, std::string_view operation);

// Takes a share of automation_access::client_access_lock() and keeps it for the caller when the client may use
// the application: at once for a caller inside the program (automation_access::is_internal_client_id), otherwise
// when the access grants are enabled and one of them has exactly this client id. Refusals (FORBIDDEN, not
// retryable, details null, the share released): "External access is unavailable" when the grants cannot be
// read; "Client access is disabled or revoked" otherwise. A grant whose client id is reserved for callers inside
// the program is never taken for the caller. A thread that already holds a share gets this one at once, also
// while an access change waits for the lock; nothing is logged.
core::Result<ClientGateHold> authorize_api_client(std::string_view client_id);

}  // namespace quillet::application_api
