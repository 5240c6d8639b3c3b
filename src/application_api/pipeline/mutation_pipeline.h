// The mutating operation pipeline: every catalogue operation whose effect is "write" or "execute" and that has no
// handler of its own runs here. The call is made idempotent under the caller's idempotency key (a repeated call
// with the same client, operation and key returns the stored outcome and changes nothing), open editors are asked
// about every memo the call touches before anything is stored, the change runs through the storage layer, and the
// rest of the program and the web views are told what changed, in a fixed order.
//
//   auto result = run_mutating_operation(context, "memos.update", std::move(arguments), descriptor);
//
// Runs on the caller's thread and blocks it while editors are asked (up to their deadline). The client gate is
// held only around the record check and around the execution with its notifications, never while editors are
// asked; the folder-sync lock is tried, never waited for. Failures are ApiErrors carried in the error
// (core::find_api_error); a failing step ends the call and nothing after it runs.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "automation_access/request_context.h"
#include "core/error.h"

namespace quillet::application_api_types {
struct OperationDescriptor;
}

namespace quillet::application_api {

struct MutationServices;

// Over default_mutation_services(), built once per process.
core::Result<nlohmann::json> run_mutating_operation(const automation_access::ApiRequestContext& context,
                                                    std::string_view operation, nlohmann::json arguments,
                                                    const application_api_types::OperationDescriptor& descriptor);

core::Result<nlohmann::json> run_mutating_operation(const MutationServices& services,
                                                    const automation_access::ApiRequestContext& context,
                                                    std::string_view operation, nlohmann::json arguments,
                                                    const application_api_types::OperationDescriptor& descriptor);

// memos.copy_to_shared_folder, memos.move_to_shared_folder and memos.cancel_shared_folder_move: they run only
// while no folder sync runs.
bool is_shared_folder_placement_operation(std::string_view operation);

}  // namespace quillet::application_api
