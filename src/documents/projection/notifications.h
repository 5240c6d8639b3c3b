// The notifications of a memo as its document carries them: the memo's inbox rows (reminders, agent reports and
// failures), each with its canonical identity, without entries older than three days, entries of one identity
// merged into one, in ascending order of identity. Every list passes through `normalize_document_notifications`
// on its way into a document and on its way back into the database.
//
// An entry is a JSON object with the ten columns of `panel_notifications`: "id", "memo_id" and "created_at" (texts,
// required), "plan_id", "report_id", "instance_date", "viewed_at", "failed_at", "error_message" and
// "dismissed_at" (text or null, absent reads as null). Further members are kept and written back unchanged.
// Memo-level notifications (identity beginning "memo-panel:") never travel in documents.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "core/json/codec.h"
#include "core/time.h"

namespace quillet::documents {

// One notification entry of a memo document: the ten columns of `panel_notifications`, in their order. The
// members a document adds beyond them are not part of the record; `normalize_document_notifications` carries
// them separately.
struct NotificationEntry {
  std::string id;
  std::string memo_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> report_id;
  std::optional<std::string> instance_date;
  std::string created_at;
  std::optional<std::string> viewed_at;
  std::optional<std::string> failed_at;
  std::optional<std::string> error_message;
  std::optional<std::string> dismissed_at;
};
// Open record: other members are passed over by the reader (the normaliser keeps them itself); every optional
// member is written, as null when none.
const core::json::RecordSpec& describe(const NotificationEntry*);

// "reminder-panel:" followed by the compact JSON array of the plan id and the instance date (trimmed of white
// space; the empty text when absent), as JSON strings: reminder-panel:["p1","2025-03-04"]. Cannot fail.
std::string reminder_notification_id(std::string_view plan_id, std::optional<std::string_view> instance_date);

// The later of two optional RFC 3339 date-times, as the text that was given: none when both are none, the one
// given when the other is none, `a` when it is at or after `b`. Fails with the parser's error when both are
// given and one does not parse.
core::Result<std::optional<std::string>> later_timestamp(const std::optional<std::string>& a,
                                                         const std::optional<std::string>& b);

// The normalised "notifications" list of the memo `memo_id` from its entries in the order given:
//  - each entry is read strictly (the JSON reader's error for a value that is not an object, a required member
//    missing or not text, an optional one neither text nor null, a member named twice);
//  - "Invalid notification owner or kind" for another memo's entry or an identity beginning "memo-panel:",
//    "Missing notification identity" for an empty one;
//  - an entry created more than three days before `now` is left out (exactly three days is kept) without further
//    checks; the other date-times must parse (the parser's error);
//  - "instance_date" is trimmed (empty becomes null); the identity becomes "agent-panel:" + report id for a
//    report, stays as it is for a failure, becomes `reminder_notification_id` for a reminder ("Reminder has no
//    plan" when none of the three applies);
//  - entries of one identity must agree on memo, plan, report and instance date ("Notification identity
//    changed"); the later-created one stays (the earlier one on a tie) with the later "viewed_at" and
//    "dismissed_at" of the two and the further members of both, its own winning.
// The result is a JSON array in ascending byte order of identity. Nothing partial is returned.
core::Result<nlohmann::json> normalize_document_notifications(const std::vector<nlohmann::json>& entries,
                                                              std::string_view memo_id,
                                                              core::UtcInstant now = core::utc_now());

}  // namespace quillet::documents
