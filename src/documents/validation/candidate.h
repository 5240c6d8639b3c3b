// The check that every proposed text of a memo layer (content, source text or processed text) passes before it is
// stored.
//
// A plain edit may change the words around and inside selections, but it may not drop a selection, change a
// comment, add, move or drop a plan or link attribute, introduce broken annotation markup, or add media that the
// memo cannot show. The operations that make such changes on purpose (the selection lifecycle, comment, plan, link
// and attachment operations) grant themselves exemptions for exactly those changes in `CandidateAllowances`.
//
// The check also ties the write to the installed editor: the caller hands in the editor's reports on the texts it
// rendered, one of them must be about this exact candidate, and the selections and comments the editor saw must
// be those read here from the same text.
#pragma once

#include <compare>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "application_api_types/documents/dialect_report.h"
#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// One attribute of one annotation span other than its comment: (selection id, attribute name, decoded value).
struct AnnotationAttributeTriple {
  std::string selection_id;
  std::string name;
  std::string value;
  friend auto operator<=>(const AnnotationAttributeTriple&, const AnnotationAttributeTriple&) = default;
};

// The exemptions that the writing operation grants for the changes it makes itself. An ordinary edit passes all
// of them empty. Ids and names compare as bytes.
struct CandidateAllowances {
  // Selections the operation removes: they may be missing, and their comments and attributes need not survive.
  std::set<std::string> removed_selection_ids{};
  // Selections whose comment the operation sets or removes.
  std::set<std::string> comment_change_ids{};
  // New selections whose plan, comment or link the operation supplies itself.
  std::set<std::string> action_selection_ids{};
  // Plan and link attributes the operation adds to the text.
  std::set<AnnotationAttributeTriple> added_link_attributes{};
  // Attachment references the operation renames: stored file name -> new stored file name.
  std::map<std::string, std::string> attachment_renames{};
  // Attachments whose references the operation removes from the text.
  std::set<std::string> removed_attachments{};
  // Attachments the operation adds whose files are not available yet: new references may name them.
  std::set<std::string> pending_attachments{};
};

// The plan and link attributes of the annotation spans of `text` (every attribute but data-comment and
// data-comments of each span whose attribute block parses), sorted by id, name, then value; one triple per
// occurrence, so a selection spanning two blocks gives its attributes twice. Never fails.
std::vector<AnnotationAttributeTriple> collect_annotation_attribute_triples(std::string_view text);

// Checks `candidate`, the proposed new text of one layer of memo `memo_id`, against `current`, what the layer
// holds now (empty for a new memo or layer). The checks, in order; the first failure ends the check, and every
// refusal is an ApiError without details:
//  - the editor's report: one whose content_digest is the candidate's sha256_hex must be among `reports`: else
//    CAPABILITY_UNAVAILABLE, retryable, "Installed dialect validation is unavailable" (also for an unchanged
//    text);
//  - an unchanged text passes here, without touching the database;
//  - selections kept: every selection of `current` stays unless removed: else RELATED_DATA_LOSS "Replacement would
//    remove a selection. Use the selection lifecycle operation";
//  - selections of other memos: no selection of the candidate belongs to another memo: else VALIDATION_FAILED
//    "Selection belongs to another memo";
//  - annotation syntax: no malformed annotation fragment is added or altered (each may stay as often as `current`
//    has it): else VALIDATION_FAILED "New or changed annotation syntax is malformed";
//  - selections and comments: the candidate's selections and comments are consistent (VALIDATION_FAILED "Logical
//    selection has malformed or inconsistent comment attributes", unless `current` is inconsistent as well, which
//    skips the rest of this check); each new selection has a non-blank comment, a plan or a connection, or is an
//    action selection (VALIDATION_FAILED "A new selection requires a plan, nonempty comment or link. Create its
//    concrete action atomically"); every comment of `current` survives unchanged unless exempted
//    (RELATED_DATA_LOSS "Comment would change or disappear; use comments.set/remove"); and the report lists
//    exactly the candidate's selections with their comments (VALIDATION_FAILED "Installed editor did not retain
//    annotation identities and comments");
//  - plan and link attributes: those of `current` (less removed selections) plus the allowed additions: else
//    VALIDATION_FAILED "Plan and link attributes are owned by their domain operations";
//  - media: `current` with the removed attachments unlinked and the renames applied, followed by
//    `extra_reference_texts`, is the baseline for check_document_media, whose local names are resolved with
//    resolve_candidate_attachment (against `reviewed` when given, with the pending attachments).
// Database errors and the errors of the routines it calls (unlink, projection, file reads) come back unchanged.
// Runs on the caller's connection, inside the caller's transaction where there is one, and stores nothing.
core::Result<void> validate_memo_text_candidate(core::Connection& db, std::string_view memo_id,
                                                std::string_view current, std::string_view candidate,
                                                const std::vector<application_api_types::DialectReport>& reports,
                                                const CandidateAllowances& allowances,
                                                const std::optional<Document>& reviewed,
                                                const std::vector<std::string>& extra_reference_texts);

}  // namespace quillet::documents
