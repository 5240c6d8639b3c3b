#include "application_api_types/outputs/processing_text_records.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::UnitEnumSpec& describe(const ProcessingTextPart*) {
  static const auto spec = json::unit_enum<ProcessingTextPart>("ProcessingTextPart", {"input", "output", "original"})
                               .api_module("processing");
  return spec;
}

const json::RecordSpec& describe(const ProcessingTextSnapshot*) {
  static const auto spec = json::record<ProcessingTextSnapshot>("ProcessingTextSnapshot", json::open)
                               .api_module("processing")
                               .field<&ProcessingTextSnapshot::revision>("revision")
                               .field<&ProcessingTextSnapshot::byte_count>("byte_count")
                               .field<&ProcessingTextSnapshot::sha256>("sha256")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
