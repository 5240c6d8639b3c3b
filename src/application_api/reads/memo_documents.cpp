#include "application_api/reads/memo_documents.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "application_api/reads/memo_snapshots.h"
#include "core/api_error.h"
#include "core/text.h"
#include "core/time.h"
#include "memos/groups/group_tree_store.h"
#include "panel_notifications/text_layers.h"

namespace quillet::application_api::reads {

namespace api = application_api_types;

namespace {

bool has_whole_memo_agent_plan(const documents::MemoRecord& record) {
  return std::ranges::any_of(record.plans, [](const documents::MemoPlanRow& plan) {
    return plan.kind == documents::PlanKind::Agent && !plan.selection_id;
  });
}

std::string_view column_text(const documents::MemoRow& memo, SelectionSource source) {
  switch (source) {
    case SelectionSource::Content:
      return memo.content;
    case SelectionSource::Source:
      return memo.source_text;
    case SelectionSource::Processed:
      return memo.processed_text;
    case SelectionSource::Empty:
      break;
  }
  return {};
}

}  // namespace

core::Result<api::MemoSnapshot> read_memo_document(core::Connection& c, std::string_view memo_id) {
  const memos::GroupMap groups = QUILLET_TRY(memos::load_memo_groups(c));
  api::MemoSnapshot snapshot = QUILLET_TRY(read_memo_snapshot(c, memo_id, groups));
  if (snapshot.lifecycle == api::Lifecycle::Draft) {
    const core::UtcInstant expiry = QUILLET_TRY(documents::review_draft_expiry(snapshot.created_at));
    if (expiry <= core::utc_now()) return core::api_failure(core::ErrorCode::NotFound, "Review draft expired");
    snapshot.expires_at = core::format_rfc3339(expiry);
  }
  return snapshot;
}

const core::json::UnitEnumSpec& describe(const SelectionSource*) {
  static const auto spec =
      core::json::unit_enum<SelectionSource>("SelectionSource", {"Content", "Source", "Processed", "Empty"});
  return spec;
}

SelectionSource choose_text_layer(bool whole_memo_agent, const documents::MemoRow& memo, std::string_view requested) {
  if (whole_memo_agent) return SelectionSource::Content;
  if (!panel_notifications::processed_layer_differs(memo.content, memo.source_text, memo.processed_text) &&
      memo.last_text_layer != "processed") {
    return memo.source_text.empty() ? SelectionSource::Content : SelectionSource::Source;
  }
  if (requested == "processed") return SelectionSource::Processed;
  if (!memo.source_text.empty()) return SelectionSource::Source;
  const std::string_view processed = core::trim(memo.processed_text);
  if (!processed.empty() && processed == core::trim(memo.content)) return SelectionSource::Empty;
  return SelectionSource::Content;
}

core::Result<MemoLayerText> read_memo_text_layer(core::Connection& c, std::string_view memo_id, api::TextLayer layer) {
  const std::optional<documents::MemoRecord> record = QUILLET_TRY(documents::load_memo_by_id(c, memo_id));
  if (!record) return core::fail("Memo missing");
  const bool processed = layer == api::TextLayer::Processed;
  if (processed && !is_review_draft(record->memo)) {
    return core::api_failure(core::ErrorCode::InvalidArgument, "Saved memos use the source text layer");
  }
  const SelectionSource source =
      choose_text_layer(has_whole_memo_agent_plan(*record), record->memo, processed ? "processed" : "source");
  return MemoLayerText{std::string(column_text(record->memo, source)), source};
}

}  // namespace quillet::application_api::reads
