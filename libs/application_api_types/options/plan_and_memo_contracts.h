// The plan, memo and write-result contracts that the options operations take and return: the three-state field
// update, the plan target, the memo and plan requests, and the common result of memo writes.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/preconditions/preconditions.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct KeepFieldUpdate {
  bool operator==(const KeepFieldUpdate&) const = default;
};
struct ClearFieldUpdate {
  bool operator==(const ClearFieldUpdate&) const = default;
};
struct SetFieldUpdate {
  std::string value;
  bool operator==(const SetFieldUpdate&) const = default;
};
const core::json::RecordSpec& describe(const KeepFieldUpdate*);
const core::json::RecordSpec& describe(const ClearFieldUpdate*);
const core::json::RecordSpec& describe(const SetFieldUpdate*);

// A change of a text field, tagged by `action`: "keep" (the default), "clear", or "set" with a `value`.
using FieldUpdate = std::variant<KeepFieldUpdate, ClearFieldUpdate, SetFieldUpdate>;
const core::json::TaggedSpec& describe(const FieldUpdate*);

struct MemoPlanTarget {
  bool operator==(const MemoPlanTarget&) const = default;
};
struct SelectionPlanTarget {
  std::string selection_id;
  bool operator==(const SelectionPlanTarget&) const = default;
};
const core::json::RecordSpec& describe(const MemoPlanTarget*);
const core::json::RecordSpec& describe(const SelectionPlanTarget*);

// What a plan is attached to, tagged by `kind`: the whole memo, or one selection.
using PlanTarget = std::variant<MemoPlanTarget, SelectionPlanTarget>;
const core::json::TaggedSpec& describe(const PlanTarget*);

// Closed.
struct MemoRequest {
  std::string memo_id;
  bool operator==(const MemoRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoRequest*);

// Closed.
struct PlanRequest {
  std::string memo_id;
  std::string plan_id;
  bool operator==(const PlanRequest&) const = default;
};
const core::json::RecordSpec& describe(const PlanRequest*);

// The memo a write concerned. Open; its members are the memo writers'.
struct MutationMemo {
  bool operator==(const MutationMemo&) const = default;
};
const core::json::RecordSpec& describe(const MutationMemo*);

// One warning of a write. Open; its members are the memo writers'.
struct MutationWarning {
  bool operator==(const MutationWarning&) const = default;
};
const core::json::RecordSpec& describe(const MutationWarning*);

// The version of one resource a write touched.
struct ResourceVersion {
  ResourceKind kind = ResourceKind::Memo;
  std::string resource_id;
  std::string revision;
  bool operator==(const ResourceVersion&) const = default;
};
const core::json::RecordSpec& describe(const ResourceVersion*);

// The common result of memo writes. Open.
struct MutationResult {
  std::string operation_id;
  std::vector<std::string> affected_ids;
  std::optional<MutationMemo> memo;
  std::string status;
  std::vector<MutationWarning> warnings;
  std::vector<ResourceVersion> resources;
  bool operator==(const MutationResult&) const = default;
};
const core::json::RecordSpec& describe(const MutationResult*);

}  // namespace quillet::application_api_types
