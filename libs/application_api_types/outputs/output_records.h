// The records of retained outputs: what a capture or processing session leaves behind (its generated text and
// the original it was made from), how it is listed, read in ranges and applied to its memo without running a
// model again. Requests are closed records; the snapshots and results admit members they do not declare.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/processing/processing_text.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Which text of a retained output is read. The session's input text is read through processing.read_text.
enum class OutputTextPart { Output, Original };
const core::json::UnitEnumSpec& describe(const OutputTextPart*);

enum class OutputTextFormat { Markdown, PlainText };
const core::json::UnitEnumSpec& describe(const OutputTextFormat*);

// Where a retained output stands with respect to its memo; only a pending one is applied.
enum class OutputApplicationState { Pending, Applied, ReviewDraft };
const core::json::UnitEnumSpec& describe(const OutputApplicationState*);

// How outputs.apply applies: to the owner, guarded by the owner's revision at admission (a changed, deleted or
// dirty owner gets a separate review draft instead), or always into a separate review draft.
enum class OutputApplyMode { GuardedOwner, ReviewDraft };
const core::json::UnitEnumSpec& describe(const OutputApplyMode*);

// outputs.read_text: one range of one text, authorised by that text's own revision, never the output's.
struct OutputTextReadRequest {
  std::string session_id;
  OutputTextPart part = OutputTextPart::Output;
  std::string expected_revision;
  std::uint64_t offset = 0;                 // UTF-8 bytes
  std::optional<core::json::Size> length;  // none: the reader's default range
  bool operator==(const OutputTextReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const OutputTextReadRequest*);

// outputs.apply: `expected_revision` is the output's own revision from outputs.get.
struct OutputApplyRequest {
  std::string session_id;
  std::string expected_revision;
  OutputApplyMode mode = OutputApplyMode::GuardedOwner;
  std::string idempotency_key;
  bool operator==(const OutputApplyRequest&) const = default;
};
const core::json::RecordSpec& describe(const OutputApplyRequest*);

// outputs.list. The memo filter matches the original destination or the resulting memo; no range check on
// `limit` here, the page bounds are the handler's.
struct OutputListRequest {
  std::optional<std::string> memo_id;
  std::optional<OutputApplicationState> application;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const OutputListRequest&) const = default;
};
const core::json::RecordSpec& describe(const OutputListRequest*);

// One retained output in a list.
struct OutputListItem {
  std::string session_id;
  std::optional<std::string> owner_memo_id;  // the original destination, perhaps removed since
  std::optional<std::string> memo_id;        // the memo that holds the result
  std::string completed_at;
  OutputApplicationState application = OutputApplicationState::Pending;
  bool operator==(const OutputListItem&) const = default;
};
const core::json::RecordSpec& describe(const OutputListItem*);

// The result of outputs.list.
struct OutputPage {
  std::vector<OutputListItem> items;
  std::optional<std::string> next_cursor;
  bool operator==(const OutputPage&) const = default;
};
const core::json::RecordSpec& describe(const OutputPage*);

// outputs.get
struct OutputRequest {
  std::string session_id;
  bool operator==(const OutputRequest&) const = default;
};
const core::json::RecordSpec& describe(const OutputRequest*);

// The result of outputs.get, also for an output that can no longer be applied. `revision` authorises applying;
// each text's own revision authorises reading it.
struct OutputSnapshot {
  std::string session_id;
  std::string revision;
  std::optional<std::string> memo_id;
  OutputApplicationState application = OutputApplicationState::Pending;
  bool can_apply = false;
  OutputTextFormat text_format = OutputTextFormat::Markdown;
  ProcessingTextSnapshot output_text;
  ProcessingTextSnapshot original_text;
  std::string completion_status;
  std::optional<std::string> warning_message;
  bool operator==(const OutputSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const OutputSnapshot*);

}  // namespace quillet::application_api_types
