#include "documents/projection/notifications.h"

#include <chrono>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/text.h"

namespace quillet::documents {

using nlohmann::json;

const core::json::RecordSpec& describe(const NotificationEntry*) {
  using E = NotificationEntry;
  static const auto spec = core::json::record<E>("NotificationEntry", core::json::open)
                               .field<&E::id>("id")
                               .field<&E::memo_id>("memo_id")
                               .field<&E::plan_id>("plan_id", core::json::defaulted)
                               .field<&E::report_id>("report_id", core::json::defaulted)
                               .field<&E::instance_date>("instance_date", core::json::defaulted)
                               .field<&E::created_at>("created_at")
                               .field<&E::viewed_at>("viewed_at", core::json::defaulted)
                               .field<&E::failed_at>("failed_at", core::json::defaulted)
                               .field<&E::error_message>("error_message", core::json::defaulted)
                               .field<&E::dismissed_at>("dismissed_at", core::json::defaulted)
                               .build();
  return spec;
}

namespace {

constexpr std::string_view kMemoPanelPrefix = "memo-panel:";
constexpr std::chrono::seconds kNotificationRetention{259'200};

// An entry with the members of its object that the record does not name.
struct NormalizedNotification {
  NotificationEntry entry;
  std::map<std::string, json> further;
  core::UtcInstant created;
};

bool is_entry_member(std::string_view name) {
  static constexpr std::string_view kNames[] = {"id",         "memo_id",   "plan_id",   "report_id",
                                                "instance_date", "created_at", "viewed_at", "failed_at",
                                                "error_message", "dismissed_at"};
  for (std::string_view known : kNames) {
    if (name == known) return true;
  }
  return false;
}

core::Result<void> check_timestamp(const std::optional<std::string>& text) {
  if (text) QUILLET_TRY(core::parse_rfc3339(*text));
  return {};
}

// Folds `incoming` into `kept`, which holds the same identity.
core::Result<void> merge_notification(NormalizedNotification& kept, NormalizedNotification incoming) {
  const NotificationEntry& a = kept.entry;
  const NotificationEntry& b = incoming.entry;
  if (a.memo_id != b.memo_id || a.plan_id != b.plan_id || a.report_id != b.report_id ||
      a.instance_date != b.instance_date) {
    return core::fail("Notification identity changed");
  }
  std::optional<std::string> viewed = QUILLET_TRY(later_timestamp(a.viewed_at, b.viewed_at));
  std::optional<std::string> dismissed = QUILLET_TRY(later_timestamp(a.dismissed_at, b.dismissed_at));
  if (incoming.created > kept.created) std::swap(kept, incoming);
  kept.entry.viewed_at = std::move(viewed);
  kept.entry.dismissed_at = std::move(dismissed);
  for (auto& [name, value] : incoming.further) kept.further.try_emplace(name, std::move(value));
  return {};
}

}  // namespace

std::string reminder_notification_id(std::string_view plan_id, std::optional<std::string_view> instance_date) {
  std::string out = "reminder-panel:[";
  core::json::append_escaped(out, plan_id);
  out += ',';
  core::json::append_escaped(out, instance_date ? core::trim(*instance_date) : std::string_view());
  out += ']';
  return out;
}

core::Result<std::optional<std::string>> later_timestamp(const std::optional<std::string>& a,
                                                         const std::optional<std::string>& b) {
  if (!a) return b;
  if (!b) return a;
  const core::UtcInstant first = QUILLET_TRY(core::parse_rfc3339(*a));
  const core::UtcInstant second = QUILLET_TRY(core::parse_rfc3339(*b));
  return first >= second ? a : b;
}

core::Result<json> normalize_document_notifications(const std::vector<json>& entries, std::string_view memo_id,
                                                    core::UtcInstant now) {
  const core::UtcInstant cutoff = now - kNotificationRetention;
  std::map<std::string, NormalizedNotification> by_identity;
  for (const json& value : entries) {
    auto decoded = core::json::decode_value<NotificationEntry>(value);
    if (!decoded) return core::fail(std::move(decoded.error().message));
    NormalizedNotification item{std::move(*decoded), {}, {}};
    NotificationEntry& entry = item.entry;
    if (entry.memo_id != memo_id) return core::fail("Invalid notification owner or kind");
    if (entry.id.empty()) return core::fail("Missing notification identity");
    if (entry.id.starts_with(kMemoPanelPrefix)) return core::fail("Invalid notification owner or kind");
    item.created = QUILLET_TRY(core::parse_rfc3339(entry.created_at));
    if (item.created < cutoff) continue;
    QUILLET_TRY(check_timestamp(entry.viewed_at));
    QUILLET_TRY(check_timestamp(entry.dismissed_at));
    QUILLET_TRY(check_timestamp(entry.failed_at));
    if (entry.instance_date) {
      const std::string_view trimmed = core::trim(*entry.instance_date);
      entry.instance_date = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
    }
    if (entry.report_id) {
      entry.id = core::concat({"agent-panel:", *entry.report_id});
    } else if (entry.failed_at) {
      // A failure keeps the identity it came with.
    } else if (entry.plan_id) {
      entry.id = reminder_notification_id(*entry.plan_id, entry.instance_date);
    } else {
      return core::fail("Reminder has no plan");
    }
    for (const auto& [name, member] : value.items()) {
      if (!is_entry_member(name)) item.further.emplace(name, member);
    }

    auto [slot, inserted] = by_identity.try_emplace(entry.id, item);
    if (!inserted) QUILLET_TRY(merge_notification(slot->second, std::move(item)));
  }

  json out = json::array();
  for (auto& [identity, item] : by_identity) {
    json object = core::json::to_value(item.entry);
    for (auto& [name, value] : item.further) object[name] = std::move(value);
    out.push_back(std::move(object));
  }
  return out;
}

}  // namespace quillet::documents
