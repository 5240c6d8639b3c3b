#include "application_api_types/links/link_requests.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kLinkRequestsModule = "links";
}

const json::RecordSpec& describe(const LinkCreateRequest*) {
  using R = LinkCreateRequest;
  static const auto spec = json::record<R>("LinkCreateRequest", json::closed)
                               .api_module(kLinkRequestsModule)
                               .field<&R::source>("source")
                               .field<&R::target>("target")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LinkCreateManyRequest*) {
  using R = LinkCreateManyRequest;
  static const auto spec = json::record<R>("LinkCreateManyRequest", json::closed)
                               .api_module(kLinkRequestsModule)
                               .field<&R::sources>("sources")
                               .field<&R::target>("target")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LinkRemoveRequest*) {
  using R = LinkRemoveRequest;
  static const auto spec = json::record<R>("LinkRemoveRequest", json::closed)
                               .api_module(kLinkRequestsModule)
                               .field<&R::source>("source")
                               .field<&R::target>("target")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LinkRemoval*) {
  using R = LinkRemoval;
  static const auto spec = json::record<R>("LinkRemoval", json::closed)
                               .api_module(kLinkRequestsModule)
                               .field<&R::link_id>("link_id")
                               .field<&R::source>("source")
                               .field<&R::target>("target")
                               .field<&R::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LinkRemoveManyRequest*) {
  using R = LinkRemoveManyRequest;
  static const auto spec = json::record<R>("LinkRemoveManyRequest", json::closed)
                               .api_module(kLinkRequestsModule)
                               .field<&R::items>("items", json::min_length(1))
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
