// The rendered state of one mounted view as the views.get answer names it: its `kind` (for example "navigation"),
// published under the name "ViewState". Reading skips the state's other members.
#pragma once

#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

struct ViewState {
  std::string kind;
  bool operator==(const ViewState&) const = default;
};
const core::json::RecordSpec& describe(const ViewState*);

}  // namespace quillet::application_api_types
