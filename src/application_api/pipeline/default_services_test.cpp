#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_testing/headless_app.h"
#include "view_bridge/app_handle.h"
#include "application_api/pipeline/change_events.h"
#include "application_api/pipeline/mutation_pipeline.h"
#include "application_api/pipeline/mutation_services.h"
#include "application_api_types/operation_descriptor.h"
#include "core/api_error.h"

namespace quillet::application_api {
namespace {

using automation_access::ApiRequestContext;
using nlohmann::json;

ApiRequestContext caller_context(std::string client_id) {
  ApiRequestContext context;
  context.client_id = std::move(client_id);
  return context;
}

// Stores a headless application as the process's handle for the life of the guard, and empties the slot after.
class StoredHeadlessHandle {
 public:
  StoredHeadlessHandle() : app_(app_testing::new_headless_app()) { view_bridge::set_global_app_handle(app_); }
  ~StoredHeadlessHandle() { view_bridge::set_global_app_handle(nullptr); }
  StoredHeadlessHandle(const StoredHeadlessHandle&) = delete;
  StoredHeadlessHandle& operator=(const StoredHeadlessHandle&) = delete;

  std::vector<std::string> lines() const { return app_testing::emitted_event_lines(*app_); }

 private:
  std::shared_ptr<platform::HeadlessApp> app_;
};

TEST(DocumentsChangedPayload, DescribesTheResultInItsKeyOrder) {
  struct Case {
    const char* name;
    json result;
    std::optional<std::string> payload;
  };
  const std::vector<Case> cases = {
      {"no operation id", json{{"affected_ids", {"memo-1"}}}, std::nullopt},
      {"operation id not a string", json{{"operation_id", 4}}, std::nullopt},
      {"not an object", json::array({"op"}), std::nullopt},
      {"bare result", json{{"operation_id", "op-1"}},
       R"({"resolvedEditingConflicts":[],"labelsChanged":false,"deletedMemoIds":[],"operationId":"op-1","affectedIds":[]})"},
      {"every member",
       json{{"operation_id", "op-1"},
            {"affected_ids", {"memo-2", 3, "memo-1", "memo-2"}},
            {"resolved_conflict_ids", {"editing:a", "editing:", "sync:b", 5}},
            {"deleted_memo_ids", {"memo-9", "memo-3"}},
            {"resources",
             {{{"kind", "memo"}, {"resource_id", "memo-5"}, {"revision", "deleted"}},
              {{"kind", "memo"}, {"resource_id", "memo-3"}, {"revision", "deleted"}},
              {{"kind", "memo"}, {"resource_id", "memo-4"}, {"revision", "memo:2"}},
              {{"kind", "tag"}, {"resource_id", "tag-1"}, {"revision", "tag:1"}}}},
            {"memo", {{"memo_id", "memo-2"}, {"revision", "memo:7"}}}},
       R"({"resolvedEditingConflicts":["editing:a","editing:"],"labelsChanged":true,"deletedMemoIds":["memo-3","memo-5","memo-9"],)"
       R"("operationId":"op-1","affectedIds":["memo-2","memo-1","memo-2"],"memo":{"memoId":"memo-2","revision":"memo:7"}})"},
      {"category resource, memo without revision",
       json{{"operation_id", "op-1"},
            {"resources", {{{"kind", "category"}, {"resource_id", "c"}, {"revision", "deleted"}}}},
            {"memo", {{"memo_id", "memo-2"}}}},
       R"({"resolvedEditingConflicts":[],"labelsChanged":true,"deletedMemoIds":[],"operationId":"op-1","affectedIds":[]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(documents_changed_payload(c.result), c.payload);
  }
}

TEST(DefaultMutationServices, ChangeEventsReachTheWebViewsThroughTheStoredHandle) {
  StoredHeadlessHandle handle;
  MutationServices services = default_mutation_services();
  const json result = {{"operation_id", "op-1"}, {"memo", {{"memo_id", "memo-1"}, {"revision", "memo:1"}}}};

  services.emit_editing_conflicts_changed();
  services.emit_assistant_updated();
  services.emit_memo_files_changed(result);
  services.emit_memo_files_changed(json{{"operation_id", "op-2"}});
  services.emit_panel_notifications_changed();
  services.emit_documents_changed(result);
  services.emit_documents_changed(json{{"memo", {{"memo_id", "memo-1"}}}});

  EXPECT_EQ(handle.lines(),
            (std::vector<std::string>{
                "editing-conflicts-changed null", "assistant-updated null", R"(memo-files-changed {"memoId":"memo-1"})",
                "panel-notifications-changed null",
                R"(automation-documents-changed {"resolvedEditingConflicts":[],"labelsChanged":false,"deletedMemoIds":[],)"
                R"("operationId":"op-1","affectedIds":[],"memo":{"memoId":"memo-1","revision":"memo:1"}})"}));
}

TEST(DefaultMutationServices, WithoutAStoredHandleNothingIsSentAndNothingFails) {
  view_bridge::set_global_app_handle(nullptr);
  MutationServices services = default_mutation_services();
  const json result = {{"operation_id", "op-1"}, {"memo", {{"memo_id", "memo-1"}, {"revision", "memo:1"}}}};
  services.emit_editing_conflicts_changed();
  services.emit_memo_files_changed(result);
  services.emit_panel_notifications_changed();
  services.emit_agent_reports_changed();
  services.emit_documents_changed(result);
  services.notify_memos_changed();
  services.reindex_memo("memo-1");
  SUCCEED();
}

TEST(DefaultMutationServices, ServicesThatNoModuleProvidesFailPlainly) {
  MutationServices services = default_mutation_services();
  const ApiRequestContext context = caller_context("internal:test");
  const json arguments = {{"idempotency_key", "k"}};
  struct Case {
    const char* name;
    core::Result<void> outcome;
  };
  auto drop_value = [](auto outcome) -> core::Result<void> {
    if (!outcome) return std::unexpected(std::move(outcome).error());
    return {};
  };
  const std::vector<Case> cases = {
      {"collect_admission_memo_ids", drop_value(services.collect_admission_memo_ids("memos.update", arguments))},
      {"load_admission_memo_revisions", drop_value(services.load_admission_memo_revisions({"memo-1"}))},
      {"load_folder_delete_impact", drop_value(services.load_folder_delete_impact({}))},
      {"load_memo_delete_impact", drop_value(services.load_memo_delete_impact({}))},
      {"handle_assistant_delete", drop_value(services.handle_assistant_delete("chat-1"))},
      {"try_claim_folder_sync_lock", drop_value(services.try_claim_folder_sync_lock())},
      {"reclaim_drawing_aliases", services.reclaim_drawing_aliases()},
      {"reclaim_attachment_aliases", services.reclaim_attachment_aliases({"files/a.png"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.outcome);
    EXPECT_EQ(core::find_api_error(c.outcome.error()), nullptr);
    EXPECT_NE(c.outcome.error().message().find(c.name), std::string::npos);
  }
  const core::ApiError generic =
      core::ApiError::make(core::ErrorCode::IoError, "The application could not complete this operation", false);
  EXPECT_EQ(services.check_editor_state("memo-1").error(), generic);
  EXPECT_EQ(services.collect_renderer_confirmations(context, "memos.update", arguments, "identity").error(), generic);
}

TEST(DefaultMutationServices, ACallEndsAtTheGateOrAtTheFirstMissingService) {
  application_api_types::OperationDescriptor descriptor;
  descriptor.id = "labels.create";
  descriptor.effect = application_api_types::Effect::Write;
  descriptor.normalise = [](const json& request) -> std::expected<json, core::ApiError> { return request; };
  struct Case {
    const char* client_id;
    core::ErrorCode code;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"client-a", core::ErrorCode::Forbidden, "Client access is disabled or revoked"},
      {"internal:test", core::ErrorCode::IoError, "The application could not complete this operation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client_id);
    auto outcome =
        run_mutating_operation(caller_context(c.client_id), "labels.create", json{{"idempotency_key", "k"}}, descriptor);
    ASSERT_FALSE(outcome);
    const core::ApiError* error = core::find_api_error(outcome.error());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, c.code);
    EXPECT_EQ(error->message, c.message);
  }
}

}  // namespace
}  // namespace quillet::application_api
