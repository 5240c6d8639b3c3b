// What committing a finished processing output into its memo needs to know of that memo: the facts that decide how
// the output lands, and whether a memo revision the commit holds still names the memo's current document.
//
// A memo revision is "doc:" followed by the stable checksum of the memo's document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

struct AppliedOutputMemo {
  std::string memo_id;
  std::string completed_at;                // the output's, as stored
  std::optional<std::string> source_type;  // none when the column is NULL
  bool is_fast_record = false;             // NULL counts as false
};

// The memo that an output was applied to. Fails with "Processing output has not been applied" when `memo_id` is
// none (before any query), and with "Query returned no rows" when no memo has the id; database errors come back
// unchanged. Runs on the caller's connection, so inside the caller's transaction.
core::Result<AppliedOutputMemo> load_applied_output_memo(core::Connection& db,
                                                         const std::optional<std::string>& memo_id,
                                                         std::string_view completed_at);

// The same for a processing output record: any record with the members `memo_id` (optional text, none until the
// output is applied) and `completed_at` (text).
template <class OutputRecord>
core::Result<AppliedOutputMemo> load_applied_output_memo(core::Connection& db, const OutputRecord& output) {
  return load_applied_output_memo(db, output.memo_id, output.completed_at);
}

// True when `revision` is exactly "doc:" followed by the stable checksum of `document`; false when it differs in
// any byte or when the checksum cannot be computed.
bool memo_revision_matches(std::string_view revision, const Document& document);

}  // namespace quillet::documents
