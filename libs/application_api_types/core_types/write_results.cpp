#include "application_api_types/core_types/write_results.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const ExactEditCommitProof*) {
  using P = ExactEditCommitProof;
  static const auto spec = json::record<P>("ExactEditCommitProof", json::closed)
                               .api_module("")
                               .describe_as(
                                   "Compact original-transaction evidence. Contains no document text and does\n"
                                   "not make a replayed receipt evidence of a later live revision.")
                               .field<&P::version>("version")
                               .field<&P::text_layer>("text_layer")
                               .field<&P::before_revision>("before_revision")
                               .field<&P::after_revision>("after_revision")
                               .field<&P::before_content_digest>("before_content_digest")
                               .field<&P::after_content_digest>("after_content_digest")
                               .field<&P::before_byte_count>("before_byte_count")
                               .field<&P::after_byte_count>("after_byte_count")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DestinationMissingWarning*) {
  static const auto spec = json::record<DestinationMissingWarning>("DestinationMissingWarning", json::closed)
                               .field<&DestinationMissingWarning::folder_id>("folder_id")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const MutationWarning*) {
  static const auto spec =
      json::tagged<MutationWarning>(
          "MutationWarning", "code", json::closed,
          {json::alternative<DestinationMissingWarning>("DESTINATION_MISSING", "DestinationMissing")})
          .api_module("");
  return spec;
}

const json::RecordSpec& describe(const ResourceVersion*) {
  static const auto spec = json::record<ResourceVersion>("ResourceVersion", json::closed)
                               .api_module("")
                               .field<&ResourceVersion::resource_id>("resource_id")
                               .field<&ResourceVersion::revision>("revision")
                               .field<&ResourceVersion::kind>("kind")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MutationMemo*) {
  using M = MutationMemo;
  static const auto spec = json::record<M>("MutationMemo", json::open)
                               .api_module("")
                               .field<&M::memo_id>("memo_id")
                               .field<&M::revision>("revision")
                               .field<&M::title>("title")
                               .field<&M::source>("source")
                               .field<&M::lifecycle>("lifecycle")
                               .field<&M::expires_at>("expires_at")
                               .field<&M::capabilities>("capabilities")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MutationResult*) {
  using R = MutationResult;
  static const auto spec = json::record<R>("MutationResult", json::open)
                               .api_module("")
                               .field<&R::operation_id>("operation_id")
                               .field<&R::affected_ids>("affected_ids")
                               .field<&R::memo>("memo")
                               .field<&R::status>("status")
                               .field<&R::warnings>("warnings", json::defaulted)
                               .field<&R::resources>("resources", json::defaulted)
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
