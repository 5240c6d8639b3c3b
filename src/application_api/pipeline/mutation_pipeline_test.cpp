#include "application_api/pipeline/mutation_pipeline.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application_api/pipeline/mutation_services.h"
#include "application_api/operation_receipts.h"
#include "application_api_types/catalogue.h"
#include "application_api_types/operation_descriptor.h"
#include "core/api_error.h"
#include "core/text.h"

namespace quillet::application_api {
namespace {

using application_api_types::FolderDeleteImpact;
using application_api_types::FolderDeletePolicy;
using application_api_types::MemoDeleteImpact;
using application_api_types::OperationDescriptor;
using application_api_types::ResourceVersion;
using application_api_types::RetainedFileRequest;
using application_api_types::UploadBeginRequest;
using automation_access::ApiRequestContext;
using core::ApiError;
using core::ErrorCode;
using nlohmann::json;
using Calls = std::vector<std::string>;

const ApiError kGeneric = ApiError::make(ErrorCode::IoError, "The application could not complete this operation", false);
const ApiError kDirty =
    ApiError::make(ErrorCode::EditorDirty, "Unsaved editor changes are retained. Save them and reread before retrying",
                   false);
const ApiError kKeyRequired = ApiError::make(ErrorCode::InvalidArgument, "A nonempty idempotency key is required", false);

// Refuses arguments that carry "refuse", passes the rest on with the member "normalised" added, as a normaliser
// that fills a default does.
std::expected<json, ApiError> normalise_for_test(const json& request) {
  if (request.is_object() && request.contains("refuse")) {
    return std::unexpected(ApiError::make(ErrorCode::InvalidArgument, "Arguments do not match the operation schema",
                                          false));
  }
  json normalised = request;
  if (normalised.is_object()) normalised["normalised"] = true;
  return normalised;
}

// A descriptor whose normaliser returns the arguments unchanged, for the records that refuse unknown members.
OperationDescriptor unchanged_descriptor(std::string_view id) {
  OperationDescriptor descriptor;
  descriptor.id = std::string(id);
  descriptor.effect = application_api_types::Effect::Write;
  descriptor.normalise = [](const json& request) -> std::expected<json, ApiError> { return request; };
  return descriptor;
}

ApiRequestContext context_of(std::string client_id) {
  ApiRequestContext context;
  context.client_id = std::move(client_id);
  return context;
}

OperationDescriptor write_descriptor(std::string_view id) {
  OperationDescriptor descriptor;
  descriptor.id = std::string(id);
  descriptor.effect = application_api_types::Effect::Write;
  descriptor.normalise = &normalise_for_test;
  return descriptor;
}

// What the execution received, copied out of the borrowed record.
struct ExecutedMutation {
  std::string arguments_digest;
  std::string operation_identity;
  std::string client_id;
  std::string request_digest;
  std::optional<AdmissionMap> admission_map;
  std::string operation;
  json arguments;
  RendererConfirmations confirmations;
  std::optional<RetainedFileRequest> retained_file_request;
  std::string record_path;
};

// Services that record every call, in order, as a short line, and answer as configured. `failing` names the
// service that fails: with a plain failure, or with the ApiError its type asks for.
struct RecordingServices {
  Calls calls;
  std::string failing;
  std::optional<ApiError> receipt_refusal;
  std::optional<json> stored_outcome;
  std::vector<std::vector<std::string>> accepted_digests;
  std::vector<std::string> receipt_identities;
  std::optional<std::set<std::string>> admission_candidates;
  std::set<std::string> dirty_memos;
  FolderDeleteImpact folder_impact;
  MemoDeleteImpact memo_impact;
  std::vector<std::string> chat_owners;
  bool sync_running = false;
  json result = json{{"operation_id", "operation-1"}};
  std::optional<ExecutedMutation> executed;

  bool fails(std::string_view service) const { return failing == service; }
  std::unexpected<core::Error> injected() const { return core::fail(core::concat({"injected failure of ", failing})); }

  ServiceHold hold(std::string name) {
    return ServiceHold(nullptr, [this, name](void*) { calls.push_back(name + " released"); });
  }

  MutationServices services() {
    MutationServices s;
    s.authorize_client = [this](std::string_view) -> std::expected<ServiceHold, ApiError> {
      calls.push_back("gate");
      const int gates = static_cast<int>(std::count(calls.begin(), calls.end(), "gate"));
      if ((fails("gate") && gates == 1) || (fails("second gate") && gates == 2)) {
        return std::unexpected(ApiError::make(ErrorCode::Forbidden, "Client access is disabled or revoked", false));
      }
      return hold("gate");
    };
    s.check_receipt = [this](std::string_view identity, const ApiRequestContext&,
                             const std::vector<std::string>& digests) -> core::Result<std::optional<json>> {
      calls.push_back("receipt");
      receipt_identities.emplace_back(identity);
      accepted_digests.push_back(digests);
      if (fails("receipt")) return injected();
      if (receipt_refusal) return std::unexpected(core::into_error(*receipt_refusal));
      return stored_outcome;
    };
    s.collect_admission_memo_ids = [this](std::string_view,
                                          const json&) -> core::Result<std::optional<std::set<std::string>>> {
      calls.push_back("admission ids");
      if (fails("admission ids")) return injected();
      return admission_candidates;
    };
    s.load_admission_memo_revisions = [this](const std::set<std::string>& ids) -> core::Result<AdmissionMap> {
      calls.push_back("revisions");
      if (fails("revisions")) return injected();
      AdmissionMap map;
      for (const std::string& id : ids) map.emplace(id, "revision-" + id);
      return map;
    };
    s.load_folder_delete_impact =
        [this](const application_api_types::FolderDeleteRequest&) -> core::Result<FolderDeleteImpact> {
      calls.push_back("folder impact");
      if (fails("folder impact")) return injected();
      return folder_impact;
    };
    s.load_memo_delete_impact =
        [this](const application_api_types::MemoDeleteManyRequest&) -> core::Result<MemoDeleteImpact> {
      calls.push_back("memo impact");
      if (fails("memo impact")) return injected();
      return memo_impact;
    };
    s.check_editor_state = [this](std::string_view memo_id) -> ApiOutcome {
      calls.push_back(core::concat({"editor ", memo_id}));
      if (dirty_memos.contains(std::string(memo_id))) return std::unexpected(kDirty);
      return {};
    };
    s.handle_assistant_delete = [this](std::string_view chat_id) -> core::Result<std::vector<std::string>> {
      calls.push_back(core::concat({"assistant delete ", chat_id}));
      if (fails("assistant delete")) return injected();
      return chat_owners;
    };
    s.collect_renderer_confirmations = [this](const ApiRequestContext&, std::string_view, const json&,
                                              std::string_view) -> std::expected<RendererConfirmations, ApiError> {
      calls.push_back("renderer");
      if (fails("renderer")) {
        return std::unexpected(ApiError::make(ErrorCode::CapabilityUnavailable,
                                              "Installed document renderer is unavailable or did not respond", true));
      }
      return RendererConfirmations{"normalised candidate"};
    };
    s.try_claim_folder_sync_lock = [this]() -> core::Result<ServiceHold> {
      calls.push_back("sync lock");
      if (sync_running) return core::fail("Synchronization is running; retry the placement operation after it finishes");
      return hold("sync lock");
    };
    s.run_admitted_mutation = [this](const AdmittedMutation& m) -> core::Result<json> {
      calls.push_back("execute");
      executed = ExecutedMutation{std::string(m.arguments_digest), std::string(m.operation_identity),
                                  m.context.client_id,           std::string(m.request_digest),
                                  m.admission_map,               std::string(m.operation),
                                  m.arguments,                   m.confirmations,
                                  m.retained_file_request,       std::string(m.record_path)};
      if (fails("execute")) return injected();
      return result;
    };
    s.forget_plan_due_alerts = [this](std::string_view plan) { calls.push_back(core::concat({"forget ", plan})); };
    s.emit_editing_conflicts_changed = [this] { calls.push_back("editing-conflicts-changed"); };
    s.release_client_conflict_registrations = [this](std::string_view client) {
      calls.push_back(core::concat({"release ", client}));
    };
    s.emit_assistant_updated = [this] { calls.push_back("assistant-updated"); };
    s.notify_memos_changed = [this] { calls.push_back("memos-changed"); };
    s.notify_shared_folder_placement = [this] { calls.push_back("placement observer"); };
    s.reclaim_drawing_aliases = [this]() -> core::Result<void> {
      calls.push_back("reclaim drawings");
      if (fails("reclaim")) return injected();
      return {};
    };
    s.reclaim_attachment_aliases = [this](const std::vector<std::string>& references) -> core::Result<void> {
      std::string line = "reclaim attachments [";
      for (const std::string& reference : references) line += reference + ";";
      calls.push_back(line + "]");
      if (fails("reclaim")) return injected();
      return {};
    };
    s.emit_memo_files_changed = [this](const json&) { calls.push_back("memo-files-changed"); };
    s.emit_panel_notifications_changed = [this] { calls.push_back("panel-notifications-changed"); };
    s.emit_agent_reports_changed = [this] { calls.push_back("agent reports"); };
    s.reindex_memo = [this](std::string_view memo_id) { calls.push_back(core::concat({"reindex ", memo_id})); };
    s.emit_documents_changed = [this](const json&) { calls.push_back("automation-documents-changed"); };
    return s;
  }

  core::Result<json> run(std::string_view operation, json arguments, std::string client_id = "client-a") {
    MutationServices s = services();
    return run_mutating_operation(s, context_of(std::move(client_id)), operation,
                                  std::move(arguments), write_descriptor(operation));
  }

  // The editor checks, in order.
  Calls editor_checks() const {
    Calls checks;
    for (const std::string& call : calls) {
      if (call.starts_with("editor ")) checks.push_back(call);
    }
    return checks;
  }

  // The calls between the execution and the release of the gate: the notifications.
  Calls notifications() const {
    auto begin = std::find(calls.begin(), calls.end(), "execute");
    auto end = std::find(begin, calls.end(), "gate released");
    return begin == calls.end() ? Calls{} : Calls(std::next(begin), end);
  }
};

ApiError error_of(const core::Result<json>& outcome) {
  const ApiError* carried = outcome ? nullptr : core::find_api_error(outcome.error());
  return carried != nullptr ? *carried : ApiError::make(ErrorCode::Cancelled, "no ApiError", false);
}

TEST(MutationPipelineSteps, AFreshCallChecksTheRecordAskTheEditorsAndExecutesUnderTheGate) {
  RecordingServices fake;
  fake.admission_candidates = std::set<std::string>{"memo-c", "memo-a"};
  fake.result = json{{"operation_id", "operation-1"}, {"memo", {{"memo_id", "memo-b"}}}};
  json arguments = {{"idempotency_key", "key-1"}, {"memo_id", "memo-b"}, {"related_memos", {{{"memo_id", "memo-r"}}}}};

  auto outcome = fake.run("memos.update", arguments);

  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(*outcome, fake.result);
  EXPECT_EQ(fake.calls, (Calls{"gate", "receipt", "gate released", "admission ids", "revisions", "editor memo-a",
                               "editor memo-c", "editor memo-b", "editor memo-r", "renderer", "gate", "execute",
                               "memos-changed", "panel-notifications-changed", "reindex memo-b",
                               "automation-documents-changed", "gate released"}));

  json checked = arguments;
  checked["normalised"] = true;
  const std::string identity = operation_identity_digest("client-a", "memos.update", "key-1");
  ASSERT_TRUE(fake.executed);
  EXPECT_EQ(fake.executed->arguments, checked);
  EXPECT_EQ(fake.executed->arguments_digest, arguments_digest(checked));
  EXPECT_EQ(fake.executed->request_digest, arguments_digest(arguments));
  EXPECT_EQ(fake.executed->operation_identity, identity);
  EXPECT_EQ(fake.executed->record_path, "operations/" + identity + ".json");
  EXPECT_EQ(fake.executed->client_id, "client-a");
  EXPECT_EQ(fake.executed->operation, "memos.update");
  EXPECT_EQ(fake.executed->admission_map, (AdmissionMap{{"memo-a", "revision-memo-a"}, {"memo-c", "revision-memo-c"}}));
  EXPECT_EQ(fake.executed->confirmations, RendererConfirmations{"normalised candidate"});
  EXPECT_FALSE(fake.executed->retained_file_request);
}

TEST(MutationPipelineSteps, ARepeatedCallReturnsTheStoredOutcomeAndRunsNothingElse) {
  RecordingServices fake;
  fake.stored_outcome = json{{"operation_id", "operation-1"}, {"status", "stored"}};
  json arguments = {{"idempotency_key", "key-1"}, {"memo_id", "memo-b"}};

  auto outcome = fake.run("memos.update", arguments);

  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(*outcome, *fake.stored_outcome);
  EXPECT_EQ(fake.calls, (Calls{"gate", "receipt", "gate released"}));
  // The record may carry the digest of the checked arguments or of the arguments as received.
  json checked = arguments;
  checked["normalised"] = true;
  ASSERT_EQ(fake.accepted_digests.size(), 1u);
  EXPECT_EQ(fake.accepted_digests[0], (std::vector<std::string>{arguments_digest(checked), arguments_digest(arguments)}));
}

// Operation records kept in memory as the storage layer keeps them: the execution stores the outcome with its
// client and arguments digest under the identity, and the record check answers by the rules of the record.
struct InMemoryOperationRecords {
  struct Record {
    std::string client_id;
    std::string digest;
    json result;
  };
  std::map<std::string, Record> records;
  int executions = 0;

  void install(MutationServices& s) {
    s.check_receipt = [this](std::string_view identity, const ApiRequestContext& context,
                             const std::vector<std::string>& accepted) -> core::Result<std::optional<json>> {
      auto it = records.find(std::string(identity));
      if (it == records.end()) return std::optional<json>();
      if (it->second.client_id != context.client_id) {
        return core::api_failure(ErrorCode::Forbidden, "Receipt belongs to another client");
      }
      if (std::find(accepted.begin(), accepted.end(), it->second.digest) == accepted.end()) {
        return core::api_failure(ErrorCode::IdempotencyConflict, "This key was already used with different arguments");
      }
      return std::optional<json>(it->second.result);
    };
    s.run_admitted_mutation = [this](const AdmittedMutation& m) -> core::Result<json> {
      ++executions;
      json result = {{"operation_id", std::string(m.operation_identity)}, {"execution", executions}};
      records[std::string(m.operation_identity)] =
          Record{m.context.client_id, std::string(m.arguments_digest), result};
      return result;
    };
  }
};

TEST(MutationPipelineSteps, TheStoredRecordAnswersRepeatsAndRefusesOtherArgumentsUnderTheSameKey) {
  RecordingServices fake;
  InMemoryOperationRecords records;
  MutationServices s = fake.services();
  records.install(s);
  const OperationDescriptor descriptor = write_descriptor("memos.update");
  auto call = [&](std::string client_id, json arguments) {
    return run_mutating_operation(s, context_of(std::move(client_id)), "memos.update", std::move(arguments),
                                  descriptor);
  };
  const json arguments = {{"idempotency_key", "key-1"}, {"memo_id", "memo-b"}, {"title", "First"}};

  auto first = call("client-a", arguments);
  ASSERT_TRUE(first) << first.error().message();
  fake.calls.clear();
  auto repeated = call("client-a", arguments);
  ASSERT_TRUE(repeated) << repeated.error().message();
  EXPECT_EQ(*repeated, *first);
  EXPECT_EQ(fake.calls, (Calls{"gate", "gate released"}));  // the in-memory record check records no call

  json other = arguments;
  other["title"] = "Second";
  EXPECT_EQ(error_of(call("client-a", other)),
            ApiError::make(ErrorCode::IdempotencyConflict, "This key was already used with different arguments", false));

  auto other_client = call("client-b", arguments);
  ASSERT_TRUE(other_client) << other_client.error().message();
  EXPECT_NE(*other_client, *first);
  EXPECT_EQ(records.executions, 2);
}

TEST(MutationPipelineSteps, ARecordOfAnotherClientOrWithOtherArgumentsRefusesTheCall) {
  const std::vector<ApiError> refusals = {
      ApiError::make(ErrorCode::Forbidden, "Receipt belongs to another client", false),
      ApiError::make(ErrorCode::IdempotencyConflict, "This key was already used with different arguments", false),
  };
  for (const ApiError& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    RecordingServices fake;
    fake.receipt_refusal = refusal;
    auto outcome = fake.run("memos.update", json{{"idempotency_key", "key-1"}, {"memo_id", "memo-b"}});
    EXPECT_EQ(error_of(outcome), refusal);
    EXPECT_EQ(fake.calls, (Calls{"gate", "receipt", "gate released"}));
  }
}

TEST(MutationPipelineSteps, TheSameKeyOfAnotherClientNamesAnotherRecord) {
  RecordingServices fake;
  json arguments = {{"idempotency_key", "key-1"}};
  ASSERT_TRUE(fake.run("labels.create", arguments, "client-a"));
  ASSERT_TRUE(fake.run("labels.create", arguments, "client-b"));
  ASSERT_EQ(fake.receipt_identities.size(), 2u);
  EXPECT_NE(fake.receipt_identities[0], fake.receipt_identities[1]);
  EXPECT_EQ(fake.receipt_identities[1], operation_identity_digest("client-b", "labels.create", "key-1"));
}

TEST(MutationPipelineSteps, AMissingOrNonTextKeyIsRefusedBeforeTheRecordIsLookedUp) {
  struct Case {
    const char* name;
    json arguments;
  };
  const std::vector<Case> cases = {
      {"no key", json{{"memo_id", "memo-b"}}},
      {"number", json{{"idempotency_key", 7}}},
      {"empty text", json{{"idempotency_key", ""}}},
      {"null", json{{"idempotency_key", nullptr}}},
      {"array", json{{"idempotency_key", json::array({"key-1"})}}},
      {"arguments not an object", json::array({"key-1"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingServices fake;
    auto outcome = fake.run("memos.update", c.arguments);
    EXPECT_EQ(error_of(outcome), kKeyRequired);
    EXPECT_TRUE(fake.calls.empty());
  }
}

TEST(MutationPipelineSteps, ArgumentsRefusedByTheInputContractEndTheCallFirst) {
  RecordingServices fake;
  auto outcome = fake.run("memos.update", json{{"idempotency_key", "key-1"}, {"refuse", true}});
  EXPECT_EQ(error_of(outcome).message, "Arguments do not match the operation schema");
  EXPECT_TRUE(fake.calls.empty());
}

TEST(MutationPipelineSteps, TheFileRequestsAreDecodedFirstAndRetainedForTheExecution) {
  const json upload_begin = {{"name", "a.txt"}, {"mime_type", "text/plain"}, {"idempotency_key", "key-1"}};
  json with_text = upload_begin;
  with_text["text"] = "whole file";
  json with_data = upload_begin;
  with_data["data_base64"] = "aGk=";
  json undecodable = upload_begin;
  undecodable["byte_count"] = "many";
  const json commit = {{"upload_id", "upload-1"},
                       {"expected_revision", "r1"},
                       {"owner", {{"memo_id", "memo-o"}, {"expected_revision", "r2"}}},
                       {"idempotency_key", "key-1"}};
  const json import = {{"sources", json::array()}, {"idempotency_key", "key-1"}};
  struct Case {
    const char* name;
    const char* operation;
    json arguments;
    std::optional<std::size_t> retained;  // the alternative of RetainedFileRequest, none when not retained
    bool refused;
  };
  // The test normaliser adds "normalised", which the closed request records refuse: these run without it.
  const std::vector<Case> cases = {
      {"chunked upload", "uploads.begin", upload_begin, 1, false},
      {"upload with its text", "uploads.begin", with_text, std::nullopt, false},
      {"upload with its data", "uploads.begin", with_data, std::nullopt, false},
      {"undecodable upload", "uploads.begin", undecodable, std::nullopt, true},
      {"upload commit", "uploads.commit", commit, 2, false},
      {"document import", "documents.import", import, 0, false},
      {"other operation", "memos.update", json{{"idempotency_key", "key-1"}, {"text", "x"}}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingServices fake;
    MutationServices s = fake.services();
    OperationDescriptor descriptor = unchanged_descriptor(c.operation);
    auto outcome = run_mutating_operation(s, context_of("client-a"), c.operation, c.arguments,
                                          descriptor);
    if (c.refused) {
      EXPECT_EQ(error_of(outcome).code, ErrorCode::InvalidArgument);
      EXPECT_EQ(error_of(outcome).message, "Arguments do not match the operation schema");
      EXPECT_TRUE(fake.calls.empty());
      continue;
    }
    ASSERT_TRUE(outcome) << outcome.error().message();
    ASSERT_TRUE(fake.executed);
    ASSERT_EQ(fake.executed->retained_file_request.has_value(), c.retained.has_value());
    if (c.retained) {
      EXPECT_EQ(fake.executed->retained_file_request->index(), *c.retained);
    }
  }
}

FolderDeleteImpact folder_impact_of(FolderDeletePolicy policy) {
  FolderDeleteImpact impact;
  impact.policy = policy;
  impact.affected_resources = {ResourceVersion{"memo-x", "r", "memo"}, ResourceVersion{"folder-1", "r", "folder"},
                               ResourceVersion{"memo-w", "r", "memo"}};
  return impact;
}

TEST(MutationPipelineEditorChecks, EachOperationAsksTheEditorsAboutTheMemosItTouches) {
  const json folder_delete = {{"folder_id", "folder-1"},
                              {"expected_revision", "r"},
                              {"expected_impact_revision", "i"},
                              {"policy", "delete_memos"},
                              {"idempotency_key", "key-1"}};
  const json memo_delete = {{"sources", {{{"memo_id", "memo-s"}, {"expected_revision", "r"}, {"related", "keep"}}}},
                            {"expected_impact_revision", "i"},
                            {"idempotency_key", "key-1"}};
  const json commit = {{"upload_id", "upload-1"},
                       {"expected_revision", "r1"},
                       {"owner", {{"memo_id", "memo-o"}, {"expected_revision", "r2"}}},
                       {"idempotency_key", "key-1"}};
  MemoDeleteImpact memo_impact;
  memo_impact.affected_resources = {ResourceVersion{"memo-y", "r", "memo"}, ResourceVersion{"plan-1", "r", "plan"},
                                    ResourceVersion{"memo-s", "r", "memo"}};
  struct Case {
    const char* name;
    const char* operation;
    json arguments;
    std::optional<std::set<std::string>> candidates;
    FolderDeletePolicy folder_policy;
    Calls editor_checks;
  };
  const std::vector<Case> cases = {
      {"top-level memo", "memos.update", json{{"idempotency_key", "k"}, {"memo_id", "memo-b"}}, std::nullopt,
       FolderDeletePolicy::KeepContents, {"editor memo-b"}},
      {"pinning", "memos.set_pinned", json{{"idempotency_key", "k"}, {"memo_id", "memo-b"}}, std::nullopt,
       FolderDeletePolicy::KeepContents, {}},
      {"recovery discard", "recovery.discard", json{{"idempotency_key", "k"}, {"memo_id", "memo-b"}}, std::nullopt,
       FolderDeletePolicy::KeepContents, {}},
      {"text layer choice", "drafts.select_text_layer", json{{"idempotency_key", "k"}, {"memo_id", "memo-b"}},
       std::nullopt, FolderDeletePolicy::KeepContents, {}},
      {"memo id not a string", "memos.update", json{{"idempotency_key", "k"}, {"memo_id", 5}}, std::nullopt,
       FolderDeletePolicy::KeepContents, {}},
      {"derived set ascending, then the top-level memo", "memos.update",
       json{{"idempotency_key", "k"}, {"memo_id", "memo-b"}}, std::set<std::string>{"memo-z", "memo-a"},
       FolderDeletePolicy::KeepContents, {"editor memo-a", "editor memo-z", "editor memo-b"}},
      {"owner and related memos in array order", "comments.create",
       json{{"idempotency_key", "k"},
            {"owner", {{"memo_id", "memo-o"}}},
            {"related_memos", {{{"memo_id", "memo-2"}}, {{"memo_id", 3}}, "memo-x", {{"memo_id", "memo-1"}}}}},
       std::nullopt, FolderDeletePolicy::KeepContents, {"editor memo-o", "editor memo-2", "editor memo-1"}},
      {"link ends", "links.create",
       json{{"idempotency_key", "k"}, {"source", {{"memo_id", "memo-s"}}}, {"target", {{"memo_id", "memo-t"}}}},
       std::nullopt, FolderDeletePolicy::KeepContents, {"editor memo-s", "editor memo-t"}},
      {"fragment link ends", "links.create_fragments",
       json{{"idempotency_key", "k"}, {"source", {{"memo_id", "memo-s"}}}, {"target", "memo-t"}}, std::nullopt,
       FolderDeletePolicy::KeepContents, {"editor memo-s"}},
      {"link ends of another operation", "links.update",
       json{{"idempotency_key", "k"}, {"source", {{"memo_id", "memo-s"}}}}, std::nullopt,
       FolderDeletePolicy::KeepContents, {}},
      {"selection action link", "selections.create_action",
       json{{"idempotency_key", "k"}, {"link_to", {{"memo_id", "memo-l"}}}}, std::nullopt,
       FolderDeletePolicy::KeepContents, {"editor memo-l"}},
      {"upload commit owner, before and in the owner step", "uploads.commit", commit, std::nullopt,
       FolderDeletePolicy::KeepContents, {"editor memo-o", "editor memo-o"}},
      {"folder deletion that deletes memos", "folders.delete", folder_delete, std::nullopt,
       FolderDeletePolicy::DeleteMemos, {"editor memo-x", "editor memo-w"}},
      {"folder deletion that deletes all", "folders.delete", folder_delete, std::nullopt,
       FolderDeletePolicy::DeleteAll, {"editor memo-x", "editor memo-w"}},
      {"folder deletion that keeps memos", "folders.delete", folder_delete, std::nullopt,
       FolderDeletePolicy::KeepContents, {}},
      {"folder deletion of subfolders", "folders.delete", folder_delete, std::nullopt,
       FolderDeletePolicy::DeleteSubfolders, {}},
      {"memo batch deletion", "memos.delete_many", memo_delete, std::nullopt, FolderDeletePolicy::KeepContents,
       {"editor memo-y", "editor memo-s"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingServices fake;
    fake.admission_candidates = c.candidates;
    fake.folder_impact = folder_impact_of(c.folder_policy);
    fake.memo_impact = memo_impact;
    MutationServices s = fake.services();
    OperationDescriptor descriptor = unchanged_descriptor(c.operation);
    auto outcome = run_mutating_operation(s, context_of("client-a"), c.operation, c.arguments,
                                          descriptor);
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(fake.editor_checks(), c.editor_checks);
  }
}

TEST(MutationPipelineEditorChecks, OneDirtyEditorRefusesTheCallBeforeAnythingIsPrepared) {
  RecordingServices fake;
  fake.dirty_memos = {"memo-2"};
  auto outcome = fake.run("comments.create", json{{"idempotency_key", "k"},
                                                  {"memo_id", "memo-1"},
                                                  {"related_memos", {{{"memo_id", "memo-2"}}, {{"memo_id", "memo-3"}}}}});
  EXPECT_EQ(error_of(outcome), kDirty);
  EXPECT_EQ(fake.calls, (Calls{"gate", "receipt", "gate released", "admission ids", "editor memo-1", "editor memo-2"}));
}

TEST(MutationPipelineSteps, ADeletionRequestThatDoesNotDecodeEndsTheCallBeforeItsImpact) {
  RecordingServices fake;
  MutationServices s = fake.services();
  auto outcome = run_mutating_operation(s, context_of("client-a"), "folders.delete",
                                        json{{"folder_id", "folder-1"},
                                             {"expected_revision", "r"},
                                             {"expected_impact_revision", "i"},
                                             {"policy", "Delete_all"},
                                             {"idempotency_key", "k"}},
                                        unchanged_descriptor("folders.delete"));
  EXPECT_EQ(error_of(outcome).code, ErrorCode::InvalidArgument);
  EXPECT_EQ(error_of(outcome).message, "Arguments do not match the operation schema");
  EXPECT_EQ(error_of(outcome).details.value("argument_path", ""), "policy");
  EXPECT_EQ(fake.calls, (Calls{"gate", "receipt", "gate released", "admission ids"}));
}

// The catalogue's own descriptors give the checked arguments in their canonical form, which the pipeline decodes
// again.
TEST(MutationPipelineSteps, TheCatalogueFormOfTheFileAndDeletionRequestsDecodes) {
  const json owner = {{"memo_id", "memo-o"}, {"expected_revision", "r2"}};
  struct Case {
    const char* operation;
    json arguments;
    std::optional<std::size_t> retained;
    Calls editor_checks;
  };
  const std::vector<Case> cases = {
      {"uploads.begin", json{{"name", "a.txt"}, {"mime_type", "text/plain"}, {"idempotency_key", "k"}}, 1, {}},
      {"uploads.begin",
       json{{"name", "a.txt"}, {"mime_type", "text/plain"}, {"text", "whole"}, {"idempotency_key", "k"}},
       std::nullopt,
       {}},
      {"uploads.commit",
       json{{"upload_id", "u"}, {"expected_revision", "r1"}, {"owner", owner}, {"idempotency_key", "k"}},
       2,
       {"editor memo-o", "editor memo-o"}},
      {"documents.import", json{{"sources", json::array()}, {"idempotency_key", "k"}}, 0, {}},
      {"folders.delete",
       json{{"folder_id", "folder-1"},
            {"expected_revision", "r"},
            {"expected_impact_revision", "i"},
            {"policy", "delete_all"},
            {"idempotency_key", "k"}},
       std::nullopt,
       {"editor memo-x", "editor memo-w"}},
      {"memos.delete_many",
       json{{"sources", json::array()}, {"expected_impact_revision", "i"}, {"idempotency_key", "k"}},
       std::nullopt,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    const OperationDescriptor* descriptor = application_api_types::search_operation_table(c.operation);
    ASSERT_NE(descriptor, nullptr);
    RecordingServices fake;
    fake.folder_impact = folder_impact_of(FolderDeletePolicy::DeleteAll);
    MutationServices s = fake.services();
    auto outcome = run_mutating_operation(s, context_of("client-a"), c.operation, c.arguments, *descriptor);
    ASSERT_TRUE(outcome) << outcome.error().message();
    ASSERT_TRUE(fake.executed);
    ASSERT_EQ(fake.executed->retained_file_request.has_value(), c.retained.has_value());
    if (c.retained) {
      EXPECT_EQ(fake.executed->retained_file_request->index(), *c.retained);
    }
    EXPECT_EQ(fake.editor_checks(), c.editor_checks);
  }
}

TEST(MutationPipelineSteps, AFailingStepEndsTheCallAndNothingAfterItRuns) {
  const json plain = {{"idempotency_key", "k"}, {"memo_id", "memo-b"}};
  const json folder_delete = {{"folder_id", "folder-1"},   {"expected_revision", "r"}, {"expected_impact_revision", "i"},
                              {"policy", "delete_memos"}, {"idempotency_key", "k"}};
  const json memo_delete = {{"sources", json::array()}, {"expected_impact_revision", "i"}, {"idempotency_key", "k"}};
  struct Case {
    const char* failing;
    const char* operation;
    json arguments;
    ApiError error;
    Calls calls;
  };
  const Calls prepared = {"gate", "receipt", "gate released", "admission ids"};
  auto after_prepared = [&](Calls more) {
    Calls calls = prepared;
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
  };
  const std::vector<Case> cases = {
      {"gate", "memos.update", plain, ApiError::make(ErrorCode::Forbidden, "Client access is disabled or revoked", false),
       {"gate"}},
      {"receipt", "memos.update", plain, kGeneric, {"gate", "receipt", "gate released"}},
      {"admission ids", "memos.update", plain, kGeneric, prepared},
      {"revisions", "memos.update", plain, kGeneric, after_prepared({"revisions"})},
      {"folder impact", "folders.delete", folder_delete, kGeneric, after_prepared({"folder impact"})},
      {"memo impact", "memos.delete_many", memo_delete, kGeneric, after_prepared({"memo impact"})},
      {"assistant delete", "assistant.delete", json{{"idempotency_key", "k"}, {"chat_id", "chat-1"}}, kGeneric,
       after_prepared({"assistant delete chat-1"})},
      {"renderer", "memos.update", plain,
       ApiError::make(ErrorCode::CapabilityUnavailable, "Installed document renderer is unavailable or did not respond",
                      true),
       after_prepared({"editor memo-b", "renderer"})},
      {"second gate", "memos.update", plain,
       ApiError::make(ErrorCode::Forbidden, "Client access is disabled or revoked", false),
       after_prepared({"editor memo-b", "renderer", "gate"})},
      {"execute", "memos.update", plain, kGeneric,
       after_prepared({"editor memo-b", "renderer", "gate", "execute", "gate released"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    RecordingServices fake;
    fake.failing = c.failing;
    fake.admission_candidates = std::set<std::string>{"memo-a"};
    if (std::string_view(c.failing) != "revisions") fake.admission_candidates.reset();
    MutationServices s = fake.services();
    OperationDescriptor descriptor = unchanged_descriptor(c.operation);
    auto outcome = run_mutating_operation(s, context_of("client-a"), c.operation, c.arguments,
                                          descriptor);
    EXPECT_EQ(error_of(outcome), c.error);
    EXPECT_EQ(fake.calls, c.calls);
  }
}

TEST(MutationPipelinePlacement, APlacementWhileASyncRunsFailsAndRunsAfterwards) {
  const json arguments = {{"idempotency_key", "k"}, {"memo_id", "memo-b"}, {"folder_id", "shared-1"}};
  RecordingServices fake;
  fake.sync_running = true;
  auto refused = fake.run("memos.copy_to_shared_folder", arguments);
  EXPECT_EQ(error_of(refused), kGeneric);
  EXPECT_EQ(fake.calls,
            (Calls{"gate", "receipt", "gate released", "admission ids", "editor memo-b", "renderer", "sync lock"}));
  EXPECT_FALSE(fake.executed);

  fake.sync_running = false;
  fake.calls.clear();
  auto placed = fake.run("memos.copy_to_shared_folder", arguments);
  ASSERT_TRUE(placed) << placed.error().message();
  EXPECT_EQ(fake.calls, (Calls{"gate", "receipt", "gate released", "admission ids", "editor memo-b", "renderer",
                               "sync lock", "gate", "execute", "memos-changed", "placement observer",
                               "panel-notifications-changed", "automation-documents-changed", "gate released",
                               "sync lock released"}));
}

TEST(MutationPipelinePlacement, OnlyThePlacementOperationsTakeTheFolderSyncLock) {
  for (const char* operation : {"memos.copy_to_shared_folder", "memos.move_to_shared_folder",
                                "memos.cancel_shared_folder_move", "memos.move", "shared_folders.connect"}) {
    SCOPED_TRACE(operation);
    RecordingServices fake;
    ASSERT_TRUE(fake.run(operation, json{{"idempotency_key", "k"}}));
    const bool locked = std::find(fake.calls.begin(), fake.calls.end(), "sync lock") != fake.calls.end();
    EXPECT_EQ(locked, is_shared_folder_placement_operation(operation));
  }
}

TEST(MutationPipelineNotifications, EachOperationAnnouncesItsChangesInTheFixedOrder) {
  const json plan_resources = {{"operation_id", "op"},
                               {"resources",
                                {{{"kind", "plan"}, {"resource_id", "plan-1"}, {"revision", "deleted"}},
                                 {{"kind", "plan"}, {"resource_id", "plan-2"}, {"revision", "plan:7"}},
                                 {{"kind", "memo"}, {"resource_id", "memo-1"}, {"revision", "deleted"}},
                                 {{"kind", "plan"}, {"resource_id", 3}, {"revision", "deleted"}}}}};
  const json with_memo = {{"operation_id", "op"}, {"memo", {{"memo_id", "memo-1"}}}};
  struct Case {
    const char* operation;
    json result;
    std::vector<std::string> owners;
    Calls notifications;
  };
  const std::vector<Case> cases = {
      {"labels.create", json{{"operation_id", "op"}}, {},
       {"memos-changed", "panel-notifications-changed", "automation-documents-changed"}},
      {"plans.delete", plan_resources, {},
       {"forget plan-1", "memos-changed", "panel-notifications-changed", "automation-documents-changed"}},
      {"plans.update", plan_resources, {},
       {"forget plan-1", "forget plan-2", "memos-changed", "panel-notifications-changed",
        "automation-documents-changed"}},
      {"memos.update", plan_resources, {},
       {"forget plan-1", "forget plan-2", "memos-changed", "panel-notifications-changed",
        "automation-documents-changed"}},
      {"recovery.discard", json{{"operation_id", "op"}}, {},
       {"editing-conflicts-changed", "memos-changed", "panel-notifications-changed", "automation-documents-changed"}},
      {"assistant.delete", json{{"operation_id", "op"}}, {"report-1", "report-2"},
       {"release internal:report-1", "release internal:report-2", "assistant-updated", "memos-changed",
        "panel-notifications-changed", "automation-documents-changed"}},
      {"assistant.create", json{{"operation_id", "op"}}, {},
       {"assistant-updated", "memos-changed", "panel-notifications-changed", "automation-documents-changed"}},
      {"reports.mark_viewed", json{{"operation_id", "op"}}, {},
       {"assistant-updated", "memos-changed", "panel-notifications-changed", "agent reports",
        "automation-documents-changed"}},
      {"reports.delete", json{{"operation_id", "op"}}, {},
       {"assistant-updated", "memos-changed", "panel-notifications-changed", "agent reports",
        "automation-documents-changed"}},
      {"memos.move_to_shared_folder", json{{"operation_id", "op"}}, {},
       {"memos-changed", "placement observer", "panel-notifications-changed", "automation-documents-changed"}},
      {"drawings.save", with_memo, {},
       {"memos-changed", "reclaim drawings", "memo-files-changed", "panel-notifications-changed", "reindex memo-1",
        "automation-documents-changed"}},
      {"attachments.remove_many",
       json{{"operation_id", "op"}, {"references", {"files/a.png", 4, "files/b.png"}}}, {},
       {"memos-changed", "reclaim attachments [files/a.png;files/b.png;]", "memo-files-changed",
        "panel-notifications-changed", "automation-documents-changed"}},
      {"attachments.remove_many", json{{"operation_id", "op"}}, {},
       {"memos-changed", "reclaim attachments []", "memo-files-changed", "panel-notifications-changed",
        "automation-documents-changed"}},
      {"attachments.remove", json{{"operation_id", "op"}, {"reference", "files/a.png"}}, {},
       {"memos-changed", "reclaim attachments [files/a.png;]", "memo-files-changed", "panel-notifications-changed",
        "automation-documents-changed"}},
      {"attachments.remove", json{{"operation_id", "op"}, {"reference", 7}}, {},
       {"memos-changed", "memo-files-changed", "panel-notifications-changed", "automation-documents-changed"}},
      {"uploads.commit", with_memo, {},
       {"memos-changed", "memo-files-changed", "panel-notifications-changed", "reindex memo-1",
        "automation-documents-changed"}},
      {"notifications.mark_read", json{{"operation_id", "op"}}, {},
       {"memos-changed", "panel-notifications-changed", "agent reports", "automation-documents-changed"}},
      {"notifications.dismiss", json{{"operation_id", "op"}}, {},
       {"memos-changed", "panel-notifications-changed", "agent reports", "automation-documents-changed"}},
      {"memos.delete_many", json{{"operation_id", "op"}}, {},
       {"memos-changed", "panel-notifications-changed", "agent reports", "automation-documents-changed"}},
      {"memos.create", json{{"operation_id", "op"}, {"memo", {{"memo_id", 9}}}}, {},
       {"memos-changed", "panel-notifications-changed", "automation-documents-changed"}},
      {"memos.create", json::array(), {},
       {"memos-changed", "panel-notifications-changed", "automation-documents-changed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    RecordingServices fake;
    fake.result = c.result;
    fake.chat_owners = c.owners;
    MutationServices s = fake.services();
    OperationDescriptor descriptor = unchanged_descriptor(c.operation);
    // The deletion requests decode; their impacts name no memo.
    json arguments = {{"idempotency_key", "k"}};
    if (std::string_view(c.operation) == "memos.delete_many") {
      arguments = {{"sources", json::array()}, {"expected_impact_revision", "i"}, {"idempotency_key", "k"}};
    } else if (std::string_view(c.operation) == "uploads.commit") {
      arguments = {{"upload_id", "u"},
                   {"expected_revision", "r"},
                   {"owner", {{"memo_id", "memo-1"}, {"expected_revision", "r"}}},
                   {"idempotency_key", "k"}};
    }
    auto outcome = run_mutating_operation(s, context_of("client-a"), c.operation, arguments,
                                          descriptor);
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(*outcome, c.result);
    EXPECT_EQ(fake.notifications(), c.notifications);
  }
}

TEST(MutationPipelineNotifications, MarkingNotificationsReadAnnouncesThePanelBeforeTheAgentReports) {
  RecordingServices fake;
  ASSERT_TRUE(fake.run("notifications.mark_read", json{{"idempotency_key", "k"}}));
  const Calls notifications = fake.notifications();
  auto panel = std::find(notifications.begin(), notifications.end(), "panel-notifications-changed");
  auto reports = std::find(notifications.begin(), notifications.end(), "agent reports");
  ASSERT_NE(panel, notifications.end());
  ASSERT_NE(reports, notifications.end());
  EXPECT_LT(panel, reports);
}

TEST(MutationPipelineNotifications, AFailedAliasReclamationDoesNotFailTheCall) {
  for (const char* operation : {"drawings.save", "attachments.remove_many"}) {
    SCOPED_TRACE(operation);
    RecordingServices fake;
    fake.failing = "reclaim";
    auto outcome = fake.run(operation, json{{"idempotency_key", "k"}});
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(fake.notifications().back(), "automation-documents-changed");
  }
}

}  // namespace
}  // namespace quillet::application_api
