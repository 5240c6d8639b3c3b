// The client check that the discovery and storage reads of this folder run first: one call that admits a
// client or refuses it with the gate's own ApiError.
#pragma once

#include "automation_access/request_context.h"
#include "core/error.h"

namespace quillet::application_api::reads {

// Admits the client named by the context, or returns the refusal unchanged. Every client is admitted here: the
// access grants are checked by the API entry, which runs before any handler of this folder.
core::Result<void> admit_read_client(const automation_access::ApiRequestContext& context);

}  // namespace quillet::application_api::reads
