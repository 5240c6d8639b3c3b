#include "application_api_types/core_types/attachment_list_request.h"

#include <utility>

#include "core/api_args.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const AttachmentListRequest*) {
  using R = AttachmentListRequest;
  static const auto spec = json::record<R>("AttachmentListRequest", json::closed)
                               .api_module("attachments")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::limit>("limit")
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

std::expected<AttachmentListRequest, core::ApiError> read_attachment_list_request(nlohmann::json arguments) {
  return core::decode_arguments<AttachmentListRequest>(std::move(arguments));
}

}  // namespace quillet::application_api_types
