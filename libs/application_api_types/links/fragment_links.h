// The request and result of links.create_fragments: one link between two text fragments made in one atomic
// write, each end either a new fragment (a unique quote or a UTF-8 byte range in one text layer) or an existing
// selection, optionally with the complete working candidate of that layer and a comment. Decoding checks shapes
// only; uniqueness, ranges, overlaps and revisions are the operation's to judge.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/links/link_records.h"
#include "application_api_types/selections/selection_anchors.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// A selection that already exists in the end's memo; it keeps its identity, plans and links.
struct ExistingFragmentTarget {
  std::string selection_id;
  bool operator==(const ExistingFragmentTarget&) const = default;
};
const core::json::RecordSpec& describe(const ExistingFragmentTarget*);

// How an end addresses its text, tagged by `kind`: "exact" (a quote), "range" (UTF-8 byte offsets, not compared
// with each other here) or "existing". Every variant is closed.
using FragmentTarget = std::variant<ExactSelectionTarget, RangeSelectionTarget, ExistingFragmentTarget>;
const core::json::TaggedSpec& describe(const FragmentTarget*);

// One end of the new link. Closed.
struct FragmentCreateEndpoint {
  std::string memo_id;
  std::string expected_revision;
  TextLayer text_layer = TextLayer::Source;
  FragmentTarget target;
  std::optional<std::string> comment;  // written as null when none
  std::optional<MemoDocumentUpdate> document;  // none: the persisted layer as observed; left out when none
  bool operator==(const FragmentCreateEndpoint&) const = default;
};
const core::json::RecordSpec& describe(const FragmentCreateEndpoint*);

// Closed; one key covers the whole request.
struct FragmentLinkCreateRequest {
  FragmentCreateEndpoint source;
  FragmentCreateEndpoint target;
  std::string idempotency_key;
  bool operator==(const FragmentLinkCreateRequest&) const = default;
};
const core::json::RecordSpec& describe(const FragmentLinkCreateRequest*);

// One end after the operation: the selection that represents it and its owner's new revision. Open.
struct CreatedFragment {
  std::string memo_id;
  std::string selection_id;
  std::string revision;
  TextLayer text_layer = TextLayer::Source;
  bool operator==(const CreatedFragment&) const = default;
};
const core::json::RecordSpec& describe(const CreatedFragment*);

// The write's receipt with both final ends and the created link. Open.
struct FragmentLinkResult {
  MutationResult receipt;
  CreatedFragment source;
  CreatedFragment target;
  LinkSnapshot link;
  bool operator==(const FragmentLinkResult&) const = default;
};
const core::json::RecordSpec& describe(const FragmentLinkResult*);

}  // namespace quillet::application_api_types
