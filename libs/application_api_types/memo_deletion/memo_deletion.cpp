#include "application_api_types/memo_deletion/memo_deletion.h"

#include "application_api_types/contract.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kMemoDeletionModule = "memo_deletion";
}

const json::UnitEnumSpec& describe(const MemoDeleteRelated*) {
  static const auto spec = json::unit_enum<MemoDeleteRelated>(
                               "MemoDeleteRelated", {"keep", "pipeline_records", "pipeline_records_and_reports"})
                               .api_module(kMemoDeletionModule)
                               .describe_as("The dispositions already used by normal/reminder/agent source deletion.");
  return spec;
}

const json::RecordSpec& describe(const MemoDeleteSource*) {
  static const auto spec = json::record<MemoDeleteSource>("MemoDeleteSource", json::closed)
                               .api_module(kMemoDeletionModule)
                               .field<&MemoDeleteSource::memo_id>("memo_id")
                               .field<&MemoDeleteSource::related>("related")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoDeletePreviewRequest*) {
  static const auto spec = json::record<MemoDeletePreviewRequest>("MemoDeletePreviewRequest", json::closed)
                               .api_module(kMemoDeletionModule)
                               .field<&MemoDeletePreviewRequest::sources>("sources")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoDeleteObservedSource*) {
  static const auto spec = json::record<MemoDeleteObservedSource>("MemoDeleteObservedSource", json::open)
                               .api_module(kMemoDeletionModule)
                               .field<&MemoDeleteObservedSource::memo>("memo")
                               .field<&MemoDeleteObservedSource::related>("related")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoDeleteImpact*) {
  using I = MemoDeleteImpact;
  static const auto spec = json::record<I>("MemoDeleteImpact", json::open)
                               .api_module(kMemoDeletionModule)
                               .field<&I::sources>("sources")
                               .field<&I::impact_revision>("impact_revision")
                               .field<&I::affected_resources>("affected_resources")
                               .field<&I::deleted_memo_ids>("deleted_memo_ids")
                               .field<&I::deleted_report_ids>("deleted_report_ids")
                               .field<&I::retained_report_ids>("retained_report_ids")
                               .field<&I::retained_pipeline_memo_ids>("retained_pipeline_memo_ids")
                               .field<&I::removed_plan_ids>("removed_plan_ids")
                               .field<&I::blocked_memo_ids>("blocked_memo_ids")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoDeleteSourcePrecondition*) {
  using P = MemoDeleteSourcePrecondition;
  static const auto spec = json::record<P>("MemoDeleteSourcePrecondition", json::closed)
                               .api_module(kMemoDeletionModule)
                               .field<&P::memo_id>("memo_id")
                               .field<&P::expected_revision>("expected_revision")
                               .field<&P::related>("related")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoDeleteManyRequest*) {
  using R = MemoDeleteManyRequest;
  static const auto spec = json::record<R>("MemoDeleteManyRequest", json::closed)
                               .api_module(kMemoDeletionModule)
                               .field<&R::sources>("sources")
                               .field<&R::expected_impact_revision>("expected_impact_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoDeleteManyResult*) {
  using R = MemoDeleteManyResult;
  static const auto spec = json::record<R>("MemoDeleteManyResult", json::open)
                               .api_module(kMemoDeletionModule)
                               .field<&R::receipt>("receipt", json::flatten)
                               .field<&R::deleted_memo_ids>("deleted_memo_ids")
                               .field<&R::deleted_report_ids>("deleted_report_ids")
                               .field<&R::retained_report_ids>("retained_report_ids")
                               .field<&R::retained_pipeline_memo_ids>("retained_pipeline_memo_ids")
                               .field<&R::removed_plan_ids>("removed_plan_ids")
                               .build();
  return spec;
}

std::vector<OperationDescriptor> build_memo_deletion_operations() {
  constexpr std::string_view kPreviewDescription =
      "Preview the complete deletion of distinct live memo sources, including review drafts. Choose related=keep "
      "for a normal memo/draft, pipeline_records for a reminder source, or pipeline_records_and_reports for an "
      "agent source. Pipeline records with independent plans survive. Returns exact affected versions, retained "
      "reports and active/queued blockers. No effects; reread after changes.";
  constexpr std::string_view kDeleteDescription =
      "Recoverably delete the exact previewed memo set in one atomic operation, including explicitly selected "
      "review drafts without promotion. Supply each observed source revision/disposition and the complete impact "
      "revision from memos.delete_preview. Dirty affected editors, active jobs or changed related records refuse "
      "the entire set. Shared attachments and retained reports survive; retry the original request/key after a "
      "lost reply. No implicit splitting or selected-count quota. Trash access is excluded.";
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(2);
  descriptors.push_back(describe_operation({"memos.delete_preview", kPreviewDescription, "live_memos", Effect::Read,
                                            ResultKind::MemoDeleteImpact, ResourceKind::Memo,
                                            MemoCitationEffect::Read, false, false},
                                           request_contract<MemoDeletePreviewRequest>(),
                                           result_contract<MemoDeleteImpact>()));
  descriptors.push_back(describe_operation({"memos.delete_many", kDeleteDescription, "live_memos", Effect::Write,
                                            ResultKind::Mutation, std::nullopt, std::nullopt, true, true},
                                           request_contract<MemoDeleteManyRequest>(),
                                           result_contract<MemoDeleteManyResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
