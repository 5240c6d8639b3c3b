// The rendered state of one mounted view, in the least form that the views.get answer needs to name it: its
// `kind` (for example "navigation") and the state's other members taken as they come. The full tagged state with
// its per-view members is declared with the view state records; this one publishes the same "ViewState" name.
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
