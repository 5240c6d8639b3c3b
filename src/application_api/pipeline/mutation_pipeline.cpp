#include "application_api/pipeline/mutation_pipeline.h"

#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api/arguments.h"
#include "application_api/pipeline/change_events.h"
#include "application_api/pipeline/mutation_services.h"
#include "application_api/failure_conversion.h"
#include "application_api/operation_receipts.h"
#include "application_api_types/input_checks.h"
#include "application_api_types/operation_descriptor.h"
#include "core/json/members.h"
#include "core/log.h"
#include "core/text.h"

namespace quillet::application_api {

namespace {

using application_api_types::DocumentImportRequest;
using application_api_types::FolderDeletePolicy;
using application_api_types::FolderDeleteRequest;
using application_api_types::MemoDeleteManyRequest;
using application_api_types::RetainedFileRequest;
using application_api_types::UploadBeginRequest;
using application_api_types::UploadCommitRequest;
using automation_access::ApiRequestContext;
using core::json::find_member;
using core::json::find_string_member;
using nlohmann::json;

template <class T>
using ApiResult = std::expected<T, core::ApiError>;

constexpr const char* kPipelineLogTarget = "quillet::application_api";

bool is_one_of(std::string_view operation, std::initializer_list<std::string_view> ids) {
  for (std::string_view id : ids) {
    if (operation == id) return true;
  }
  return false;
}

template <class T>
ApiResult<T> with_api_error(core::Result<T> outcome) {
  if (!outcome) return std::unexpected(api_error_from_error(std::move(outcome).error()));
  return std::move(*outcome);
}

// The retained file request of documents.import, uploads.begin and uploads.commit, decoded from a copy of the
// checked arguments; an uploads.begin that carries its whole file is not retained.
ApiResult<std::optional<RetainedFileRequest>> decode_retained_file_request(std::string_view operation,
                                                                           const json& checked) {
  if (operation == "uploads.begin") {
    auto request = parse_operation_arguments<UploadBeginRequest>(checked);
    if (!request) return std::unexpected(std::move(request).error());
    if (request->text || request->data_base64) return std::nullopt;
    return RetainedFileRequest(std::move(*request));
  }
  if (operation == "documents.import") {
    auto request = parse_operation_arguments<DocumentImportRequest>(checked);
    if (!request) return std::unexpected(std::move(request).error());
    return RetainedFileRequest(std::move(*request));
  }
  if (operation == "uploads.commit") {
    auto request = parse_operation_arguments<UploadCommitRequest>(checked);
    if (!request) return std::unexpected(std::move(request).error());
    return RetainedFileRequest(std::move(*request));
  }
  return std::nullopt;
}

// Asks the editors about every memo the call touches, in the fixed order: the derived admission set (ascending),
// the upload owner, the top-level memo (not for memos.set_pinned, recovery.discard and drafts.select_text_layer),
// the owner and related memos, the link ends, and the memos a deletion would delete. Returns the admission map
// when the derived admission applied.
ApiResult<std::optional<AdmissionMap>> admit_editors(const MutationServices& services, std::string_view operation,
                                                     const json& checked) {
  auto check_member = [&](const json& object, std::string_view key) -> ApiOutcome {
    if (const std::string* memo_id = find_string_member(object, key)) return services.check_editor_state(*memo_id);
    return {};
  };

  std::optional<AdmissionMap> admission;
  auto candidates = with_api_error(services.collect_admission_memo_ids(operation, checked));
  if (!candidates) return std::unexpected(std::move(candidates).error());
  if (*candidates) {
    auto revisions = with_api_error(services.load_admission_memo_revisions(**candidates));
    if (!revisions) return std::unexpected(std::move(revisions).error());
    for (const auto& entry : *revisions) {
      if (auto checked_memo = services.check_editor_state(entry.first); !checked_memo) {
        return std::unexpected(std::move(checked_memo).error());
      }
    }
    admission = std::move(*revisions);
  }

  if (operation == "uploads.commit") {
    auto request = parse_operation_arguments<UploadCommitRequest>(checked);
    if (!request) return std::unexpected(std::move(request).error());
    if (auto owner = services.check_editor_state(request->owner.memo_id); !owner) {
      return std::unexpected(std::move(owner).error());
    }
  }

  if (!is_one_of(operation, {"memos.set_pinned", "recovery.discard", "drafts.select_text_layer"})) {
    if (auto top = check_member(checked, "memo_id"); !top) return std::unexpected(std::move(top).error());
  }

  if (const json* owner = find_member(checked, "owner")) {
    if (auto owned = check_member(*owner, "memo_id"); !owned) return std::unexpected(std::move(owned).error());
  }
  if (const json* related = find_member(checked, "related_memos"); related != nullptr && related->is_array()) {
    for (const json& element : *related) {
      if (auto memo = check_member(element, "memo_id"); !memo) return std::unexpected(std::move(memo).error());
    }
  }

  std::vector<const json*> link_ends;
  if (operation == "links.create" || operation == "links.create_fragments") {
    link_ends = {find_member(checked, "source"), find_member(checked, "target")};
  } else if (operation == "selections.create_action") {
    link_ends = {find_member(checked, "link_to")};
  }
  for (const json* end : link_ends) {
    if (end == nullptr) continue;
    if (auto memo = check_member(*end, "memo_id"); !memo) return std::unexpected(std::move(memo).error());
  }

  std::vector<std::string> deleted_memos;
  if (operation == "folders.delete") {
    auto request = parse_operation_arguments<FolderDeleteRequest>(checked);
    if (!request) return std::unexpected(std::move(request).error());
    auto impact = with_api_error(services.load_folder_delete_impact(*request));
    if (!impact) return std::unexpected(std::move(impact).error());
    // Only the policies that delete memos name memos the deletion would touch.
    if (impact->policy == FolderDeletePolicy::DeleteMemos || impact->policy == FolderDeletePolicy::DeleteAll) {
      for (const auto& resource : impact->affected_resources) {
        if (resource.kind == "memo") deleted_memos.push_back(resource.resource_id);
      }
    }
  } else if (operation == "memos.delete_many") {
    auto request = parse_operation_arguments<MemoDeleteManyRequest>(checked);
    if (!request) return std::unexpected(std::move(request).error());
    auto impact = with_api_error(services.load_memo_delete_impact(*request));
    if (!impact) return std::unexpected(std::move(impact).error());
    for (const auto& resource : impact->affected_resources) {
      if (resource.kind == "memo") deleted_memos.push_back(resource.resource_id);
    }
  }
  for (const std::string& memo_id : deleted_memos) {
    if (auto memo = services.check_editor_state(memo_id); !memo) return std::unexpected(std::move(memo).error());
  }
  return admission;
}

void log_reclamation_failure(const core::Result<void>& outcome, std::string_view message) {
  if (!outcome) {
    QUILLET_LOG_WARN(kPipelineLogTarget, "{}: {}", message, outcome.error().message());
  }
}

// Tells the program and the web views what the mutation changed, in the fixed order. Nothing here fails the call.
void announce_mutation(const MutationServices& services, std::string_view operation,
                       const std::vector<std::string>& internal_owners, const json& result) {
  if (const json* resources = find_member(result, "resources"); resources != nullptr && resources->is_array()) {
    const bool plans_rescheduled = operation == "plans.update" || operation == "memos.update";
    for (const json& resource : *resources) {
      const std::string* kind = find_string_member(resource, "kind");
      if (kind == nullptr || *kind != "plan") continue;
      const std::string* revision = find_string_member(resource, "revision");
      if (!plans_rescheduled && (revision == nullptr || *revision != "deleted")) continue;
      if (const std::string* plan_id = find_string_member(resource, "resource_id")) {
        services.forget_plan_due_alerts(*plan_id);
      }
    }
  }
  if (operation == "recovery.discard") services.emit_editing_conflicts_changed();
  for (const std::string& owner : internal_owners) {
    services.release_client_conflict_registrations(core::concat({"internal:", owner}));
  }
  if (is_one_of(operation, {"assistant.create", "assistant.delete", "reports.mark_viewed", "reports.delete"})) {
    services.emit_assistant_updated();
  }
  services.notify_memos_changed();
  if (is_shared_folder_placement_operation(operation)) services.notify_shared_folder_placement();
  if (operation == "drawings.save") {
    log_reclamation_failure(services.reclaim_drawing_aliases(),
                            "Unused drawing aliases will be reclaimed on the next save");
  } else if (operation == "attachments.remove_many") {
    log_reclamation_failure(services.reclaim_attachment_aliases(result_strings(result, "references")),
                            "Attachment alias reclamation deferred after committed removal");
  } else if (operation == "attachments.remove") {
    if (const std::string* reference = find_string_member(result, "reference")) {
      log_reclamation_failure(services.reclaim_attachment_aliases({*reference}),
                              "Attachment alias reclamation deferred after committed removal");
    }
  }
  if (is_one_of(operation, {"uploads.commit", "drawings.save", "attachments.remove_many", "attachments.remove"})) {
    services.emit_memo_files_changed(result);
  }
  services.emit_panel_notifications_changed();
  if (is_one_of(operation, {"reports.mark_viewed", "reports.delete", "memos.delete_many", "notifications.dismiss",
                            "notifications.mark_read"})) {
    services.emit_agent_reports_changed();
  }
  if (const json* memo = find_member(result, "memo")) {
    if (const std::string* memo_id = find_string_member(*memo, "memo_id")) services.reindex_memo(*memo_id);
  }
  services.emit_documents_changed(result);
}

ApiResult<json> run_pipeline(const MutationServices& services, const ApiRequestContext& context,
                             std::string_view operation, json arguments,
                             const application_api_types::OperationDescriptor& descriptor) {
  // Digests, the input contract, the key and the identity.
  // Every JSON value has a compact text, so the digests cannot fail.
  const std::string request_digest = arguments_digest(arguments);
  auto checked_arguments = application_api_types::check_required_input_fields(descriptor, std::move(arguments));
  if (!checked_arguments) return std::unexpected(std::move(checked_arguments).error());
  const json checked = std::move(*checked_arguments);
  const std::string* key_member = find_string_member(checked, "idempotency_key");
  auto key = application_api_types::require_idempotency_key(key_member != nullptr ? *key_member : std::string());
  if (!key) return std::unexpected(std::move(key).error());
  const std::string checked_digest = arguments_digest(checked);
  const std::string identity = operation_identity_digest(context.client_id, operation, *key);

  auto retained = decode_retained_file_request(operation, checked);
  if (!retained) return std::unexpected(std::move(retained).error());
  const std::string record_path = core::concat({"operations/", identity, ".json"});

  // The stored outcome answers a repeated call; the gate is held only for the look-up.
  {
    auto gate = services.authorize_client(context.client_id);
    if (!gate) return std::unexpected(std::move(gate).error());
    auto stored = with_api_error(services.check_receipt(identity, context, {checked_digest, request_digest}));
    gate->reset();
    if (!stored) return std::unexpected(std::move(stored).error());
    if (*stored) return std::move(**stored);
  }

  auto admission = admit_editors(services, operation, checked);
  if (!admission) return std::unexpected(std::move(admission).error());

  std::vector<std::string> internal_owners;
  if (operation == "assistant.delete") {
    const std::string* chat_id = find_string_member(checked, "chat_id");
    auto owners = with_api_error(services.handle_assistant_delete(chat_id != nullptr ? *chat_id : std::string()));
    if (!owners) return std::unexpected(std::move(owners).error());
    internal_owners = std::move(*owners);
  }

  auto confirmations = services.collect_renderer_confirmations(context, operation, checked, identity);
  if (!confirmations) return std::unexpected(std::move(confirmations).error());

  ServiceHold placement_hold;
  if (is_shared_folder_placement_operation(operation)) {
    auto claimed = with_api_error(services.try_claim_folder_sync_lock());
    if (!claimed) return std::unexpected(std::move(claimed).error());
    placement_hold = std::move(*claimed);
  }

  // Execution and notifications under the gate; the placement hold is released after the gate.
  auto gate = services.authorize_client(context.client_id);
  if (!gate) return std::unexpected(std::move(gate).error());
  auto result = with_api_error(services.run_admitted_mutation(AdmittedMutation{
      .arguments_digest = checked_digest,
      .operation_identity = identity,
      .context = context,
      .request_digest = request_digest,
      .admission_map = *admission,
      .operation = operation,
      .arguments = checked,
      .confirmations = *confirmations,
      .retained_file_request = *retained,
      .record_path = record_path,
  }));
  if (!result) return std::unexpected(std::move(result).error());
  announce_mutation(services, operation, internal_owners, *result);
  gate->reset();
  placement_hold.reset();
  return std::move(*result);
}

}  // namespace

bool is_shared_folder_placement_operation(std::string_view operation) {
  return is_one_of(operation,
                   {"memos.copy_to_shared_folder", "memos.move_to_shared_folder", "memos.cancel_shared_folder_move"});
}

core::Result<nlohmann::json> run_mutating_operation(const automation_access::ApiRequestContext& context,
                                                    std::string_view operation, nlohmann::json arguments,
                                                    const application_api_types::OperationDescriptor& descriptor) {
  static const MutationServices services = default_mutation_services();
  return run_mutating_operation(services, context, operation, std::move(arguments), descriptor);
}

core::Result<nlohmann::json> run_mutating_operation(const MutationServices& services,
                                                    const automation_access::ApiRequestContext& context,
                                                    std::string_view operation, nlohmann::json arguments,
                                                    const application_api_types::OperationDescriptor& descriptor) {
  auto outcome = run_pipeline(services, context, operation, std::move(arguments), descriptor);
  if (!outcome) return std::unexpected(core::into_error(std::move(outcome).error()));
  return std::move(*outcome);
}

}  // namespace quillet::application_api
