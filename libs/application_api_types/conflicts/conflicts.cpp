#include "application_api_types/conflicts/conflicts.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kConflictsModule = "conflicts";
}

const json::UnitEnumSpec& describe(const ConflictContentPart*) {
  static const auto spec =
      json::unit_enum<ConflictContentPart>("ConflictContentPart", {"markdown", "metadata"}).api_module(kConflictsModule);
  return spec;
}

// The conflict requests are read by the common argument reading of the memo database, which reports an unknown
// or repeated member at the record that holds it ("." at the top), not at the member's key.
const json::RecordSpec& describe(const ConflictGetRequest*) {
  static const auto spec = json::record<ConflictGetRequest>("ConflictGetRequest", json::closed)
                               .api_module(kConflictsModule)
                               .unknown_keys_at_record()
                               .field<&ConflictGetRequest::conflict_id>("conflict_id")
                               .field<&ConflictGetRequest::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictReadRequest*) {
  static const auto spec = json::record<ConflictReadRequest>("ConflictReadRequest", json::closed)
                               .api_module(kConflictsModule)
                               .unknown_keys_at_record()
                               .field<&ConflictReadRequest::conflict_id>("conflict_id")
                               .field<&ConflictReadRequest::expected_revision>("expected_revision")
                               .field<&ConflictReadRequest::variant_id>("variant_id")
                               .field<&ConflictReadRequest::part>("part")
                               .field<&ConflictReadRequest::offset>("offset")
                               .field<&ConflictReadRequest::length>("length")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictVariant*) {
  static const auto spec = json::record<ConflictVariant>("ConflictVariant", json::open)
                               .api_module(kConflictsModule)
                               .field<&ConflictVariant::variant_id>("variant_id")
                               .field<&ConflictVariant::label>("label")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictSnapshot*) {
  static const auto spec = json::record<ConflictSnapshot>("ConflictSnapshot", json::open)
                               .api_module(kConflictsModule)
                               .field<&ConflictSnapshot::conflict_id>("conflict_id")
                               .field<&ConflictSnapshot::revision>("revision")
                               .field<&ConflictSnapshot::variants>("variants")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
