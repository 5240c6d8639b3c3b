// The arguments of `attachments.list`: one memo's attachment files, a page at a time.
#pragma once

#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct AttachmentListRequest {
  std::string memo_id;
  std::optional<core::json::Size> limit;  // none leaves the page size to the page builder
  std::optional<std::string> cursor;      // the `next_cursor` of the previous page; none for the first
  bool operator==(const AttachmentListRequest&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentListRequest*);

// Reads the arguments strictly (an object of the three keys, or an array of exactly three values); any mismatch
// is INVALID_ARGUMENT "Arguments do not match the operation schema" with the reader's text and path.
std::expected<AttachmentListRequest, core::ApiError> read_attachment_list_request(nlohmann::json arguments);

}  // namespace quillet::application_api_types
