#include "application_api_types/memo_deletion/memo_deletion.h"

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

}  // namespace quillet::application_api_types
