#include "application_api_types/links/fragment_links.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kFragmentLinksModule = "links";
}

const json::RecordSpec& describe(const ExistingFragmentTarget*) {
  static const auto spec = json::record<ExistingFragmentTarget>("ExistingFragmentTarget", json::closed)
                               .field<&ExistingFragmentTarget::selection_id>("selection_id")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const FragmentTarget*) {
  static const auto spec = json::tagged<FragmentTarget>("FragmentTarget", "kind", json::closed,
                                                        {json::alternative<ExactSelectionTarget>("exact"),
                                                         json::alternative<RangeSelectionTarget>("range"),
                                                         json::alternative<ExistingFragmentTarget>("existing")})
                               .api_module(kFragmentLinksModule);
  return spec;
}

const json::RecordSpec& describe(const FragmentCreateEndpoint*) {
  using E = FragmentCreateEndpoint;
  static const auto spec =
      json::record<E>("FragmentCreateEndpoint", json::closed)
          .api_module(kFragmentLinksModule)
          .field<&E::memo_id>("memo_id")
          .field<&E::expected_revision>("expected_revision")
          .field<&E::text_layer>("text_layer", json::defaulted)
          .field<&E::target>("target",
                             json::doc("Range offsets address the complete working candidate, or the observed\n"
                                       "persisted layer when no candidate is supplied, in UTF-8 bytes."))
          .field<&E::comment>("comment")
          .field<&E::document>("document", json::defaulted, json::omit_none, json::no_schema_default)
          .build();
  return spec;
}

const json::RecordSpec& describe(const FragmentLinkCreateRequest*) {
  using R = FragmentLinkCreateRequest;
  static const auto spec = json::record<R>("FragmentLinkCreateRequest", json::closed)
                               .api_module(kFragmentLinksModule)
                               .field<&R::source>("source")
                               .field<&R::target>("target")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const CreatedFragment*) {
  using F = CreatedFragment;
  static const auto spec = json::record<F>("CreatedFragment", json::open)
                               .api_module(kFragmentLinksModule)
                               .field<&F::memo_id>("memo_id")
                               .field<&F::selection_id>("selection_id")
                               .field<&F::revision>("revision")
                               .field<&F::text_layer>("text_layer")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FragmentLinkResult*) {
  using R = FragmentLinkResult;
  static const auto spec = json::record<R>("FragmentLinkResult", json::open)
                               .api_module(kFragmentLinksModule)
                               .field<&R::receipt>("receipt", json::flatten)
                               .field<&R::source>("source")
                               .field<&R::target>("target")
                               .field<&R::link>("link")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
