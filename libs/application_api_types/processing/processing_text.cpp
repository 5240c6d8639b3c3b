#include "application_api_types/processing/processing_text.h"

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

const json::RecordSpec& describe(const ProcessingTextReadResult*) {
  static const auto spec = json::record<ProcessingTextReadResult>("ProcessingTextReadResult", json::open)
                               .api_module("processing")
                               .field<&ProcessingTextReadResult::processing_id>("processing_id")
                               .field<&ProcessingTextReadResult::part>("part")
                               .field<&ProcessingTextReadResult::snapshot>("snapshot")
                               .field<&ProcessingTextReadResult::offset>("offset")
                               .field<&ProcessingTextReadResult::text>("text")
                               .field<&ProcessingTextReadResult::chunk_sha256>("chunk_sha256")
                               .field<&ProcessingTextReadResult::next_offset>("next_offset")
                               .field<&ProcessingTextReadResult::complete>("complete")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
