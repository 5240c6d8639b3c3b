#include "application_api_types/drawings/file_contracts.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const AttachmentPrecondition*) {
  static const auto spec = json::record<AttachmentPrecondition>("AttachmentPrecondition", json::closed)
                               .api_module("attachments")
                               .field<&AttachmentPrecondition::attachment_id>("attachment_id")
                               .field<&AttachmentPrecondition::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentReadRequest*) {
  static const auto spec =
      json::record<AttachmentReadRequest>("AttachmentReadRequest", json::closed)
          .api_module("attachments")
          .field<&AttachmentReadRequest::memo_id>("memo_id")
          .field<&AttachmentReadRequest::attachment_id>("attachment_id")
          .field<&AttachmentReadRequest::expected_revision>(
              "expected_revision", json::doc("The matching attachment item's revision from attachments.list, not its "
                                             "owner_revision (the memo version)."))
          .field<&AttachmentReadRequest::offset>("offset", json::defaulted)
          .field<&AttachmentReadRequest::length>("length")
          .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentSnapshot*) {
  static const auto spec = json::record<AttachmentSnapshot>("AttachmentSnapshot", json::open).api_module("attachments").build();
  return spec;
}

const json::RecordSpec& describe(const DrawingSaveResult*) {
  static const auto spec = json::record<DrawingSaveResult>("DrawingSaveResult", json::open).api_module("attachments").build();
  return spec;
}

}  // namespace quillet::application_api_types
