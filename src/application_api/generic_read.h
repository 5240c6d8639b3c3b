// The generic read path: how the dispatcher serves a catalogue read that has no handler of its own.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "application_api/api_entry.h"

namespace quillet::application_api {

// Serves a read operation in two phases, each under its own client gate (authorize_api_client with the
// context's client id; a refusal is returned unchanged):
//   1. the storage phase, through the storage gate of the application database (db::with_storage): the document
//      store must be ready and the database open, a pending document commit is replayed and the documents made
//      dirty are committed; the gate's share is released before the next phase;
//   2. the read: with the document store ready, reads::dispatch_read_operation with the context, the operation
//      id and the arguments, while the second share is held. The read handlers take the storage gate themselves
//      where they touch stored data.
// Failures of either phase go through api_error_from_error (a carried ApiError comes back unchanged).
core::Result<nlohmann::json> generic_read_operation(const ApiRequestContext& context, std::string_view operation,
                                                    nlohmann::json arguments);

}  // namespace quillet::application_api
