// The generic page request of `drafts.list`, `tags.list`, `categories.list` and `assistant.list`.
#pragma once

#include <optional>
#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

struct PageRequest {
  core::json::Size limit = 50;        // the serving operation enforces its range
  std::optional<std::string> cursor;  // the previous page's continuation cursor; none for the first page
  std::optional<std::string> query;   // a text query whose use each serving operation fixes
  bool operator==(const PageRequest&) const = default;
};
const core::json::RecordSpec& describe(const PageRequest*);

}  // namespace quillet::application_api_types
