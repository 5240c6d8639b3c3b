// What the application window presented when it was observed: the view the observation comes from, the visible
// document, the candidate views, and on request the saved metadata of that document. A request's captured
// context keeps one such observation unchanged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/text_layer.h"
#include "application_api_types/views/state/view_scope_records.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Missing or ambiguous context is explicit, never guessed.
enum class AppContextState { Available, NoDocument, Ambiguous, Unavailable };
const core::json::UnitEnumSpec& describe(const AppContextState*);

// The working text of the editor (unsaved changes included), or a rendered read-only preview.
enum class VisibleDocumentSource { Working, Rendered };
const core::json::UnitEnumSpec& describe(const VisibleDocumentSource*);

// The document visible in a view. Closed.
struct VisibleDocumentContext {
  std::string document_scope_id;
  std::string metadata_revision;  // of this observation; never a write revision
  std::optional<std::string> memo_id;
  std::optional<TextLayer> text_layer;
  std::string title;  // as presented, possibly shortened
  core::json::Size title_total_bytes = 0;
  bool title_truncated = false;
  VisibleDocumentSource source = VisibleDocumentSource::Working;
  bool dirty = false;
  bool read_only = false;
  std::optional<std::string> base_revision;
  std::optional<bool> selection_available;  // none when the view does not tell
  bool pending_input = false;
  bool operator==(const VisibleDocumentContext&) const = default;
};
const core::json::RecordSpec& describe(const VisibleDocumentContext*);

// Closed.
struct ContextLabels {
  std::vector<std::string> tag_ids;
  std::vector<std::string> category_ids;
  bool operator==(const ContextLabels&) const = default;
};
const core::json::RecordSpec& describe(const ContextLabels*);

// Closed.
struct ContextFolder {
  std::optional<std::string> parent_folder_id;
  std::optional<std::string> draft_destination_folder_id;
  bool operator==(const ContextFolder&) const = default;
};
const core::json::RecordSpec& describe(const ContextFolder*);

// The saved metadata of the visible memo; the label and folder groups only when asked for. Closed.
struct ContextSavedMetadata {
  std::string memo_id;
  std::string revision;
  std::string title;
  core::json::Size title_total_bytes = 0;
  bool title_truncated = false;
  std::optional<ContextLabels> labels;
  std::optional<ContextFolder> folder;
  bool operator==(const ContextSavedMetadata&) const = default;
};
const core::json::RecordSpec& describe(const ContextSavedMetadata*);

// Closed.
struct AppContextSnapshot {
  AppContextState state = AppContextState::Unavailable;
  std::optional<ViewSummary> scope;  // the application container, not a list or navigation scope
  std::optional<VisibleDocumentContext> document;
  std::vector<ViewSummary> candidates;
  std::optional<ContextSavedMetadata> saved_metadata;
  bool operator==(const AppContextSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const AppContextSnapshot*);

}  // namespace quillet::application_api_types
