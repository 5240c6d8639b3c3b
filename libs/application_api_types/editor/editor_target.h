// The live editor an edit or a save is bound to, and how delivering a change to the open editors went. Kept apart
// from the editor contracts so that the records of other domains can name them cheaply.
#pragma once

#include <string>

#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One live editor of one memo, with the versions an edit or a save is bound to. Closed.
struct EditorMutationTarget {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  std::string editor_session_id;
  std::string expected_draft_revision;  // the working-draft revision observed
  std::string expected_revision;        // the saved revision the draft is based on
  bool operator==(const EditorMutationTarget&) const = default;
};
const core::json::RecordSpec& describe(const EditorMutationTarget*);

// How delivering a change to the open editors went, kept apart from the durable outcome.
enum class EditorDeliveryStatus {
  Pending,
  Applied,
  EditorConflictPreserved,
  NoOpenEditor,
  Unavailable,
  UnknownAfterRestart
};
const core::json::UnitEnumSpec& describe(const EditorDeliveryStatus*);

}  // namespace quillet::application_api_types
