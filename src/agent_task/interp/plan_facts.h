// Readers that the completion facts use for plans and memos after an executed call: the due time a
// plan-creating call asked for, a committed plan as a JSON value and its compact text, the elapsed offset of a
// requested due time, and the short summary of a memo. Nothing here fails on input of another shape.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "application_api_types/plans/plan_snapshot.h"

namespace quillet::agent_task::interp {

// The requested due time inside `arguments`, unchecked: `due_time` of "plans.create", `plan.due_time` of
// "memos.create" (names compared byte for byte); null for every other operation or shape. Points into
// `arguments`, which it never copies or changes.
const nlohmann::json* find_requested_due_time(std::string_view operation, const nlohmann::json& arguments);

// The plan record's JSON form (every key, in byte order).
nlohmann::json plan_snapshot_into_value(application_api_types::PlanSnapshot plan);
// Compact JSON text of `value`, keys in their stored order; used to measure a committed plan.
std::string plan_json_text(const nlohmann::json& value);
// `committed_plan`: the plan's value when its compact text is at most 4096 bytes, else {"omitted": true}.
nlohmann::json committed_plan_value(application_api_types::PlanSnapshot plan);

// `requested_elapsed_offset` of a requested due time that reads as an elapsed offset: {anchor, amount, unit,
// offset_seconds}. None when the value does not read as a due time, reads as another form, or when amount times
// the unit's seconds overflows a signed 64-bit integer.
std::optional<nlohmann::json> requested_elapsed_offset(const nlohmann::json& due_time);

// `text` when it is at most `limit` bytes, else {"prefix": text cut to at most `limit` bytes at a character
// boundary, "truncated": true}.
nlohmann::json bounded_text_value(std::string_view text, std::size_t limit);

// {"memo_id", "revision", "title"}: each the bounded text (1024, 512, 4096 bytes) of the source's string member,
// or null when the source is not an object, lacks the key or holds another kind of value there.
nlohmann::json memo_fact_summary(const nlohmann::json& source);

}  // namespace quillet::agent_task::interp
