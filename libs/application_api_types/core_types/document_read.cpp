#include "application_api_types/core_types/document_read.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kTextLayerDoc = "Saved memos use source. Drafts support source and processed layers.";
}

const json::RecordSpec& describe(const RangeRequest*) {
  using R = RangeRequest;
  static const auto spec = json::record<R>("RangeRequest", json::closed)
                               .api_module("")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::text_layer>("text_layer", json::defaulted, json::doc(kTextLayerDoc))
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::offset>("offset")
                               .field<&R::length>("length")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentSnapshot*) {
  using S = DocumentSnapshot;
  static const auto spec =
      json::record<S>("DocumentSnapshot", json::closed)
          .api_module("")
          .field<&S::memo>("memo")
          .field<&S::text_layer>("text_layer")
          .field<&S::markdown>("markdown")
          .field<&S::content_digest>("content_digest")
          .field<&S::byte_count>("byte_count")
          .field<&S::complete>("complete")
          .field<&S::next_offset>("next_offset",
                                  json::doc("Next UTF-8 byte offset at this memo revision; null means end of body."))
          .field<&S::offset>("offset")
          .field<&S::offset_encoding>("offset_encoding")
          .field<&S::state>("state")
          .build();
  return spec;
}

const json::RecordSpec& describe(const ValidateRequest*) {
  using R = ValidateRequest;
  static const auto spec = json::record<R>("ValidateRequest", json::closed)
                               .api_module("")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::text_layer>("text_layer", json::defaulted)
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::candidate>("candidate")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ValidationResult*) {
  using R = ValidationResult;
  static const auto spec = json::record<R>("ValidationResult", json::open)
                               .api_module("")
                               .field<&R::valid>("valid")
                               .field<&R::content_digest>("content_digest")
                               .field<&R::byte_count>("byte_count")
                               .field<&R::changed>("changed")
                               .field<&R::dialect>("dialect")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
