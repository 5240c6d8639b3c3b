#include "agent_task/interp/plan_facts.h"

#include <array>
#include <cstdint>
#include <limits>
#include <utility>

#include "application_api_types/plans/plan_time.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/text.h"

namespace quillet::agent_task::interp {

namespace api = application_api_types;
namespace json = core::json;

namespace {

constexpr std::size_t kCommittedPlanLimit = 4096;

const nlohmann::json* object_member(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

std::int64_t unit_seconds(api::ElapsedTimeUnit unit) {
  switch (unit) {
    case api::ElapsedTimeUnit::Seconds: return 1;
    case api::ElapsedTimeUnit::Minutes: return 60;
    case api::ElapsedTimeUnit::Hours: return 3600;
    case api::ElapsedTimeUnit::Days: return 86400;
  }
  return 1;
}

}  // namespace

const nlohmann::json* find_requested_due_time(std::string_view operation, const nlohmann::json& arguments) {
  if (operation == "plans.create") return object_member(arguments, "due_time");
  if (operation == "memos.create") {
    const nlohmann::json* plan = object_member(arguments, "plan");
    return plan == nullptr ? nullptr : object_member(*plan, "due_time");
  }
  return nullptr;
}

nlohmann::json plan_snapshot_into_value(api::PlanSnapshot plan) { return json::to_value(plan); }

std::string plan_json_text(const nlohmann::json& value) { return json::write_compact(value); }

nlohmann::json committed_plan_value(api::PlanSnapshot plan) {
  nlohmann::json value = plan_snapshot_into_value(std::move(plan));
  if (json::compact_len(value) <= kCommittedPlanLimit) return value;
  return nlohmann::json{{"omitted", true}};
}

std::optional<nlohmann::json> requested_elapsed_offset(const nlohmann::json& due_time) {
  auto time = json::decode_value<api::PlanTime>(due_time);
  if (!time) return std::nullopt;
  const auto* offset = std::get_if<api::ElapsedOffsetPlanTime>(&*time);
  if (offset == nullptr) return std::nullopt;
  std::int64_t seconds = 0;
  if (__builtin_mul_overflow(offset->amount, unit_seconds(offset->unit), &seconds)) return std::nullopt;
  nlohmann::json out = nlohmann::json::object();
  out["anchor"] = json::to_value(offset->anchor);
  out["amount"] = offset->amount;
  out["unit"] = json::to_value(offset->unit);
  out["offset_seconds"] = seconds;
  return out;
}

nlohmann::json bounded_text_value(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  nlohmann::json out = nlohmann::json::object();
  out["prefix"] = std::string(text.substr(0, core::floor_char_boundary(text, limit)));
  out["truncated"] = true;
  return out;
}

nlohmann::json memo_fact_summary(const nlohmann::json& source) {
  static constexpr std::array<std::pair<std::string_view, std::size_t>, 3> kKeys = {
      {{"memo_id", 1024}, {"revision", 512}, {"title", 4096}}};
  nlohmann::json summary = nlohmann::json::object();
  for (const auto& [key, limit] : kKeys) {
    const nlohmann::json* value = object_member(source, key);
    summary[std::string(key)] =
        value != nullptr && value->is_string() ? bounded_text_value(value->get_ref<const std::string&>(), limit)
                                               : nlohmann::json(nullptr);
  }
  return summary;
}

}  // namespace quillet::agent_task::interp
