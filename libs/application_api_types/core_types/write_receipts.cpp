#include "application_api_types/core_types/write_receipts.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const DocumentEditResult*) {
  using R = DocumentEditResult;
  static const auto spec = json::record<R>("DocumentEditResult", json::open)
                               .api_module("")
                               .field<&R::receipt>("receipt", json::flatten)
                               .field<&R::exact_edit_proof>("exact_edit_proof", json::omit_none)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentWriteResult*) {
  using R = DocumentWriteResult;
  static const auto spec =
      json::record<R>("DocumentWriteResult", json::open)
          .api_module("")
          .field<&R::receipt>("receipt", json::flatten)
          .field<&R::body_commit_proof>("body_commit_proof", json::omit_none)
          .field<&R::plan>("plan", json::omit_none,
                           json::doc("A whole-memo plan committed atomically with creation, when requested."))
          .field<&R::memo_snapshot>("memo_snapshot", json::omit_none)
          .field<&R::plan_count>("plan_count", json::omit_none,
                                 json::doc("Number of live schedules observed in the same transaction."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const TextLayerSelectionResult*) {
  using R = TextLayerSelectionResult;
  static const auto spec = json::record<R>("TextLayerSelectionResult", json::open)
                               .api_module("")
                               .field<&R::receipt>("receipt", json::flatten)
                               .field<&R::body_preservation_proofs>(
                                   "body_preservation_proofs", json::defaulted, json::omit_empty, json::max_length(2),
                                   json::doc("Unchanged layer bytes verified inside the selection transaction."))
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoUpdateResult*) {
  using R = MemoUpdateResult;
  static const auto spec =
      json::record<R>("MemoUpdateResult", json::open)
          .api_module("")
          .field<&R::receipt>("receipt", json::flatten)
          .field<&R::memo_snapshot>("memo_snapshot", json::omit_none,
                                    json::doc("Actual metadata after the same committed transaction; absent in old "
                                              "receipts."))
          .field<&R::body_preservation_proof>("body_preservation_proof", json::omit_none)
          .field<&R::plan_count>("plan_count", json::omit_none)
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
