#include "documents/review/note_notifications.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/members.h"
#include "core/json/write.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/projection/notifications.h"

namespace quillet::documents {

namespace {

using core::json::find_member;

// A member's value, a missing one counting as null.
nlohmann::json member_or_null(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = find_member(object, key);
  return value ? *value : nlohmann::json(nullptr);
}

const nlohmann::json* first_plan_with_id(const nlohmann::json& metadata, const nlohmann::json& plan_id) {
  const nlohmann::json* plans = find_member(metadata, "plans");
  if (!plans || !plans->is_array()) return nullptr;
  for (const nlohmann::json& plan : *plans) {
    if (plan.is_object() && core::json::json_equal(member_or_null(plan, "id"), plan_id)) return &plan;
  }
  return nullptr;
}

// Whether a candidate from `side` still applies to the resulting note: an agent report always does, any other
// entry only while its plan exists on both and kept its due date and recurrence.
bool candidate_passes(const nlohmann::json& candidate, const nlohmann::json& result_metadata,
                      const nlohmann::json& side_metadata) {
  const nlohmann::json* report = find_member(candidate, "report_id");
  if (report && report->is_string()) return true;
  const nlohmann::json plan_id = member_or_null(candidate, "plan_id");
  const nlohmann::json* ours = first_plan_with_id(result_metadata, plan_id);
  const nlohmann::json* theirs = first_plan_with_id(side_metadata, plan_id);
  if (!ours || !theirs) return false;
  const nlohmann::json* due = find_member(*ours, "due_date");
  if (!due || !due->is_string()) return false;
  return core::json::json_equal(*due, member_or_null(*theirs, "due_date")) &&
         core::json::json_equal(member_or_null(*ours, "recurrence"), member_or_null(*theirs, "recurrence"));
}

}  // namespace

core::Result<Document> merge_note_notifications(const Document& result, const Document& local, const Document& remote,
                                                core::UtcInstant now) {
  if (result.kind != "note") return result;
  const nlohmann::json* n = find_member(result.metadata, "notifications");
  const nlohmann::json* l = find_member(local.metadata, "notifications");
  const nlohmann::json* r = find_member(remote.metadata, "notifications");
  const auto same = [](const nlohmann::json* a, const nlohmann::json* b) {
    return (!a && !b) || (a && b && core::json::json_equal(*a, *b));
  };
  if (same(n, l) && same(l, r)) return result;

  std::vector<nlohmann::json> candidates;
  const std::pair<const nlohmann::json*, const Document*> sides[] = {{l, &local}, {r, &remote}};
  for (const auto& [entries, side] : sides) {
    if (!entries || !entries->is_array()) continue;
    for (const nlohmann::json& candidate : *entries) {
      if (candidate_passes(candidate, result.metadata, side->metadata)) candidates.push_back(candidate);
    }
  }
  nlohmann::json reconciled = QUILLET_TRY(normalize_document_notifications(candidates, result.id, now));

  nlohmann::json metadata = result.metadata;
  if (!reconciled.empty() || l || r) metadata["notifications"] = std::move(reconciled);
  if (core::json::json_equal(metadata, result.metadata)) return result;
  return make_checksummed_document("note", result.id, std::move(metadata), result.body);
}

}  // namespace quillet::documents
