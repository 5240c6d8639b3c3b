// The operation dispatcher: sends every call that passed the catalogue lookup to the code that serves it.
//
// An ordered routing table decides, the first matching row winning (ids compared byte for byte; a prefix row
// matches every id that begins with the prefix):
//
//   route                   ids                                                                  gate
//   ToolsSearch             tools.search, tools.domains                                          handler
//   ProcessingStart         processing.start                                                     handler
//   Processing              processing.*                                                         dispatcher
//   Outputs                 outputs.*  (through handle_outputs_operation)                        forwarder
//   AssistantExports        assistant.exports, assistant.export_get, assistant.export_release    handler
//   AssistantVoice          assistant.voice_*                                                    dispatcher
//   Capture                 capture.*                                                            dispatcher
//   Resources               resources.*                                                          dispatcher
//   Queue                   queue.*                                                              dispatcher
//   Agent                   jobs.*, agents.run, agents.cancel, agents.correct, assistant.send,
//                           analysis.deep_analyze                                                dispatcher
//   Exports                 exports.get, exports.list, exports.start, exports.status,
//                           exports.release, drawings.export, documents.export,
//                           attachments.export_many  (through handle_exports_operation)          handler
//   AppContext              app.context                                                          handler
//   ScreenReadDocument      screen.read_document                                                 handler
//   RequestContextRead      request_context.read (decoding included)                             none
//   MemosSearchSemantic     memos.search_semantic  (through handle_memos_search_semantic)        handler
//   Help                    help.*                                                               handler
//   ScreenCapture           screen.capture                                                       handler
//   OperationResultRead     operations.result_read (decoding included)                           none
//   Views                   views.*, navigation.open                                             handler
//   ViewOperationStatus     operations.get, arguments' operation_id a string beginning "view:"   handler
//   ListSelection           list_selection.*                                                     handler
//   ListOperationStatus     operations.get, operation_id beginning "list:"                       handler
//   EditorRead              editor.get_draft, editor.get_selection                               handler
//   EditorWrite             editor.save, editor.apply, recovery.continue                         handler
//   EditorOperationStatus   operations.get, operation_id beginning "editor:"                     handler
//   ResolveSyncConflict     conflicts.resolve, decision.conflict_id a string beginning "sync:"   handler
//   ResolveEditingConflict  conflicts.resolve otherwise                                          handler
//   Conflicts               conflicts.*                                                          handler
//   GenericRead             any other id whose effect is "read" (generic_read_operation)         inside
//   Mutation                any other id (effect "write" or "execute")                           inside
//
// An argument that is absent or not a string never matches and never fails the call. "dispatcher" means the
// dispatcher passes the client gate with the context's client id (a refusal returned unchanged) and holds the
// gate's share while the handler runs; the other handlers gate themselves where they touch data.
//
// The handlers live in the modules that own them and register here; the dispatcher does not depend on them.
// A route without a handler answers a plain failure, which the conversion turns into IO_ERROR. Handler
// failures go through api_error_from_error (a carried ApiError comes back unchanged); successes are returned as
// they are. The tools search and the generic read path are installed from the start.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "application_api/api_entry.h"
#include "application_api_types/effect.h"

namespace quillet::application_api {

enum class ApiRoute : std::uint8_t {
  ToolsSearch,
  ProcessingStart,
  Processing,
  Outputs,
  AssistantExports,
  AssistantVoice,
  Capture,
  Resources,
  Queue,
  Agent,
  Exports,
  AppContext,
  ScreenReadDocument,
  RequestContextRead,
  MemosSearchSemantic,
  Help,
  ScreenCapture,
  OperationResultRead,
  Views,
  ViewOperationStatus,
  ListSelection,
  ListOperationStatus,
  EditorRead,
  EditorWrite,
  EditorOperationStatus,
  ResolveSyncConflict,
  ResolveEditingConflict,
  Conflicts,
  GenericRead,
  Mutation,
};
inline constexpr std::size_t kApiRouteCount = 30;

// The route that serves a call, by the table above.
ApiRoute route_api_operation(std::string_view operation, const nlohmann::json& arguments,
                             application_api_types::Effect effect);
// Whether the dispatcher passes the client gate around the route's handler.
bool dispatcher_gates(ApiRoute route);

// The handler of one route (every route but Mutation): the context, the operation id and the arguments (owned);
// the result JSON, or a failure. For Outputs, Exports and MemosSearchSemantic it is the forwarder's target
// (running outputs, exports and semantic search).
using ApiHandler = std::function<core::Result<nlohmann::json>(const ApiRequestContext& context,
                                                              std::string_view operation, nlohmann::json arguments)>;
// The handler of the mutating pipeline, which also receives the catalogue descriptor.
using MutationHandler = std::function<core::Result<nlohmann::json>(
    const ApiRequestContext& context, std::string_view operation, nlohmann::json arguments,
    const OperationDescriptor& descriptor)>;

// Installs the handler of `route` (an empty one uninstalls it) and returns the one it replaces. Modules register
// at start-up; registration is safe from any thread. Mutation cannot be set here: use set_mutation_handler.
ApiHandler set_api_handler(ApiRoute route, ApiHandler handler);
MutationHandler set_mutation_handler(MutationHandler handler);

// Routes the call and runs its handler as described at the top of this file. The arguments are consumed; every
// failure carries an ApiError.
core::Result<nlohmann::json> dispatch_api_operation(const ApiRequestContext& context, std::string_view operation,
                                                    nlohmann::json arguments, const OperationDescriptor& descriptor);

// The forwarders. Outputs: outputs.apply runs without the gate (its path gates itself), every other outputs id
// under the gate. Semantic search and exports run ungated. Failures go through api_error_from_error.
core::Result<nlohmann::json> handle_outputs_operation(const ApiRequestContext& context, std::string_view operation,
                                                      nlohmann::json arguments);
core::Result<nlohmann::json> handle_memos_search_semantic(const ApiRequestContext& context, nlohmann::json arguments);
core::Result<nlohmann::json> handle_exports_operation(const ApiRequestContext& context, std::string_view operation,
                                                      nlohmann::json arguments);

}  // namespace quillet::application_api
