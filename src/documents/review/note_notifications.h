// Reconciling the notification entries of a note (its metadata "notifications") when two versions of it are
// resolved into one: entries that still apply are carried over from both sides, reminders whose plan changed its
// schedule and entries older than 72 hours are left behind, duplicates fold into one entry, and every entry gets
// the identity its kind prescribes. Pure: nothing is read or written but the values given.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/time.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// One element of a note's "notifications": three required texts, seven optional ones (null reads as absent),
// and every other member kept as it is.
struct NotificationEntry {
  std::string id;
  std::string memo_id;
  std::string created_at;
  std::optional<std::string> plan_id;
  std::optional<std::string> report_id;
  std::optional<std::string> instance_date;
  std::optional<std::string> viewed_at;
  std::optional<std::string> failed_at;
  std::optional<std::string> error_message;
  std::optional<std::string> dismissed_at;
  nlohmann::json others = nlohmann::json::object();
};

// Fails with the JSON decoder's texts: "invalid type: ..., expected struct NotificationEntry" for a value that is
// not an object, "missing field `id`" and the like, "invalid type: ..., expected a string" for a wrong field.
core::Result<NotificationEntry> decode_notification_entry(const nlohmann::json& value);

// One object per entry, in the map's order: the ten named fields (absent ones as null) and the other members.
nlohmann::json notification_entries_to_json(const std::map<std::string, NotificationEntry>& entries);

// "reminder-panel:" + the compact JSON array [plan id, the trimmed instance date or ""].
std::string reminder_notification_id(std::string_view plan_id, const std::optional<std::string>& instance_date);

// Entries created before now - 72 hours are dropped.
inline constexpr std::chrono::seconds kNotificationCarryWindow{259200};

// The resulting note with its notifications reconciled from the local and the remote version. A document that is
// not a note, or three versions with the same notifications, come back unchanged. Failures: "Invalid
// notification owner or kind", "Missing notification identity", "Reminder has no plan", "Notification identity
// changed", the decoder's text, or the date-time parser's text.
core::Result<Document> merge_note_notifications(const Document& result, const Document& local, const Document& remote,
                                                core::UtcInstant now = core::utc_now());

}  // namespace quillet::documents
