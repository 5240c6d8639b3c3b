// What the mutating operation pipeline calls: one record of services, grouped as the pipeline's steps use them,
// so that tests run the pipeline over recording fakes and the program over default_mutation_services().
//
//   MutationServices services = default_mutation_services();
//   services.check_editor_state = [](std::string_view) -> ApiOutcome { return {}; };  // a test's fake
//   auto result = run_mutating_operation(services, context, "memos.update", arguments, descriptor);
//
// Every member is set; a service fails with a plain failure (the pipeline converts it with api_error_from_error)
// or with an ApiError where its type says so. Services run on the caller's thread.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api_types/folders/folder_deletion.h"
#include "application_api_types/memo_deletion/memo_deletion.h"
#include "application_api_types/uploads/retained_file_request.h"
#include "automation_access/request_context.h"
#include "core/api_error.h"
#include "core/error.h"

namespace quillet::application_api {

using ApiOutcome = std::expected<void, core::ApiError>;

// Something held until the last copy is dropped: a shared hold of the client access lock, or the folder-sync lock.
using ServiceHold = std::shared_ptr<void>;

// Memo id -> the memo's current revision, in ascending memo id order.
using AdmissionMap = std::map<std::string, std::string, std::less<>>;

// The candidate texts the renderer normalised, in request order.
using RendererConfirmations = std::vector<std::string>;

// What the execution of an admitted mutation receives; everything is borrowed for the call.
struct AdmittedMutation {
  std::string_view arguments_digest;
  std::string_view operation_identity;
  const automation_access::ApiRequestContext& context;
  std::string_view request_digest;
  const std::optional<AdmissionMap>& admission_map;
  std::string_view operation;
  const nlohmann::json& arguments;  // the checked arguments
  const RendererConfirmations& confirmations;
  const std::optional<application_api_types::RetainedFileRequest>& retained_file_request;
  std::string_view record_path;  // "operations/" + identity + ".json", relative to the document store
};

struct MutationServices {
  // --- Receipt check ---
  // The client gate: a shared hold of the client access lock, or the gate's refusal.
  std::function<std::expected<ServiceHold, core::ApiError>(std::string_view client_id)> authorize_client;
  // The stored outcome of the operation record under `operation_identity` when it belongs to the context's
  // client and carries one of `accepted_digests`; none when there is no record; FORBIDDEN "Receipt belongs to
  // another client" or IDEMPOTENCY_CONFLICT "This key was already used with different arguments" carried as the
  // failure; or a storage failure. Runs under the storage guards.
  std::function<core::Result<std::optional<nlohmann::json>>(std::string_view operation_identity,
                                                            const automation_access::ApiRequestContext& context,
                                                            const std::vector<std::string>& accepted_digests)>
      check_receipt;

  // --- Editor admission ---
  // The ordered candidate memo ids when the derived admission applies to the operation, else none.
  std::function<core::Result<std::optional<std::set<std::string>>>(std::string_view operation,
                                                                   const nlohmann::json& arguments)>
      collect_admission_memo_ids;
  // Every candidate's current revision; no partial map.
  std::function<core::Result<AdmissionMap>(const std::set<std::string>& memo_ids)> load_admission_memo_revisions;
  // The current deletion impacts, under the storage guards.
  std::function<core::Result<application_api_types::FolderDeleteImpact>(
      const application_api_types::FolderDeleteRequest& request)>
      load_folder_delete_impact;
  std::function<core::Result<application_api_types::MemoDeleteImpact>(
      const application_api_types::MemoDeleteManyRequest& request)>
      load_memo_delete_impact;
  // Asks every connected view whether an editor holds unsaved or busy state for the memo.
  std::function<ApiOutcome(std::string_view memo_id)> check_editor_state;

  // --- Execution ---
  // The ids of the chat's internal owners, collected before the chat is deleted.
  std::function<core::Result<std::vector<std::string>>(std::string_view chat_id)> handle_assistant_delete;
  // The storage phase under the gate, then the renderer's normalisation of the candidates it names.
  std::function<std::expected<RendererConfirmations, core::ApiError>(
      const automation_access::ApiRequestContext& context, std::string_view operation,
      const nlohmann::json& arguments, std::string_view operation_identity)>
      collect_renderer_confirmations;
  // Takes the folder-sync lock without waiting; fails with "Synchronization is running; retry the placement
  // operation after it finishes" while a sync run holds it.
  std::function<core::Result<ServiceHold>()> try_claim_folder_sync_lock;
  // Re-checks the record and the admission in one storage transaction, executes the change, stores the outcome
  // under the record path and publishes the changed documents; returns the result.
  std::function<core::Result<nlohmann::json>(const AdmittedMutation& mutation)> run_admitted_mutation;

  // --- Notifications (none of them fails the call) ---
  std::function<void(std::string_view plan_id)> forget_plan_due_alerts;
  std::function<void()> emit_editing_conflicts_changed;
  std::function<void(std::string_view client_id)> release_client_conflict_registrations;
  std::function<void()> emit_assistant_updated;
  // The process-wide memo change observer ("memos-changed"); nothing when none is installed.
  std::function<void()> notify_memos_changed;
  // The shared-folder placement observer, then the memo change observer.
  std::function<void()> notify_shared_folder_placement;
  // Alias reclamation; the pipeline logs a failure and goes on.
  std::function<core::Result<void>()> reclaim_drawing_aliases;
  std::function<core::Result<void>(const std::vector<std::string>& references)> reclaim_attachment_aliases;
  // "memo-files-changed" for the result's memo; nothing without an application handle.
  std::function<void(const nlohmann::json& result)> emit_memo_files_changed;
  std::function<void()> emit_panel_notifications_changed;
  // "agent-report-notification-count" then "agent-reports-changed"; nothing without an application handle.
  std::function<void()> emit_agent_reports_changed;
  // The semantic index observer's re-index of one memo; nothing when none is installed.
  std::function<void(std::string_view memo_id)> reindex_memo;
  // "automation-documents-changed" describing the result.
  std::function<void(const nlohmann::json& result)> emit_documents_changed;
};

// The services as the program has them: the gate, the digests' record check under the storage guards, the
// change events through the process-wide application handle, the change hooks as the memo change and semantic
// index observers, the documents-saved hook as the placement observer and the inbox's unread report count. The
// services no module of the program provides fail with a plain failure naming the service (alias reclamation
// included, which the pipeline then logs); forgetting due alerts and releasing conflict registrations do nothing,
// as the program keeps neither.
MutationServices default_mutation_services();

}  // namespace quillet::application_api
