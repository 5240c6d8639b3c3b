#include "application_api_types/core_types/record_conversions.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const LinkEndpointPrecondition*) {
  using P = LinkEndpointPrecondition;
  static const auto spec = json::record<P>("LinkEndpointPrecondition", json::closed)
                               .api_module("links")
                               .field<&P::memo_id>("memo_id")
                               .field<&P::selection_id>("selection_id")
                               .field<&P::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ProvidedExportSource*) {
  using S = ProvidedExportSource;
  static const auto spec =
      json::record<S>("ProvidedExportSource", json::closed)
          .api_module("exports")
          .field<&S::markdown>("markdown")
          .field<&S::title>("title", json::defaulted)
          .field<&S::memo_context>("memo_context",
                                   json::doc("Authorizes owned references only; the provided text never updates it."))
          .build();
  return spec;
}

const json::UntaggedSpec& describe(const PresselSource*) {
  static const auto spec =
      json::untagged<PresselSource>("PresselSource").api_module("exports").members_named({"Memo", "Provided"});
  return spec;
}

LinkEndpoint link_endpoint(const LinkEndpointPrecondition& endpoint) {
  return {endpoint.memo_id, endpoint.selection_id};
}

std::optional<MemoPrecondition> memo_precondition(const PresselSource& source) {
  if (const auto* memo = std::get_if<MemoExportSource>(&source))
    return MemoPrecondition{memo->memo_id, memo->expected_revision};
  return std::get<ProvidedExportSource>(source).memo_context;
}

}  // namespace quillet::application_api_types
