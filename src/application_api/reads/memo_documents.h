// The two reads that the memo operations of the application API start from: a live memo's snapshot with its
// revision (read_memo_document), and the stored text of one of its text layers with the column it came from
// (read_memo_text_layer).
//
// Both run on the caller's connection, inside the caller's hold on the database, and write nothing.
#pragma once

#include <string>
#include <string_view>

#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/text_layer.h"
#include "core/error.h"
#include "core/json/codec.h"
#include "documents/memo_loading.h"

namespace quillet::core {
class Connection;
}

namespace quillet::application_api::reads {

// The live memo's snapshot: read_memo_snapshot over the memo folder tree ("Live memo not found", "Memo
// projection missing", load and database errors). A review draft also gets `expires_at`, its created_at plus 72
// hours written as RFC 3339 in UTC; a draft whose expiry is not later than now fails with NOT_FOUND "Review draft
// expired", and one whose created_at does not parse fails with the parser's error.
core::Result<application_api_types::MemoSnapshot> read_memo_document(core::Connection& c, std::string_view memo_id);

// Which stored memo column holds the text of a text layer; written "Content", "Source", "Processed" and "Empty".
enum class SelectionSource { Content, Source, Processed, Empty };
const core::json::UnitEnumSpec& describe(const SelectionSource*);

// The stored text of a layer and where it came from (`Empty`: the empty text).
struct MemoLayerText {
  std::string text;
  SelectionSource source = SelectionSource::Content;
  bool operator==(const MemoLayerText&) const = default;
};

// The column that holds the text of the layer `requested` ("source" or "processed") of `memo`, in this order of
// rules: a memo run by a whole-memo agent plan shows its `Content`; a memo whose processed layer holds no text of
// its own (panel_notifications::processed_layer_differs) and whose last_text_layer is not "processed" shows
// `Source` when its source text is not empty, else `Content`; then a request for "processed" gives `Processed`; a
// non-empty source text gives `Source`; a processed text that is not blank and equals the content once both are
// trimmed gives `Empty`; anything else `Content`.
SelectionSource choose_text_layer(bool whole_memo_agent, const documents::MemoRow& memo, std::string_view requested);

// The text of `layer` of the memo. Fails with "Memo missing" when no memo row has the id, and with
// INVALID_ARGUMENT "Saved memos use the source text layer" when the processed layer is asked of a memo that is not
// a review draft; load and database errors are returned.
core::Result<MemoLayerText> read_memo_text_layer(core::Connection& c, std::string_view memo_id,
                                                 application_api_types::TextLayer layer);

}  // namespace quillet::application_api::reads
