#include "documents/review/note_notifications.h"

#include <utility>
#include <vector>

#include "core/json/codec.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/codec/checksum_encoding.h"

namespace quillet::documents {

namespace {

constexpr const char* kEntryFields[] = {"id",        "memo_id",   "created_at",    "plan_id",      "report_id",
                                        "instance_date", "viewed_at", "failed_at", "error_message", "dismissed_at"};

std::optional<std::string>* optional_field(NotificationEntry& e, std::string_view key) {
  if (key == "plan_id") return &e.plan_id;
  if (key == "report_id") return &e.report_id;
  if (key == "instance_date") return &e.instance_date;
  if (key == "viewed_at") return &e.viewed_at;
  if (key == "failed_at") return &e.failed_at;
  if (key == "error_message") return &e.error_message;
  if (key == "dismissed_at") return &e.dismissed_at;
  return nullptr;
}

std::string* required_field(NotificationEntry& e, std::string_view key) {
  if (key == "id") return &e.id;
  if (key == "memo_id") return &e.memo_id;
  if (key == "created_at") return &e.created_at;
  return nullptr;
}

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A member's value, a missing one counting as null.
nlohmann::json member_or_null(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = member(object, key);
  return value ? *value : nlohmann::json(nullptr);
}

const nlohmann::json* first_plan_with_id(const nlohmann::json& metadata, const nlohmann::json& plan_id) {
  const nlohmann::json* plans = member(metadata, "plans");
  if (!plans || !plans->is_array()) return nullptr;
  for (const nlohmann::json& plan : *plans) {
    if (plan.is_object() && core::json::json_equal(member_or_null(plan, "id"), plan_id)) return &plan;
  }
  return nullptr;
}

// Whether a candidate from `side` still applies to the resulting note.
bool candidate_passes(const nlohmann::json& candidate, const nlohmann::json& result_metadata,
                      const nlohmann::json& side_metadata) {
  const nlohmann::json* report = member(candidate, "report_id");
  if (report && report->is_string()) return true;
  const nlohmann::json plan_id = member_or_null(candidate, "plan_id");
  const nlohmann::json* ours = first_plan_with_id(result_metadata, plan_id);
  const nlohmann::json* theirs = first_plan_with_id(side_metadata, plan_id);
  if (!ours || !theirs) return false;
  const nlohmann::json* due = member(*ours, "due_date");
  if (!due || !due->is_string()) return false;
  return core::json::json_equal(*due, member_or_null(*theirs, "due_date")) &&
         core::json::json_equal(member_or_null(*ours, "recurrence"), member_or_null(*theirs, "recurrence"));
}

core::Result<core::UtcInstant> parse_time(const std::string& text) { return core::parse_rfc3339(text); }

// The later of two optional date-times (the present one when only one is).
core::Result<std::optional<std::string>> later_of(const std::optional<std::string>& a,
                                                  const std::optional<std::string>& b) {
  if (!a) return b;
  if (!b) return a;
  auto ta = parse_time(*a);
  if (!ta) return std::unexpected(std::move(ta).error());
  auto tb = parse_time(*b);
  if (!tb) return std::unexpected(std::move(tb).error());
  return *tb > *ta ? b : a;
}

core::Error entry_error(const char* message) { return core::Error(message); }

}  // namespace

core::Result<NotificationEntry> decode_notification_entry(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::unexpected(core::Error(
        core::concat({"invalid type: ", core::json::describe_found(value), ", expected struct NotificationEntry"})));
  }
  NotificationEntry entry;
  for (const auto& [key, field] : value.items()) {
    std::string* required = required_field(entry, key);
    std::optional<std::string>* optional = optional_field(entry, key);
    if (!required && !optional) {
      entry.others[key] = field;
      continue;
    }
    if (optional && field.is_null()) continue;
    if (!field.is_string()) {
      return std::unexpected(core::Error(
          core::concat({"invalid type: ", core::json::describe_found(field), ", expected a string"})));
    }
    if (required) *required = field.get<std::string>();
    else *optional = field.get<std::string>();
  }
  for (const char* key : {"id", "memo_id", "created_at"}) {
    if (!value.contains(key)) return std::unexpected(core::Error(core::concat({"missing field `", key, "`"})));
  }
  return entry;
}

nlohmann::json notification_entries_to_json(const std::map<std::string, NotificationEntry>& entries) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [identity, entry] : entries) {
    nlohmann::json object = entry.others.is_object() ? entry.others : nlohmann::json::object();
    NotificationEntry copy = entry;
    for (const char* key : kEntryFields) {
      if (std::string* required = required_field(copy, key)) object[key] = *required;
      else if (const auto* optional = optional_field(copy, key); optional && *optional) object[key] = **optional;
      else object[key] = nullptr;
    }
    out.push_back(std::move(object));
  }
  return out;
}

std::string reminder_notification_id(std::string_view plan_id, const std::optional<std::string>& instance_date) {
  const std::string_view date = instance_date ? core::trim(*instance_date) : std::string_view();
  return core::concat({"reminder-panel:",
                       core::json::write_compact(nlohmann::json::array({std::string(plan_id), std::string(date)}))});
}

core::Result<Document> merge_note_notifications(const Document& result, const Document& local, const Document& remote,
                                                core::UtcInstant now) {
  if (result.kind != "note") return result;
  const nlohmann::json* n = member(result.metadata, "notifications");
  const nlohmann::json* l = member(local.metadata, "notifications");
  const nlohmann::json* r = member(remote.metadata, "notifications");
  const auto same = [](const nlohmann::json* a, const nlohmann::json* b) {
    return (!a && !b) || (a && b && core::json::json_equal(*a, *b));
  };
  if (same(n, l) && same(l, r)) return result;

  const core::UtcInstant cutoff = now - kNotificationCarryWindow;
  std::map<std::string, NotificationEntry> held;
  const std::pair<const nlohmann::json*, const Document*> sides[] = {{l, &local}, {r, &remote}};
  for (const auto& [entries, side] : sides) {
    if (!entries || !entries->is_array()) continue;
    for (const nlohmann::json& candidate : *entries) {
      if (!candidate_passes(candidate, result.metadata, side->metadata)) continue;
      auto decoded = decode_notification_entry(candidate);
      if (!decoded) return std::unexpected(std::move(decoded).error());
      NotificationEntry entry = std::move(*decoded);
      if (entry.memo_id != result.id || entry.id.starts_with("memo-panel:")) {
        return std::unexpected(entry_error("Invalid notification owner or kind"));
      }
      if (entry.id.empty()) return std::unexpected(entry_error("Missing notification identity"));
      auto created = parse_time(entry.created_at);
      if (!created) return std::unexpected(std::move(created).error());
      if (*created < cutoff) continue;
      for (const auto* stamp : {&entry.viewed_at, &entry.dismissed_at, &entry.failed_at}) {
        if (!*stamp) continue;
        auto parsed = parse_time(**stamp);
        if (!parsed) return std::unexpected(std::move(parsed).error());
      }
      if (entry.instance_date) {
        const std::string_view trimmed = core::trim(*entry.instance_date);
        if (trimmed.empty()) entry.instance_date.reset();
        else entry.instance_date = std::string(trimmed);
      }
      if (entry.report_id) entry.id = core::concat({"agent-panel:", *entry.report_id});
      else if (entry.failed_at) {
        // A failure notice keeps its own identity.
      } else if (entry.plan_id) entry.id = reminder_notification_id(*entry.plan_id, entry.instance_date);
      else return std::unexpected(entry_error("Reminder has no plan"));

      auto found = held.find(entry.id);
      if (found == held.end()) {
        held.emplace(entry.id, std::move(entry));
        continue;
      }
      NotificationEntry& kept = found->second;
      if (kept.memo_id != entry.memo_id || kept.plan_id != entry.plan_id || kept.report_id != entry.report_id ||
          kept.instance_date != entry.instance_date) {
        return std::unexpected(entry_error("Notification identity changed"));
      }
      auto viewed = later_of(kept.viewed_at, entry.viewed_at);
      if (!viewed) return std::unexpected(std::move(viewed).error());
      auto dismissed = later_of(kept.dismissed_at, entry.dismissed_at);
      if (!dismissed) return std::unexpected(std::move(dismissed).error());
      auto kept_created = parse_time(kept.created_at);
      if (!kept_created) return std::unexpected(std::move(kept_created).error());
      NotificationEntry loser = std::move(entry);
      if (*created > *kept_created) std::swap(kept, loser);
      kept.viewed_at = std::move(*viewed);
      kept.dismissed_at = std::move(*dismissed);
      for (const auto& [key, value] : loser.others.items()) {
        if (!kept.others.contains(key)) kept.others[key] = value;
      }
    }
  }

  nlohmann::json reconciled = notification_entries_to_json(held);
  nlohmann::json metadata = result.metadata;
  if (!reconciled.empty() || l || r) metadata["notifications"] = std::move(reconciled);
  if (core::json::json_equal(metadata, result.metadata)) return result;
  return make_checksummed_document("note", result.id, std::move(metadata), result.body);
}

}  // namespace quillet::documents
