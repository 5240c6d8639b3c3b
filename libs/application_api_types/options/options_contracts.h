// The contracts of the processing options operations (memo options, plan options and the Active switch of agent
// plans) and the catalogue builder of the domain. Requests and the patch are closed; results admit members they
// do not declare.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/labels/field_update.h"
#include "application_api_types/operation_descriptor.h"
#include "application_api_types/options/processing_options.h"
#include "application_api_types/plans/plan_snapshot.h"
#include "application_api_types/shared/shared_records.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// A change of a memo's processing choices: an unset field (absent or null) keeps the stored choice; the source
// language changes only through its update. The style is any text here; the handler judges it.
struct ProcessingOptionsPatch {
  std::optional<bool> use_style;
  std::optional<bool> use_translate;
  std::optional<bool> use_subtitles;
  std::optional<bool> all_disabled;
  std::optional<ProcessingStyleName> style;
  std::optional<std::string> target_language;  // empty clears the target while translation is off
  FieldUpdate source_language;
  bool operator==(const ProcessingOptionsPatch&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingOptionsPatch*);

struct MemoOptions {
  std::string memo_id;
  std::string revision;
  ProcessingOptions processing;
  std::string custom_action_text;
  bool operator==(const MemoOptions&) const = default;
};
const core::json::RecordSpec& describe(const MemoOptions*);

struct MemoOptionsUpdateRequest {
  MemoPrecondition owner;
  ProcessingOptionsPatch processing;  // absent: the empty patch
  FieldUpdate custom_action_text;     // absent: keep
  std::string idempotency_key;
  bool operator==(const MemoOptionsUpdateRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoOptionsUpdateRequest*);

// `revision` is the options revision; `owner_revision` the owning memo's.
struct PlanOptions {
  std::string plan_id;
  std::string revision;
  std::string memo_id;
  std::string owner_revision;
  PlanTarget target;
  std::string custom_action_text;
  std::string action_text_source;
  bool operator==(const PlanOptions&) const = default;
};
const core::json::RecordSpec& describe(const PlanOptions*);

struct PlanOptionsUpdateRequest {
  MemoPrecondition owner;
  std::string plan_id;
  std::string expected_revision;  // the options revision
  FieldUpdate custom_action_text;
  std::string idempotency_key;
  bool operator==(const PlanOptionsUpdateRequest&) const = default;
};
const core::json::RecordSpec& describe(const PlanOptionsUpdateRequest*);

struct AgentActiveRequest {
  MemoPrecondition owner;
  std::string plan_id;
  std::string expected_revision;  // the plan's current revision
  bool active = false;
  std::string idempotency_key;
  bool operator==(const AgentActiveRequest&) const = default;
};
const core::json::RecordSpec& describe(const AgentActiveRequest*);

// memo_options.get, memo_options.update, plan_options.get, plan_options.update and agents.set_active, in this
// order.
std::vector<OperationDescriptor> build_options_operations();

}  // namespace quillet::application_api_types
