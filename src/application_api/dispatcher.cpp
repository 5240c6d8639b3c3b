#include "application_api/dispatcher.h"

#include <array>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "application_api/failure_conversion.h"
#include "application_api/generic_read.h"
#include "application_api/pipeline/mutation_pipeline.h"
#include "application_api/reads/tool_search.h"

namespace quillet::application_api {

namespace {

using Json = nlohmann::json;

// How one row of the routing table matches a call.
enum class Match : std::uint8_t {
  Exact,              // the id equals `text`
  Prefix,             // the id begins with `text`
  StatusOfOperation,  // operations.get whose argument operation_id is a string beginning with `text`
  SyncConflict,       // conflicts.resolve whose decision.conflict_id is a string beginning with "sync:"
};

struct RouteRow {
  Match match;
  std::string_view text;
  ApiRoute route;
};

// In order: the first matching row decides. Rows of one route with several ids are consecutive.
constexpr RouteRow kRouteRows[] = {
    {Match::Exact, "tools.search", ApiRoute::ToolsSearch},
    {Match::Exact, "tools.domains", ApiRoute::ToolsSearch},
    {Match::Exact, "processing.start", ApiRoute::ProcessingStart},
    {Match::Prefix, "processing.", ApiRoute::Processing},
    {Match::Prefix, "outputs.", ApiRoute::Outputs},
    {Match::Exact, "assistant.exports", ApiRoute::AssistantExports},
    {Match::Exact, "assistant.export_get", ApiRoute::AssistantExports},
    {Match::Exact, "assistant.export_release", ApiRoute::AssistantExports},
    {Match::Prefix, "assistant.voice_", ApiRoute::AssistantVoice},
    {Match::Prefix, "capture.", ApiRoute::Capture},
    {Match::Prefix, "resources.", ApiRoute::Resources},
    {Match::Prefix, "queue.", ApiRoute::Queue},
    {Match::Prefix, "jobs.", ApiRoute::Agent},
    {Match::Exact, "agents.run", ApiRoute::Agent},
    {Match::Exact, "agents.cancel", ApiRoute::Agent},
    {Match::Exact, "agents.correct", ApiRoute::Agent},
    {Match::Exact, "assistant.send", ApiRoute::Agent},
    {Match::Exact, "analysis.deep_analyze", ApiRoute::Agent},
    {Match::Exact, "exports.get", ApiRoute::Exports},
    {Match::Exact, "exports.list", ApiRoute::Exports},
    {Match::Exact, "exports.start", ApiRoute::Exports},
    {Match::Exact, "exports.status", ApiRoute::Exports},
    {Match::Exact, "exports.release", ApiRoute::Exports},
    {Match::Exact, "drawings.export", ApiRoute::Exports},
    {Match::Exact, "documents.export", ApiRoute::Exports},
    {Match::Exact, "attachments.export_many", ApiRoute::Exports},
    {Match::Exact, "app.context", ApiRoute::AppContext},
    {Match::Exact, "screen.read_document", ApiRoute::ScreenReadDocument},
    {Match::Exact, "request_context.read", ApiRoute::RequestContextRead},
    {Match::Exact, "memos.search_semantic", ApiRoute::MemosSearchSemantic},
    {Match::Prefix, "help.", ApiRoute::Help},
    {Match::Exact, "screen.capture", ApiRoute::ScreenCapture},
    {Match::Exact, "operations.result_read", ApiRoute::OperationResultRead},
    {Match::Prefix, "views.", ApiRoute::Views},
    {Match::Exact, "navigation.open", ApiRoute::Views},
    {Match::StatusOfOperation, "view:", ApiRoute::ViewOperationStatus},
    {Match::Prefix, "list_selection.", ApiRoute::ListSelection},
    {Match::StatusOfOperation, "list:", ApiRoute::ListOperationStatus},
    {Match::Exact, "editor.get_draft", ApiRoute::EditorRead},
    {Match::Exact, "editor.get_selection", ApiRoute::EditorRead},
    {Match::Exact, "editor.save", ApiRoute::EditorWrite},
    {Match::Exact, "editor.apply", ApiRoute::EditorWrite},
    {Match::Exact, "recovery.continue", ApiRoute::EditorWrite},
    {Match::StatusOfOperation, "editor:", ApiRoute::EditorOperationStatus},
    {Match::SyncConflict, "sync:", ApiRoute::ResolveSyncConflict},
    {Match::Exact, "conflicts.resolve", ApiRoute::ResolveEditingConflict},
    {Match::Prefix, "conflicts.", ApiRoute::Conflicts},
};

// The string member `key` of an object, or none.
const std::string* string_member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

bool row_matches(const RouteRow& row, std::string_view operation, const Json& arguments) {
  switch (row.match) {
    case Match::Exact:
      return operation == row.text;
    case Match::Prefix:
      return operation.starts_with(row.text);
    case Match::StatusOfOperation: {
      if (operation != "operations.get") return false;
      const std::string* id = string_member(arguments, "operation_id");
      return id != nullptr && id->starts_with(row.text);
    }
    case Match::SyncConflict: {
      if (operation != "conflicts.resolve" || !arguments.is_object()) return false;
      auto decision = arguments.find("decision");
      if (decision == arguments.end()) return false;
      const std::string* id = string_member(*decision, "conflict_id");
      return id != nullptr && id->size() > 4 && id->starts_with(row.text);
    }
  }
  return false;
}

// The registered handlers. Copied out under the shared lock, so that a handler runs without it.
struct HandlerSlots {
  std::shared_mutex mutex;
  std::array<ApiHandler, kApiRouteCount> handlers;
  MutationHandler mutation;

  HandlerSlots() {
    handlers[static_cast<std::size_t>(ApiRoute::ToolsSearch)] = reads::handle_tools_search;
    handlers[static_cast<std::size_t>(ApiRoute::GenericRead)] = generic_read_operation;
    mutation = [](const ApiRequestContext& context, std::string_view operation, nlohmann::json arguments,
                  const OperationDescriptor& descriptor) {
      return run_mutating_operation(context, operation, std::move(arguments), descriptor);
    };
  }
};

HandlerSlots& handler_slots() {
  static HandlerSlots slots;
  return slots;
}

ApiHandler handler_for(ApiRoute route) {
  HandlerSlots& slots = handler_slots();
  std::shared_lock guard(slots.mutex);
  return slots.handlers[static_cast<std::size_t>(route)];
}

core::Result<Json> no_handler() { return core::fail("No handler serves this operation"); }

// Runs the route's handler; a failure comes back converted.
core::Result<Json> run_handler(ApiRoute route, const ApiRequestContext& context, std::string_view operation,
                               Json arguments) {
  const ApiHandler handler = handler_for(route);
  auto outcome = handler ? handler(context, operation, std::move(arguments)) : no_handler();
  if (!outcome) return api_failure_from_error(std::move(outcome).error());
  return outcome;
}

core::Result<Json> run_gated_handler(ApiRoute route, const ApiRequestContext& context, std::string_view operation,
                                     Json arguments) {
  auto hold = authorize_api_client(context.client_id);
  if (!hold) return std::unexpected(std::move(hold).error());
  return run_handler(route, context, operation, std::move(arguments));
}

}  // namespace

ApiRoute route_api_operation(std::string_view operation, const Json& arguments, application_api_types::Effect effect) {
  for (const RouteRow& row : kRouteRows) {
    if (row_matches(row, operation, arguments)) return row.route;
  }
  return effect == application_api_types::Effect::Read ? ApiRoute::GenericRead : ApiRoute::Mutation;
}

bool dispatcher_gates(ApiRoute route) {
  switch (route) {
    case ApiRoute::Processing:
    case ApiRoute::AssistantVoice:
    case ApiRoute::Capture:
    case ApiRoute::Resources:
    case ApiRoute::Queue:
    case ApiRoute::Agent:
      return true;
    default:
      return false;
  }
}

ApiHandler set_api_handler(ApiRoute route, ApiHandler handler) {
  if (route == ApiRoute::Mutation) return {};
  HandlerSlots& slots = handler_slots();
  std::unique_lock guard(slots.mutex);
  return std::exchange(slots.handlers[static_cast<std::size_t>(route)], std::move(handler));
}

MutationHandler set_mutation_handler(MutationHandler handler) {
  HandlerSlots& slots = handler_slots();
  std::unique_lock guard(slots.mutex);
  return std::exchange(slots.mutation, std::move(handler));
}

core::Result<Json> dispatch_api_operation(const ApiRequestContext& context, std::string_view operation,
                                          Json arguments, const OperationDescriptor& descriptor) {
  const ApiRoute route = route_api_operation(operation, arguments, descriptor.effect);
  switch (route) {
    case ApiRoute::Outputs:
      return handle_outputs_operation(context, operation, std::move(arguments));
    case ApiRoute::Exports:
      return handle_exports_operation(context, operation, std::move(arguments));
    case ApiRoute::MemosSearchSemantic:
      return handle_memos_search_semantic(context, std::move(arguments));
    case ApiRoute::Mutation: {
      MutationHandler handler;
      {
        HandlerSlots& slots = handler_slots();
        std::shared_lock guard(slots.mutex);
        handler = slots.mutation;
      }
      auto outcome = handler ? handler(context, operation, std::move(arguments), descriptor) : no_handler();
      if (!outcome) return api_failure_from_error(std::move(outcome).error());
      return outcome;
    }
    default:
      if (dispatcher_gates(route)) return run_gated_handler(route, context, operation, std::move(arguments));
      return run_handler(route, context, operation, std::move(arguments));
  }
}

core::Result<Json> handle_outputs_operation(const ApiRequestContext& context, std::string_view operation,
                                            Json arguments) {
  if (operation == "outputs.apply") return run_handler(ApiRoute::Outputs, context, operation, std::move(arguments));
  return run_gated_handler(ApiRoute::Outputs, context, operation, std::move(arguments));
}

core::Result<Json> handle_memos_search_semantic(const ApiRequestContext& context, Json arguments) {
  return run_handler(ApiRoute::MemosSearchSemantic, context, "memos.search_semantic", std::move(arguments));
}

core::Result<Json> handle_exports_operation(const ApiRequestContext& context, std::string_view operation,
                                            Json arguments) {
  return run_handler(ApiRoute::Exports, context, operation, std::move(arguments));
}

}  // namespace quillet::application_api
