// The requests that create and remove plain links. Each end names its owner (a memo, or a selection in it) with
// the owner revision the caller observed; whether the ends match in kind, differ and are current is the
// operations' to judge. Every record is closed.
#pragma once

#include <string>
#include <vector>

#include "application_api_types/core_types/record_conversions.h"
#include "application_api_types/selections/memo_precondition.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct LinkCreateRequest {
  LinkEndpointPrecondition source;
  LinkEndpointPrecondition target;
  std::string idempotency_key;
  bool operator==(const LinkCreateRequest&) const = default;
};
const core::json::RecordSpec& describe(const LinkCreateRequest*);

// Links saved memos to one saved target memo under one key; empty and repeated sources are the operation's.
struct LinkCreateManyRequest {
  std::vector<MemoPrecondition> sources;
  MemoPrecondition target;
  std::string idempotency_key;
  bool operator==(const LinkCreateManyRequest&) const = default;
};
const core::json::RecordSpec& describe(const LinkCreateManyRequest*);

// Names the link by its ends; `expected_revision` is the link's own revision.
struct LinkRemoveRequest {
  LinkEndpointPrecondition source;
  LinkEndpointPrecondition target;
  std::string expected_revision;
  std::string idempotency_key;
  bool operator==(const LinkRemoveRequest&) const = default;
};
const core::json::RecordSpec& describe(const LinkRemoveRequest*);

// One entry of a batch removal, filled from a link record: its left end as source, its right end as target.
struct LinkRemoval {
  std::string link_id;
  LinkEndpointPrecondition source;
  LinkEndpointPrecondition target;
  std::string expected_revision;
  bool operator==(const LinkRemoval&) const = default;
};
const core::json::RecordSpec& describe(const LinkRemoval*);

struct LinkRemoveManyRequest {
  std::vector<LinkRemoval> items;  // at least one by the published contract; the operation checks it
  std::string idempotency_key;
  bool operator==(const LinkRemoveManyRequest&) const = default;
};
const core::json::RecordSpec& describe(const LinkRemoveManyRequest*);

}  // namespace quillet::application_api_types
