#include "application_api_types/links/link_records.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kLinksModule = "links";
}

const json::UnitEnumSpec& describe(const LinkKind*) {
  static const auto spec = json::unit_enum<LinkKind>("LinkKind", {"memo", "selection"}).api_module(kLinksModule);
  return spec;
}

const json::RecordSpec& describe(const LinkOwner*) {
  static const auto spec = json::record<LinkOwner>("LinkOwner", json::open)
                               .api_module(kLinksModule)
                               .field<&LinkOwner::memo_id>("memo_id")
                               .field<&LinkOwner::selection_id>("selection_id")
                               .field<&LinkOwner::revision>("revision")
                               .field<&LinkOwner::anchor_present>("anchor_present")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LinkSnapshot*) {
  static const auto spec = json::record<LinkSnapshot>("LinkSnapshot", json::open)
                               .api_module(kLinksModule)
                               .field<&LinkSnapshot::link_id>("link_id")
                               .field<&LinkSnapshot::revision>("revision")
                               .field<&LinkSnapshot::kind>("kind")
                               .field<&LinkSnapshot::left>("left")
                               .field<&LinkSnapshot::right>("right")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LinkPage*) {
  static const auto spec = json::record<LinkPage>("LinkPage", json::open)
                               .api_module(kLinksModule)
                               .field<&LinkPage::items>("items")
                               .field<&LinkPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LinkPageRequest*) {
  using R = LinkPageRequest;
  static const auto spec = json::record<R>("LinkPageRequest", json::closed)
                               .api_module(kLinksModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::selection_id>("selection_id")
                               .field<&R::kind>("kind")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
