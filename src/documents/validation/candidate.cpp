#include "documents/validation/candidate.h"

#include <algorithm>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "documents/validation/media.h"
#include "documents/validation/media_resolution.h"
#include "memo_files/annotation_spans.h"
#include "memo_files/attachment_references.h"
#include "memos/selection_source/annotation_markup.h"
#include "memos/selection_source/legacy_anchors.h"
#include "memos/selection_source/logical_selections.h"

namespace quillet::documents {

namespace {

using application_api_types::DialectReport;
using core::ErrorCode;

using core::api_failure;

std::set<std::string> selection_ids(std::string_view text) {
  std::set<std::string> ids;
  for (const memos::AnnotationLinkRecord& record : memos::read_annotation_link_attributes(text)) ids.emplace(record.id);
  return ids;
}

core::Result<bool> query_flag(core::Connection& db, std::string_view sql, std::string_view first,
                              std::optional<std::string_view> second = std::nullopt) {
  core::Statement st = QUILLET_TRY(db.prepare(sql));
  if (second) {
    QUILLET_TRY(st.bind_all(first, *second));
  } else {
    QUILLET_TRY(st.bind_all(first));
  }
  const std::optional<bool> flag =
      QUILLET_TRY(st.query_one([](const core::Statement& row) { return row.column_int64(0) != 0; }));
  return flag.value_or(false);
}

// The annotation syntax check: each malformed fragment of the candidate must use up one equal fragment of the
// current text.
bool fragments_kept(std::string_view current, std::string_view candidate) {
  std::map<std::string, std::size_t> available;
  for (std::string& fragment : memos::find_malformed_annotation_fragments(current)) ++available[std::move(fragment)];
  for (const std::string& fragment : memos::find_malformed_annotation_fragments(candidate)) {
    const auto found = available.find(fragment);
    if (found == available.end() || found->second == 0) return false;
    --found->second;
  }
  return true;
}

// The selections and comments check, once the candidate's logical selections are known: new selections carry
// something, current comments survive, and the editor's report agrees with the candidate.
core::Result<void> check_logical_selections(core::Connection& db, const core::Result<memos::LogicalSelections>& current,
                                            const memos::LogicalSelections& candidate,
                                            const std::set<std::string>& current_ids,
                                            const std::set<std::string>& candidate_ids, const DialectReport& report,
                                            const CandidateAllowances& allowances) {
  for (const std::string& id : candidate_ids) {
    if (current_ids.contains(id)) continue;
    const auto entry = candidate.find(id);
    const bool has_comment = entry != candidate.end() && entry->second && !core::is_blank(*entry->second);
    const bool has_action =
        QUILLET_TRY(query_flag(db,
                               "SELECT EXISTS(SELECT 1 FROM memo_plans WHERE selection_id=?1) OR EXISTS(SELECT 1 FROM "
                               "memo_selection_connections WHERE selection_a_id=?1 OR selection_b_id=?1)",
                               id));
    if (!has_comment && !has_action && !allowances.action_selection_ids.contains(id)) {
      return api_failure(ErrorCode::ValidationFailed,
                         "A new selection requires a plan, nonempty comment or link. Create its concrete action "
                         "atomically");
    }
  }

  if (current && !current->empty()) {
    for (const auto& [id, comment] : *current) {
      if (!comment || allowances.comment_change_ids.contains(id) || allowances.removed_selection_ids.contains(id)) {
        continue;
      }
      const auto kept = candidate.find(id);
      if (kept == candidate.end() || kept->second != comment) {
        return api_failure(ErrorCode::RelatedDataLoss, "Comment would change or disappear; use comments.set/remove");
      }
    }
  }

  // A selection the editor reports twice counts once, with the comment reported last.
  std::map<std::string, std::optional<std::string>> rendered;
  for (const application_api_types::RenderedSelection& selection : report.selections) {
    rendered.insert_or_assign(selection.selection_id, selection.comment);
  }
  if (rendered != candidate) {
    return api_failure(ErrorCode::ValidationFailed,
                       "Installed editor did not retain annotation identities and comments");
  }
  return {};
}

}  // namespace

std::vector<AnnotationAttributeTriple> collect_annotation_attribute_triples(std::string_view text) {
  std::vector<AnnotationAttributeTriple> triples;
  for (const memo_files::AnnotationSpan& span : memo_files::parse_annotation_spans(text)) {
    auto attributes = memos::parse_annotation_attributes(span.attributes);
    if (!attributes) continue;
    for (memos::AnnotationAttribute& attribute : *attributes) {
      if (attribute.name == "data-comment" || attribute.name == "data-comments") continue;
      triples.push_back({std::string(span.id), std::move(attribute.name), std::move(attribute.value)});
    }
  }
  std::sort(triples.begin(), triples.end());
  return triples;
}

core::Result<void> validate_memo_text_candidate(core::Connection& db, std::string_view memo_id,
                                                std::string_view current, std::string_view candidate,
                                                const std::vector<DialectReport>& reports,
                                                const CandidateAllowances& allowances,
                                                const std::optional<Document>& reviewed,
                                                const std::vector<std::string>& extra_reference_texts) {
  // The installed editor's report on exactly this text.
  const std::string digest = core::sha256_hex(candidate);
  const auto report =
      std::find_if(reports.begin(), reports.end(), [&](const DialectReport& r) { return r.content_digest == digest; });
  if (report == reports.end()) {
    return api_failure(ErrorCode::CapabilityUnavailable, "Installed dialect validation is unavailable", true);
  }

  // An unchanged text keeps everything that hangs on it.
  if (candidate == current) return {};

  // Selections kept.
  const std::set<std::string> current_ids = selection_ids(current);
  const std::set<std::string> candidate_ids = selection_ids(candidate);
  for (const std::string& id : current_ids) {
    if (!candidate_ids.contains(id) && !allowances.removed_selection_ids.contains(id)) {
      return api_failure(ErrorCode::RelatedDataLoss,
                         "Replacement would remove a selection. Use the selection lifecycle operation");
    }
  }

  // Selections of other memos.
  for (const std::string& id : candidate_ids) {
    const bool foreign = QUILLET_TRY(
        query_flag(db, "SELECT EXISTS(SELECT 1 FROM memo_selections WHERE id=?1 AND memo_id<>?2)", id, memo_id));
    if (foreign) return api_failure(ErrorCode::ValidationFailed, "Selection belongs to another memo");
  }

  // Annotation syntax.
  if (!fragments_kept(current, candidate)) {
    return api_failure(ErrorCode::ValidationFailed, "New or changed annotation syntax is malformed");
  }

  // Logical selections and comments.
  const core::Result<memos::LogicalSelections> current_selections = memos::collect_logical_selections(current);
  const core::Result<memos::LogicalSelections> candidate_selections = memos::collect_logical_selections(candidate);
  if (candidate_selections) {
    QUILLET_TRY(check_logical_selections(db, current_selections, *candidate_selections, current_ids, candidate_ids,
                                         *report, allowances));
  } else if (current_selections) {
    return api_failure(ErrorCode::ValidationFailed,
                       "Logical selection has malformed or inconsistent comment attributes");
  }

  // Plan and link attributes.
  std::vector<AnnotationAttributeTriple> kept = collect_annotation_attribute_triples(current);
  std::erase_if(kept, [&](const AnnotationAttributeTriple& t) {
    return allowances.removed_selection_ids.contains(t.selection_id);
  });
  std::vector<AnnotationAttributeTriple> proposed = collect_annotation_attribute_triples(candidate);
  std::erase_if(proposed,
                [&](const AnnotationAttributeTriple& t) { return allowances.added_link_attributes.contains(t); });
  if (kept != proposed) {
    return api_failure(ErrorCode::ValidationFailed, "Plan and link attributes are owned by their domain operations");
  }

  // Media, against the current text as the operation's own attachment changes leave it.
  std::string baseline(current);
  for (const std::string& name : allowances.removed_attachments) {
    baseline = QUILLET_TRY(memo_files::unlink_attachment_references(baseline, {name}));
  }
  baseline = memo_files::rename_attachment_references(baseline, allowances.attachment_renames);
  std::vector<std::string> baselines{std::move(baseline)};
  baselines.insert(baselines.end(), extra_reference_texts.begin(), extra_reference_texts.end());
  return check_document_media(baselines, candidate, [&](std::string_view name, MediaKind kind) {
    return resolve_candidate_attachment(db, memo_id, name, kind, reviewed, allowances.pending_attachments);
  });
}

}  // namespace quillet::documents
