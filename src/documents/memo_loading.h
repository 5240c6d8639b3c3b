// A saved memo as read from the application database, and the readers of the rows that hang on it: its tags,
// its categories and its plans (each plan with its alerts and its recurrence). Also the stable checksum behind
// a memo's document revision.
//
// The readers borrow the caller's connection and take no lock; the statements of the row readers come from the
// connection's statement cache, so that reading many memos does not compile them again and again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/time.h"

namespace quillet::core {
class Connection;
class Statement;
}

namespace quillet::documents {

struct Document;

// The columns of one `memos` row that memo lists and memo loads read. Texts stay as stored; timestamps are not
// parsed.
struct MemoRow {
  std::string id;
  std::string content;  // the whole text, or only its first characters when a list asked for a preview
  std::string title;
  std::string custom_action_text;
  std::string created_at;
  std::string source_text;
  std::string processed_text;
  std::string last_text_layer = "source";
  std::string config_json = "{}";
  bool is_fast_record = false;
  std::optional<std::string> source_type;
  std::optional<std::string> pipeline_session_id;
  bool is_viewed = false;
  bool is_pinned = false;
  std::optional<std::string> audio_file_path;
  std::optional<std::string> memo_completed_at;
  std::optional<std::string> error_message;

  bool operator==(const MemoRow&) const = default;
};

// The current row of a statement over `memos` as a MemoRow. The columns are, in order: id, content, title,
// created_at, source_text, processed_text, last_text_layer, config_json, is_fast_record, source_type,
// pipeline_session_id, is_viewed, is_pinned, audio_file_path, memo_completed_at, error_message and
// custom_action_text; a statement of fourteen columns (the memo search's) leaves out the three text layers, which
// then read as empty, empty and "source". Texts must be valid UTF-8 text, the optional ones may also be NULL, and
// the three flags are integers within 32 bits, true when not 0. The first column that does not read fails the row
// with the checked reader's error (core/sqlite.h), which names the column.
core::Result<MemoRow> read_memo_row(const core::Statement& row);

// One tag or one category.
struct MemoLabelRow {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> color;

  bool operator==(const MemoLabelRow&) const = default;
};

struct PlanAlertRow {
  std::int64_t id = 0;
  std::string plan_id;
  std::int32_t minutes_before = 0;

  bool operator==(const PlanAlertRow&) const = default;
};

// A row of memo_plan_recurrence; the texts stay as stored (their validation belongs to the plan writers).
struct PlanRecurrenceRow {
  std::int64_t id = 0;
  std::string plan_id;
  std::string recurrence_type;
  std::int32_t interval_value = 1;
  std::optional<std::string> custom_unit;
  std::optional<std::string> end_date;
  std::optional<std::int32_t> max_occurrences;

  bool operator==(const PlanRecurrenceRow&) const = default;
};

enum class PlanKind { Reminder, Agent };
// What a plan is anchored to: the whole memo, or a selection inside it.
enum class PlanTarget { Memo, Selection };

struct MemoPlanRow {
  std::string id;
  std::string owner_memo_id;
  std::optional<std::string> selection_id;
  PlanTarget target = PlanTarget::Memo;  // Selection exactly when selection_id is present
  PlanKind kind = PlanKind::Reminder;
  std::optional<std::string> due_date;
  std::optional<std::string> selected_text;  // the anchored selection's text; none when it has no selection row
  std::string custom_action_text;
  std::string created_at;
  std::string updated_at;
  std::vector<PlanAlertRow> alerts;  // by minutes_before, ascending
  std::optional<PlanRecurrenceRow> recurrence;

  bool operator==(const MemoPlanRow&) const = default;
};

// A memo with its labels and plans.
struct MemoRecord {
  MemoRow memo;
  std::vector<MemoLabelRow> tags;                // by name
  std::vector<MemoLabelRow> categories;          // by name
  std::vector<MemoPlanRow> plans;                // by created_at, then id
  std::optional<std::string> document_revision;  // "doc:" + checksum of the note document, when a reader sets it

  bool operator==(const MemoRecord&) const = default;
};

// The memo with this id and its tags, categories and plans, or none when no row has it. The row's texts are read
// with NULL source and processed texts as empty, NULL last_text_layer as "source" and NULL config_json as "{}";
// a column that cannot be read as its type fails the load, and so does any failure of the three list readers
// below (which are read for the id of the row). `document_revision` is left absent.
core::Result<std::optional<MemoRecord>> load_memo_by_id(core::Connection& c, std::string_view memo_id);

// "reminder" or "agent", exactly; anything else fails.
core::Result<PlanKind> parse_plan_kind(std::string_view text);

// The tags of a memo, by name. A row that cannot be read is left out; a statement that cannot be prepared, bound
// or stepped fails the read (a list cut short would pass for the memo's labels).
core::Result<std::vector<MemoLabelRow>> load_memo_tags(core::Connection& c, std::string_view memo_id);
// The same for categories; a database without the category tables ("no such table") gives an empty list.
core::Result<std::vector<MemoLabelRow>> load_memo_categories(core::Connection& c, std::string_view memo_id);
// The plans of a memo by created_at, then id, each with its alerts and recurrence. Any failure, also of one
// plan row (an unknown kind, unreadable alerts or recurrence), fails the whole list.
core::Result<std::vector<MemoPlanRow>> load_memo_plans(core::Connection& c, std::string_view memo_id);

// The tags, categories and plans of every record (of the memo named by `record.memo.id`), read with one
// statement for each kind of row however many records there are, for the memo lists. Each record ends up with
// the lists the three readers above give for its memo, and the call fails where reading the records one by one
// in their order would have failed first, with the same error; only a storage fault in the middle of a read can
// end it differently (a failing step ends every label list, not only one memo's, and fails every plan list). The
// ids are UTF-8 text, as the memo readers give them. After a failure the lists are left partly read.
core::Result<void> load_related_rows(core::Connection& c, std::span<MemoRecord> records);

// The checksum of a copy of `document` without its volatile metadata: "settings_modified_at", "notifications",
// "memo"."last_edited_at", "placement"."position" and, for a folder, "updated_at". A missing "memo" or
// "placement" member is digested as null. Two projections of an unchanged memo give the same text; a memo's
// revision is "doc:" followed by it.
core::Result<std::string> document_stable_checksum(const Document& document);

// load_memo_by_id with `document_revision` set to "doc:" and the stable checksum of the memo's projected note
// document. While the document store is not ready (`store_ready` false, as the caller's storage gate says) or the
// memo projects to no document, the memo comes back without a revision, and without projecting anything in the
// first case. A failed load, projection or checksum fails the call; no memo with a revision from a failed step
// escapes.
core::Result<std::optional<MemoRecord>> load_memo_with_revision(core::Connection& c, std::string_view memo_id,
                                                                bool store_ready);

// How long a review draft lives after its creation, and the instant at which one created at `created_at` (RFC 3339)
// expires; a text that does not parse fails with the parser's error.
inline constexpr std::chrono::hours kReviewDraftLifetime{72};
core::Result<core::UtcInstant> review_draft_expiry(std::string_view created_at);

// Whether the memo may be read for a review: NOT_FOUND "Live memo not found" (an ApiError, not retryable) when no
// `memos` row has the id, NOT_FOUND "Review draft expired" for a review draft (a fast record whose completion time
// is absent or blank) created 72 hours before `now` or earlier. A draft's creation time that does not parse as
// RFC 3339 fails with the parser's error; any other row passes.
core::Result<void> check_memo_reviewable(core::Connection& c, std::string_view memo_id,
                                         core::UtcInstant now = core::utc_now());

}  // namespace quillet::documents
