#include "application_api/dispatcher.h"

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "automation_access/access_grants.h"
#include "automation_access/client_access_lock.h"
#include "core/api_error.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "application_api/test_support/api_refusals.h"

namespace quillet::application_api {
namespace {

using application_api_types::Effect;
using automation_access::client_access_lock;
using nlohmann::json;
using namespace test_support;  // NOLINT: the refusal texts and helpers

int route_number(ApiRoute route) { return static_cast<int>(route); }

// A data directory without an access file: every outside client is refused by the gate.
class DispatchFolder : public ::testing::Test {
 protected:
  quillet::test_support::TempDir data_{"api-dispatch"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", data_.path().string()};
};

// Replaces the handler of a route for one test.
class HandlerOverride {
 public:
  HandlerOverride(ApiRoute route, ApiHandler handler) : route_(route), previous_(set_api_handler(route, handler)) {}
  ~HandlerOverride() { set_api_handler(route_, previous_); }
  HandlerOverride(const HandlerOverride&) = delete;
  HandlerOverride& operator=(const HandlerOverride&) = delete;

 private:
  ApiRoute route_;
  ApiHandler previous_;
};

TEST(RouteApiOperation, TheFirstMatchingRowDecides) {
  struct Case {
    const char* operation;
    json arguments;
    Effect effect;
    ApiRoute route;
  };
  const json none = json::object();
  auto status_of = [](json id) { return json{{"operation_id", std::move(id)}}; };
  auto decision = [](json conflict_id) { return json{{"decision", {{"conflict_id", std::move(conflict_id)}}}}; };
  const std::vector<Case> cases = {
      {"tools.search", none, Effect::Read, ApiRoute::ToolsSearch},
      {"tools.domains", none, Effect::Read, ApiRoute::ToolsSearch},
      {"tools.searches", none, Effect::Read, ApiRoute::GenericRead},
      {"processing.start", none, Effect::Execute, ApiRoute::ProcessingStart},
      {"processing.status", none, Effect::Read, ApiRoute::Processing},
      {"processing.", none, Effect::Read, ApiRoute::Processing},
      {"processing", none, Effect::Read, ApiRoute::GenericRead},
      {"outputs.apply", none, Effect::Write, ApiRoute::Outputs},
      {"outputs.list", none, Effect::Read, ApiRoute::Outputs},
      {"assistant.exports", none, Effect::Read, ApiRoute::AssistantExports},
      {"assistant.export_get", none, Effect::Read, ApiRoute::AssistantExports},
      {"assistant.export_release", none, Effect::Write, ApiRoute::AssistantExports},
      {"assistant.export_other", none, Effect::Read, ApiRoute::GenericRead},
      {"assistant.voice_list", none, Effect::Read, ApiRoute::AssistantVoice},
      {"assistant.voice", none, Effect::Read, ApiRoute::GenericRead},
      {"capture.start", none, Effect::Execute, ApiRoute::Capture},
      {"resources.list", none, Effect::Read, ApiRoute::Resources},
      {"queue.list", none, Effect::Read, ApiRoute::Queue},
      {"jobs.get", none, Effect::Read, ApiRoute::Agent},
      {"agents.run", none, Effect::Execute, ApiRoute::Agent},
      {"agents.cancel", none, Effect::Execute, ApiRoute::Agent},
      {"agents.correct", none, Effect::Execute, ApiRoute::Agent},
      {"agents.list", none, Effect::Read, ApiRoute::GenericRead},
      {"assistant.send", none, Effect::Execute, ApiRoute::Agent},
      {"analysis.deep_analyze", none, Effect::Execute, ApiRoute::Agent},
      {"exports.get", none, Effect::Read, ApiRoute::Exports},
      {"exports.list", none, Effect::Read, ApiRoute::Exports},
      {"exports.start", none, Effect::Execute, ApiRoute::Exports},
      {"exports.status", none, Effect::Read, ApiRoute::Exports},
      {"exports.release", none, Effect::Write, ApiRoute::Exports},
      {"exports.other", none, Effect::Write, ApiRoute::Mutation},
      {"drawings.export", none, Effect::Execute, ApiRoute::Exports},
      {"documents.export", none, Effect::Execute, ApiRoute::Exports},
      {"attachments.export_many", none, Effect::Execute, ApiRoute::Exports},
      {"app.context", none, Effect::Read, ApiRoute::AppContext},
      {"screen.read_document", none, Effect::Read, ApiRoute::ScreenReadDocument},
      {"request_context.read", none, Effect::Read, ApiRoute::RequestContextRead},
      {"memos.search_semantic", none, Effect::Read, ApiRoute::MemosSearchSemantic},
      {"help.search", none, Effect::Read, ApiRoute::Help},
      {"screen.capture", none, Effect::Read, ApiRoute::ScreenCapture},
      {"operations.result_read", none, Effect::Read, ApiRoute::OperationResultRead},
      {"views.set", none, Effect::Write, ApiRoute::Views},
      {"navigation.open", none, Effect::Write, ApiRoute::Views},
      {"operations.get", status_of("view:"), Effect::Read, ApiRoute::ViewOperationStatus},
      {"operations.get", status_of("view:42"), Effect::Read, ApiRoute::ViewOperationStatus},
      {"list_selection.get", none, Effect::Read, ApiRoute::ListSelection},
      {"operations.get", status_of("list:7"), Effect::Read, ApiRoute::ListOperationStatus},
      {"editor.get_draft", none, Effect::Read, ApiRoute::EditorRead},
      {"editor.get_selection", none, Effect::Read, ApiRoute::EditorRead},
      {"editor.save", none, Effect::Write, ApiRoute::EditorWrite},
      {"editor.apply", none, Effect::Write, ApiRoute::EditorWrite},
      {"recovery.continue", none, Effect::Write, ApiRoute::EditorWrite},
      {"editor.other", none, Effect::Read, ApiRoute::GenericRead},
      {"operations.get", status_of("editor:1"), Effect::Read, ApiRoute::EditorOperationStatus},
      {"operations.get", status_of("editor"), Effect::Read, ApiRoute::GenericRead},
      {"operations.get", status_of("View:1"), Effect::Read, ApiRoute::GenericRead},
      {"operations.get", status_of(5), Effect::Read, ApiRoute::GenericRead},
      {"operations.get", status_of(nullptr), Effect::Read, ApiRoute::GenericRead},
      {"operations.get", none, Effect::Read, ApiRoute::GenericRead},
      {"operations.get", json::array({"view:1"}), Effect::Read, ApiRoute::GenericRead},
      {"operations.get", json("view:1"), Effect::Read, ApiRoute::GenericRead},
      {"operations.find", status_of("view:1"), Effect::Read, ApiRoute::GenericRead},
      {"conflicts.resolve", decision("sync:"), Effect::Write, ApiRoute::ResolveSyncConflict},
      {"conflicts.resolve", decision("sync:abc"), Effect::Write, ApiRoute::ResolveSyncConflict},
      {"conflicts.resolve", decision("sync"), Effect::Write, ApiRoute::ResolveEditingConflict},
      {"conflicts.resolve", decision("editing:1"), Effect::Write, ApiRoute::ResolveEditingConflict},
      {"conflicts.resolve", decision(7), Effect::Write, ApiRoute::ResolveEditingConflict},
      {"conflicts.resolve", json{{"decision", "sync:1"}}, Effect::Write, ApiRoute::ResolveEditingConflict},
      {"conflicts.resolve", json{{"conflict_id", "sync:1"}}, Effect::Write, ApiRoute::ResolveEditingConflict},
      {"conflicts.resolve", none, Effect::Write, ApiRoute::ResolveEditingConflict},
      {"conflicts.list", none, Effect::Read, ApiRoute::Conflicts},
      {"memos.list", none, Effect::Read, ApiRoute::GenericRead},
      {"memos.create", none, Effect::Write, ApiRoute::Mutation},
      {"memos.process", none, Effect::Execute, ApiRoute::Mutation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.arguments.dump());
    EXPECT_EQ(route_number(route_api_operation(c.operation, c.arguments, c.effect)), route_number(c.route));
  }
}

// Installs a recording handler on every route for one test, and puts the previous ones back afterwards.
class RecordingHandlers {
 public:
  struct Call {
    ApiRoute route;
    std::string client_id;
    std::string operation;
    json arguments;
    std::size_t shares_held;  // shares of the client access lock while the handler ran
  };

  RecordingHandlers() {
    for (std::size_t i = 0; i < kApiRouteCount; ++i) {
      const auto route = static_cast<ApiRoute>(i);
      if (route == ApiRoute::Mutation) continue;
      previous_.emplace(route, set_api_handler(route, [this, route](const ApiRequestContext& context,
                                                                    std::string_view operation, json arguments) {
                          return record(route, context, operation, std::move(arguments));
                        }));
    }
    previous_mutation_ = set_mutation_handler([this](const ApiRequestContext& context, std::string_view operation,
                                                     json arguments, const OperationDescriptor& descriptor) {
      EXPECT_EQ(descriptor.id, "memos.create");
      return record(ApiRoute::Mutation, context, operation, std::move(arguments));
    });
  }
  ~RecordingHandlers() {
    for (auto& [route, handler] : previous_) set_api_handler(route, handler);
    set_mutation_handler(previous_mutation_);
  }
  RecordingHandlers(const RecordingHandlers&) = delete;
  RecordingHandlers& operator=(const RecordingHandlers&) = delete;

  std::vector<Call> take() { return std::exchange(calls_, {}); }

 private:
  core::Result<json> record(ApiRoute route, const ApiRequestContext& context, std::string_view operation,
                            json arguments) {
    calls_.push_back(Call{route, context.client_id, std::string(operation), arguments,
                          client_access_lock().shares_held()});
    return json{{"served_by", route_number(route)}};
  }

  std::vector<Call> calls_;
  std::map<ApiRoute, ApiHandler> previous_;
  MutationHandler previous_mutation_;
};

OperationDescriptor descriptor_of(const char* id, Effect effect) {
  OperationDescriptor descriptor;
  descriptor.id = id;
  descriptor.effect = effect;
  return descriptor;
}

TEST_F(DispatchFolder, EachRouteReachesItsHandlerAndOnlyTheGatedOnesPassTheGateFirst) {
  struct Case {
    const char* operation;
    Effect effect;
    ApiRoute route;
    bool gated;
  };
  const std::vector<Case> cases = {
      {"tools.search", Effect::Read, ApiRoute::ToolsSearch, false},
      {"processing.start", Effect::Execute, ApiRoute::ProcessingStart, false},
      {"processing.status", Effect::Read, ApiRoute::Processing, true},
      {"outputs.apply", Effect::Write, ApiRoute::Outputs, false},
      {"outputs.list", Effect::Read, ApiRoute::Outputs, true},
      {"assistant.exports", Effect::Read, ApiRoute::AssistantExports, false},
      {"assistant.voice_list", Effect::Read, ApiRoute::AssistantVoice, true},
      {"capture.start", Effect::Execute, ApiRoute::Capture, true},
      {"resources.list", Effect::Read, ApiRoute::Resources, true},
      {"queue.list", Effect::Read, ApiRoute::Queue, true},
      {"agents.run", Effect::Execute, ApiRoute::Agent, true},
      {"exports.start", Effect::Execute, ApiRoute::Exports, false},
      {"app.context", Effect::Read, ApiRoute::AppContext, false},
      {"screen.read_document", Effect::Read, ApiRoute::ScreenReadDocument, false},
      {"request_context.read", Effect::Read, ApiRoute::RequestContextRead, false},
      {"memos.search_semantic", Effect::Read, ApiRoute::MemosSearchSemantic, false},
      {"help.search", Effect::Read, ApiRoute::Help, false},
      {"screen.capture", Effect::Read, ApiRoute::ScreenCapture, false},
      {"operations.result_read", Effect::Read, ApiRoute::OperationResultRead, false},
      {"views.set", Effect::Write, ApiRoute::Views, false},
      {"list_selection.get", Effect::Read, ApiRoute::ListSelection, false},
      {"editor.get_draft", Effect::Read, ApiRoute::EditorRead, false},
      {"editor.save", Effect::Write, ApiRoute::EditorWrite, false},
      {"conflicts.resolve", Effect::Write, ApiRoute::ResolveEditingConflict, false},
      {"conflicts.list", Effect::Read, ApiRoute::Conflicts, false},
      {"memos.list", Effect::Read, ApiRoute::GenericRead, false},
      {"memos.create", Effect::Write, ApiRoute::Mutation, false},
  };
  RecordingHandlers handlers;
  const json arguments{{"limit", 3}, {"nested", {{"a", true}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    const OperationDescriptor descriptor = descriptor_of(c.operation, c.effect);

    // An internal caller reaches the handler with the whole call; a gated handler runs under the gate's share.
    auto served = dispatch_api_operation(internal_caller(), c.operation,
                                         arguments, descriptor);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(*served, (json{{"served_by", route_number(c.route)}}));
    auto calls = handlers.take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(route_number(calls[0].route), route_number(c.route));
    EXPECT_EQ(calls[0].client_id, "internal:native-ui");
    EXPECT_EQ(calls[0].operation, c.operation);
    EXPECT_EQ(calls[0].arguments, arguments);
    EXPECT_EQ(calls[0].shares_held, c.gated ? 1u : 0u);
    EXPECT_EQ(client_access_lock().shares_held(), 0u);

    // A revoked outside client is stopped by the dispatcher's gate only where the dispatcher gates.
    auto revoked = dispatch_api_operation(outside_caller("gone"),
                                          c.operation, arguments, descriptor);
    calls = handlers.take();
    if (c.gated) {
      ASSERT_FALSE(revoked.has_value());
      EXPECT_EQ(carried_api_error(revoked.error()), forbidden(kAccessRevoked));
      EXPECT_TRUE(calls.empty());
    } else {
      EXPECT_TRUE(revoked.has_value());
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].client_id, "gone");
    }
  }
}

TEST(DispatchApiOperation, HandlerOutcomesBecomeApiErrors) {
  const core::ApiError own = core::ApiError::make(core::ErrorCode::NotFound, "Operation receipt not found", false,
                                                  json{{"operation_id", "x"}});
  struct Case {
    const char* name;
    ApiHandler handler;
    core::Result<json> expected;
  };
  const std::vector<Case> cases = {
      {"no handler registered", nullptr, std::unexpected(core::into_error(generic_failure()))},
      {"plain failure", [](auto&&...) -> core::Result<json> { return core::fail("disk on fire"); },
       std::unexpected(core::into_error(generic_failure()))},
      {"handler's own ApiError", [&](auto&&...) -> core::Result<json> { return std::unexpected(core::into_error(own)); },
       std::unexpected(core::into_error(own))},
      {"result unchanged", [](auto&&...) -> core::Result<json> { return json{{"items", json::array()}}; },
       json{{"items", json::array()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* operation : {"help.search", "memos.search_semantic", "exports.get", "outputs.apply"}) {
      SCOPED_TRACE(operation);
      const ApiRoute route = route_api_operation(operation, json::object(), Effect::Read);
      HandlerOverride handler(route, c.handler);
      auto outcome = dispatch_api_operation(internal_caller("internal:x"), operation, json::object(),
                                            descriptor_of(operation, Effect::Read));
      ASSERT_EQ(outcome.has_value(), c.expected.has_value());
      if (outcome) EXPECT_EQ(*outcome, *c.expected);
      else EXPECT_EQ(carried_api_error(outcome.error()), carried_api_error(c.expected.error()));
    }
  }
}

TEST(DispatchApiOperation, AnUnregisteredMutationPipelineAnswersTheGenericError) {
  const MutationHandler previous = set_mutation_handler(nullptr);
  auto outcome = dispatch_api_operation(internal_caller("internal:x"), "memos.create", json::object(),
                                        descriptor_of("memos.create", Effect::Write));
  set_mutation_handler(previous);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(carried_api_error(outcome.error()), generic_failure());
}

TEST_F(DispatchFolder, TheEntryLooksUpBeforeItDispatches) {
  std::vector<std::string> reached;
  HandlerOverride reads(ApiRoute::GenericRead, [&](const ApiRequestContext&, std::string_view operation, json args) {
    reached.emplace_back(operation);
    return core::Result<json>(json{{"echo", args}});
  });
  const ApiRequestContext revoked_reader = outside_caller("gone", true);
  struct Case {
    const char* name;
    ApiRequestContext context;
    const char* operation;
    std::optional<json> result;
    const char* refusal;
  };
  const std::vector<Case> cases = {
      {"unknown id from a revoked read-only client", revoked_reader, "no.such_operation", std::nullopt, kOutsideCatalogue},
      {"write id from a read-only client", revoked_reader, "memos.create", std::nullopt, kReadOnlyClient},
      {"read id reaches the dispatcher", internal_caller(), "memos.list",
       json{{"echo", {{"limit", 1}}}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reached.clear();
    auto outcome = call_api_operation(c.context, c.operation, json{{"limit", 1}});
    if (c.result) {
      ASSERT_TRUE(outcome.has_value());
      EXPECT_EQ(*outcome, *c.result);
      EXPECT_EQ(reached, std::vector<std::string>{c.operation});
    } else {
      ASSERT_FALSE(outcome.has_value());
      EXPECT_EQ(carried_api_error(outcome.error()), forbidden(c.refusal));
      EXPECT_TRUE(reached.empty());
    }
  }
}

}  // namespace
}  // namespace quillet::application_api
