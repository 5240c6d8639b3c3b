#include "application_api_types/references/reference_records.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kReferenceRecordsModule = "references";
}

const json::RecordSpec& describe(const MemoReferenceOwner*) {
  static const auto spec = json::record<MemoReferenceOwner>("MemoReferenceOwner", json::open)
                               .api_module(kReferenceRecordsModule)
                               .field<&MemoReferenceOwner::memo_id>("memo_id")
                               .field<&MemoReferenceOwner::text_layer>("text_layer")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AgentReferenceOwner*) {
  static const auto spec = json::record<AgentReferenceOwner>("AgentReferenceOwner", json::open)
                               .api_module(kReferenceRecordsModule)
                               .field<&AgentReferenceOwner::report_id>("report_id")
                               .field<&AgentReferenceOwner::memo_id>("memo_id")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const ReferenceOwner*) {
  static const auto spec = json::tagged<ReferenceOwner>("ReferenceOwner", "kind", json::open,
                                                        {json::alternative<MemoReferenceOwner>("memo", "Memo"),
                                                         json::alternative<AgentReferenceOwner>("agent", "Agent")})
                               .api_module(kReferenceRecordsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ReferenceDirection*) {
  static const auto spec = json::unit_enum<ReferenceDirection>("ReferenceDirection", {"outgoing", "incoming"})
                               .api_module(kReferenceRecordsModule);
  return spec;
}

const json::RecordSpec& describe(const ReferenceOccurrence*) {
  using O = ReferenceOccurrence;
  static const auto spec = json::record<O>("ReferenceOccurrence", json::open)
                               .api_module(kReferenceRecordsModule)
                               .field<&O::owner>("owner")
                               .field<&O::revision>("revision")
                               .field<&O::reference>("reference")
                               .field<&O::target>("target")
                               .field<&O::offset>("offset")
                               .field<&O::length>("length")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
