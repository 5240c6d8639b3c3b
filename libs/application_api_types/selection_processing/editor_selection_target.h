// An exact live selection in an open editor, pinned by the selection revision the caller observed.
#pragma once

#include <string>

#include "application_api_types/shared/shared_records.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Closed. The selection revision is the ephemeral revision of the live range, not a stored selection's identity.
struct EditorSelectionTarget {
  EditorMutationTarget target;
  std::string expected_selection_revision;
  bool operator==(const EditorSelectionTarget&) const = default;
};
const core::json::RecordSpec& describe(const EditorSelectionTarget*);

}  // namespace quillet::application_api_types
