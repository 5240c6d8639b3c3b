// Reductions of request records to the identity the storage side works with: a link endpoint without its
// revision, and the memo precondition an export source carries.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "application_api_types/core_types/contract_refs.h"
#include "application_api_types/selections/selection_removal.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One endpoint of a link as a request states it: the owning memo, an optional selection in it, and the owner
// revision the request was built from.
struct LinkEndpointPrecondition {
  std::string memo_id;
  std::optional<std::string> selection_id;  // none for a whole-memo endpoint
  std::string expected_revision;
  bool operator==(const LinkEndpointPrecondition&) const = default;
};
const core::json::RecordSpec& describe(const LinkEndpointPrecondition*);

// The identity of one link endpoint; it has no JSON form.
struct LinkEndpoint {
  std::string memo_id;
  std::optional<std::string> selection_id;
  bool operator==(const LinkEndpoint&) const = default;
};

// An export source whose Markdown the caller supplies.
struct ProvidedExportSource {
  std::string markdown;
  std::string title;
  std::optional<MemoPrecondition> memo_context;  // authorises owned references only; never updated by the text
  bool operator==(const ProvidedExportSource&) const = default;
};
const core::json::RecordSpec& describe(const ProvidedExportSource*);

// One source of an export request: a stored memo, or supplied Markdown (tried in this order).
using PresselSource = std::variant<MemoExportSource, ProvidedExportSource>;
const core::json::UntaggedSpec& describe(const PresselSource*);

// The endpoint's memo and selection; the revision is dropped, so two preconditions that differ only in it give
// equal endpoints.
LinkEndpoint link_endpoint(const LinkEndpointPrecondition& endpoint);

// A memo source's memo and revision, a supplied source's memo context, or none for a supplied source without
// one.
std::optional<MemoPrecondition> memo_precondition(const PresselSource& source);

}  // namespace quillet::application_api_types
