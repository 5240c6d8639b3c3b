// Reconciling the notification entries of a note (its metadata "notifications") when two versions of it are
// resolved into one: entries that still apply are carried over from both sides, reminders whose plan changed its
// schedule and entries older than 72 hours are left behind, duplicates fold into one entry, and every entry gets
// the identity its kind prescribes (normalize_document_notifications). Pure: nothing is read or written but the
// values given.
#pragma once

#include "core/error.h"
#include "core/time.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// The resulting note with its notifications reconciled from the local and the remote version. A document that is
// not a note, or three versions with the same notifications, come back unchanged. Failures: "Invalid
// notification owner or kind", "Missing notification identity", "Reminder has no plan", "Notification identity
// changed", the entry reader's text, or the date-time parser's text.
core::Result<Document> merge_note_notifications(const Document& result, const Document& local, const Document& remote,
                                                core::UtcInstant now = core::utc_now());

}  // namespace quillet::documents
