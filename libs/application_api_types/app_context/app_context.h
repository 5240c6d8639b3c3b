// What an application window currently presents, as `app.context` answers: the view the observation comes from,
// the visible document, the candidate views and, on request, the visible memo's saved metadata. Missing or
// ambiguous context is an explicit state, never a guess. A request's captured context keeps one such observation
// unchanged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/text_layer.h"
#include "application_api_types/views/view_summary.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The outcome of one observation.
enum class AppContextState { Available, NoDocument, Ambiguous, Unavailable };
const core::json::UnitEnumSpec& describe(const AppContextState*);

// What kind of text a window shows: the editor's working text (unsaved changes included) or a rendered preview.
enum class VisibleDocumentSource { Working, Rendered };
const core::json::UnitEnumSpec& describe(const VisibleDocumentSource*);

// The document visible in a view. `title` may be shortened; `title_total_bytes` is the full title's length.
struct VisibleDocumentContext {
  std::string document_scope_id;
  std::string metadata_revision;  // a version of this observation, never a write revision
  std::optional<std::string> memo_id;
  std::optional<TextLayer> text_layer;
  std::string title;
  core::json::Size title_total_bytes;
  bool title_truncated = false;
  VisibleDocumentSource source = VisibleDocumentSource::Working;
  bool dirty = false;
  bool read_only = false;
  std::optional<std::string> base_revision;
  std::optional<bool> selection_available;  // none: the view does not tell
  bool pending_input = false;
  bool operator==(const VisibleDocumentContext&) const = default;
};
const core::json::RecordSpec& describe(const VisibleDocumentContext*);

// The ids of a memo's saved tags and categories.
struct ContextLabels {
  std::vector<std::string> tag_ids;
  std::vector<std::string> category_ids;
  bool operator==(const ContextLabels&) const = default;
};
const core::json::RecordSpec& describe(const ContextLabels*);

// Where a memo is filed, and where its review draft will be saved.
struct ContextFolder {
  std::optional<std::string> parent_folder_id;
  std::optional<std::string> draft_destination_folder_id;
  bool operator==(const ContextFolder&) const = default;
};
const core::json::RecordSpec& describe(const ContextFolder*);

// The saved metadata of the visible memo, read apart from the working presentation; each group is filled when
// the request asked for it.
struct ContextSavedMetadata {
  std::string memo_id;
  std::string revision;
  std::string title;
  core::json::Size title_total_bytes;
  bool title_truncated = false;
  std::optional<ContextLabels> labels;
  std::optional<ContextFolder> folder;
  bool operator==(const ContextSavedMetadata&) const = default;
};
const core::json::RecordSpec& describe(const ContextSavedMetadata*);

// The answer of app.context. `scope` is the application container, not a list or navigation scope.
struct AppContextSnapshot {
  AppContextState state = AppContextState::Unavailable;  // a blank observation claims nothing
  std::optional<ViewSummary> scope;
  std::optional<VisibleDocumentContext> document;
  std::vector<ViewSummary> candidates;
  std::optional<ContextSavedMetadata> saved_metadata;
  bool operator==(const AppContextSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const AppContextSnapshot*);

}  // namespace quillet::application_api_types
