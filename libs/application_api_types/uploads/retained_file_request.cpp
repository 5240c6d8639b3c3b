#include "application_api_types/uploads/retained_file_request.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::AdjacentSpec& describe(const RetainedFileRequest*) {
  static const auto spec =
      json::adjacent<RetainedFileRequest>("RetainedFileRequest", "operation", "arguments",
                                          {json::data_alternative<DocumentImportRequest>("documents.import"),
                                           json::data_alternative<UploadBeginRequest>("uploads.begin"),
                                           json::data_alternative<UploadCommitRequest>("uploads.commit")})
          .api_module("uploads")
          .describe_as("Retain metadata/handles needed for cold file retries, never binary chunks.");
  return spec;
}

}  // namespace quillet::application_api_types
