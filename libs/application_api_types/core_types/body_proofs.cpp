#include "application_api_types/core_types/body_proofs.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const BodyCommitProof*) {
  using P = BodyCommitProof;
  static const auto spec =
      json::record<P>("BodyCommitProof", json::closed)
          .api_module("")
          .describe_as("Original-transaction proof of persisted full-write bytes, without body text.")
          .field<&P::version>("version")
          .field<&P::text_layer>("text_layer")
          .field<&P::revision>("revision")
          .field<&P::content_digest>("content_digest")
          .field<&P::byte_count>("byte_count")
          .build();
  return spec;
}

const json::RecordSpec& describe(const BodyPreservationProof*) {
  using P = BodyPreservationProof;
  static const auto spec =
      json::record<P>("BodyPreservationProof", json::closed)
          .api_module("")
          .describe_as("Emitted only when the native transaction verifies identical before/after bytes.")
          .field<&P::version>("version")
          .field<&P::text_layer>("text_layer")
          .field<&P::before_revision>("before_revision")
          .field<&P::revision>("revision")
          .field<&P::content_digest>("content_digest")
          .field<&P::byte_count>("byte_count")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
