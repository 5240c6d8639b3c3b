#include "application_api/conflicts/local_resolution.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include <nlohmann/json.hpp>

#include "application_api/conflicts/conflict_decisions.h"
#include "application_api/document_commit.h"
#include "core/api_error.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/verified_loading.h"
#include "documents/projection/carry_forward.h"
#include "documents/projection/comparison.h"
#include "documents/comparison/related_data.h"
#include "documents/conflicts/loaded_conflict.h"
#include "documents/store/paths.h"
#include "documents/review/conflict_review.h"
#include "documents/review/note_notifications.h"

namespace quillet::application_api {

using application_api_types::ConflictChoice;
using application_api_types::ConflictChoiceKind;
using application_api_types::ConflictDecision;
using application_api_types::ConflictImpact;
using application_api_types::ConflictSide;
using application_api_types::ConflictVariantSource;
using documents::Document;

namespace {

std::unexpected<core::Error> refuse_local(core::ApiError e) { return std::unexpected(core::into_error(std::move(e))); }

core::ApiError stale_local(const char* message) {
  return core::ApiError::make(core::ErrorCode::StaleConflict, message, false);
}

struct ReviewVariant {
  const application_api_types::ConflictVariant* variant;
  const Document* document;
};

core::Result<ReviewVariant> find_review_variant(const LocalConflictReview& review, std::string_view variant_id) {
  const auto& variants = review.snapshot.variants;
  for (std::size_t k = 0; k < variants.size(); ++k) {
    if (variants[k].variant_id != variant_id) continue;
    if (k == 0) return ReviewVariant{&variants[k], &review.local_document};
    if (k - 1 < review.other_documents.size()) return ReviewVariant{&variants[k], &review.other_documents[k - 1]};
  }
  return refuse_local(documents::unknown_conflict_variant_error());
}

core::ApiError opposing_version_error(const LocalConflictReview& review) {
  nlohmann::json details = nlohmann::json::object();
  details["reason"] = "local_variant_is_not_remote";
  details["argument_path"] = "decision.choice.variant_id";
  details["conflict_id"] = review.snapshot.conflict_id;
  details["revision"] = review.snapshot.revision;
  details["source"] = documents::conflict_source_name(review.snapshot.source);
  details["owner"] = documents::serialize_conflict_owner(review.snapshot.owner);
  details["repair_guidance"] =
      "The selected variant is local. Use choice.kind=local to keep it; remote requires a non-local variant_id from "
      "this conflict's variants. Match the requested owner and conflict source first: previous is retained history, "
      "sync is an active synchronization review. Pass the chosen variant through its original output reference "
      "and obtain a new preview.";
  details["repair_operations"] =
      nlohmann::json::array({"conflicts.get", "conflicts.list", "conflicts.preview_resolution"});
  return core::ApiError::make(core::ErrorCode::InvalidArgument, "Choose the opposing version", false,
                              std::move(details));
}

// What the choice asks for, checked against the review before anything is read.
struct CheckedChoice {
  ConflictChoiceKind kind;
  const Document* chosen = nullptr;  // for an editor draft: the version chosen (merge: the variant's document)
  ConflictSide side = ConflictSide::Local;
  const application_api_types::MergeChoice* merge = nullptr;
};

core::Result<std::optional<CheckedChoice>> check_choice(const LocalConflictReview& review, const ConflictChoice& choice) {
  CheckedChoice checked{application_api_types::choice_kind(choice)};
  switch (checked.kind) {
    case ConflictChoiceKind::Later:
      return std::optional<CheckedChoice>();
    case ConflictChoiceKind::Both:
    case ConflictChoiceKind::Delete:
      return refuse_local(documents::invalid_argument_error("This choice does not apply to a local conflict"));
    case ConflictChoiceKind::Local:
      checked.chosen = &review.local_document;
      checked.side = ConflictSide::Local;
      break;
    case ConflictChoiceKind::Remote: {
      const ReviewVariant found =
          QUILLET_TRY(find_review_variant(review, std::get<application_api_types::TakeRemoteChoice>(choice).variant_id));
      if (found.variant->source == ConflictVariantSource::Local) return refuse_local(opposing_version_error(review));
      checked.chosen = found.document;
      checked.side = ConflictSide::Remote;
      break;
    }
    case ConflictChoiceKind::Merge: {
      const auto& merge = std::get<application_api_types::MergeChoice>(choice);
      const ReviewVariant found = QUILLET_TRY(find_review_variant(review, merge.variant_id));
      if (found.variant->source == ConflictVariantSource::Local || merge.automatic || merge.expected_base_version) {
        return refuse_local(documents::invalid_argument_error("Local conflicts support an observed manual merge"));
      }
      checked.chosen = found.document;
      checked.side = merge.metadata_source;
      checked.merge = &merge;
      break;
    }
  }
  return std::optional<CheckedChoice>(checked);
}

std::string side_name(ConflictSide side) { return side == ConflictSide::Local ? "local" : "remote"; }

core::Result<ConflictOutcome> previous_version_outcome(const LocalConflictReview& review, const CheckedChoice& choice,
                                                       LocalResolutionStore& store, core::UtcInstant now) {
  const std::string relative = documents::document_relative_path(review.live_document.kind, review.live_document.id);
  const std::string local_version = review.snapshot.variants.at(0).version;
  const std::string other_version = review.snapshot.variants.at(1).version;
  QUILLET_TRY(store.flush_pending_commits());

  const std::string previous_path = core::concat({"recovery/", relative});
  const auto previous_bytes = QUILLET_TRY(store.read_store_file(previous_path));
  if (!previous_bytes || documents::review_fingerprint(*previous_bytes) != other_version) {
    return refuse_local(stale_local("Previous version changed; reload the comparison"));
  }
  const Document previous = QUILLET_TRY(documents::decode_verified_document(*previous_bytes));
  if (core::concat({"recovery/", documents::document_relative_path(previous.kind, previous.id)}) != previous_path) {
    return core::fail("Previous version identity changed");
  }
  const auto live_bytes = QUILLET_TRY(
      store.read_store_file(core::concat({"library/", documents::document_relative_path(previous.kind, previous.id)})));
  if (!live_bytes || documents::review_fingerprint(*live_bytes) != local_version) {
    return refuse_local(stale_local("Document changed; reload the comparison"));
  }
  const Document current = QUILLET_TRY(documents::decode_verified_document(*live_bytes));
  if (!documents::differs_for_review(previous, current)) return core::fail("There is no earlier edit to compare");

  const Document& chosen = choice.side == ConflictSide::Local ? current : previous;
  const Document& other = choice.side == ConflictSide::Local ? previous : current;
  Document result = chosen;
  if (choice.merge) {
    if (chosen.kind != "note") return core::fail("Only note text can be merged");
    const std::string& markdown = choice.merge->markdown;
    const Document base = QUILLET_TRY(documents::carry_referenced_attachments(chosen, other, markdown));
    std::optional<std::string> related;
    if (choice.merge->related_source) related = side_name(*choice.merge->related_source);
    const Document merged = QUILLET_TRY(
        documents::compose_merged_note(current, previous, side_name(choice.side), related, markdown));
    result = QUILLET_TRY(documents::carry_referenced_attachments(merged, base, merged.body));
  }
  result = QUILLET_TRY(documents::merge_note_notifications(result, current, previous, now));
  documents::stamp_settings_modified_at(current, result, now);
  Document written =
      QUILLET_TRY(documents::make_checksummed_document(result.kind, result.id, result.metadata, result.body));
  return ConflictOutcome{current, std::move(written)};
}

core::Result<ConflictOutcome> editing_outcome(const LocalConflictReview& review, const CheckedChoice& choice) {
  const ConflictEditingContext& editing = *review.editing;
  Document chosen;
  if (choice.merge) {
    std::optional<std::string> related;
    if (choice.merge->related_source) related = side_name(*choice.merge->related_source);
    const Document merged = QUILLET_TRY(documents::compose_merged_note(
        review.local_document, *choice.chosen, side_name(choice.side), related, choice.merge->markdown));
    const Document& metadata_side = choice.side == ConflictSide::Local ? review.local_document : *choice.chosen;
    chosen = QUILLET_TRY(documents::carry_referenced_attachments(merged, metadata_side, choice.merge->markdown));
  } else {
    chosen = *choice.chosen;
  }
  nlohmann::json metadata = chosen.metadata.is_object() ? chosen.metadata : nlohmann::json::object();
  nlohmann::json& memo = metadata["memo"];
  if (!memo.is_object()) memo = nlohmann::json::object();
  const std::string other_layer = editing.text_layer == "source" ? "processed_text" : "source_text";
  nlohmann::json live_value = nullptr;
  if (auto live_memo = review.live_document.metadata.find("memo");
      review.live_document.metadata.is_object() && live_memo != review.live_document.metadata.end() &&
      live_memo->is_object()) {
    if (auto it = live_memo->find(other_layer); it != live_memo->end()) live_value = *it;
  }
  memo[other_layer] = std::move(live_value);
  memo[editing.text_layer + "_text"] = chosen.body;
  memo["last_text_layer"] = editing.text_layer;
  Document result = QUILLET_TRY(documents::make_checksummed_document("note", chosen.id, std::move(metadata), chosen.body));
  return ConflictOutcome{review.live_document, std::move(result)};
}

}  // namespace

core::Result<void> StoreFilesResolution::flush_pending_commits() {
  if (!connection_.is_autocommit()) {
    return core::fail("Reviewed recovery requires the repository boundary, not a nested SQL transaction");
  }
  QUILLET_TRY(replay_pending_document_commit(connection_));
  return commit_document_changes(connection_);
}

core::Result<std::optional<std::string>> StoreFilesResolution::read_store_file(std::string_view store_path) {
  auto bytes = documents::read_document_file(store_dir_ / std::string(store_path));
  if (!bytes) {
    if (bytes.error().is_os_error(ENOENT)) return std::optional<std::string>();
    return std::unexpected(std::move(bytes).error());
  }
  return std::optional<std::string>(std::move(*bytes));
}

core::Result<std::optional<ConflictOutcome>> decide_local_conflict(const LocalConflictReview& review,
                                                                  const ConflictChoice& choice,
                                                                  LocalResolutionStore& store, core::UtcInstant now) {
  const std::optional<CheckedChoice> checked = QUILLET_TRY(check_choice(review, choice));
  if (!checked) return std::optional<ConflictOutcome>();
  if (review.editing) return std::optional<ConflictOutcome>(QUILLET_TRY(editing_outcome(review, *checked)));
  return std::optional<ConflictOutcome>(QUILLET_TRY(previous_version_outcome(review, *checked, store, now)));
}

core::Result<PreparedConflictResolution> plan_local_conflict_resolution(std::string_view client_id,
                                                                        const ConflictDecision& decision,
                                                                        const std::vector<ConflictDecision>& related,
                                                                        LocalResolutionStore& store,
                                                                        core::UtcInstant now) {
  PreparedConflictResolution plan;
  std::set<std::string, std::less<>> seen;
  std::vector<const ConflictDecision*> order{&decision};
  for (const ConflictDecision& d : related) order.push_back(&d);

  for (const ConflictDecision* d : order) {
    if (!seen.insert(d->conflict_id).second) {
      return refuse_local(documents::invalid_argument_error("Review each conflict once"));
    }
    const LocalConflictReview review = QUILLET_TRY(store.load_review(d->conflict_id, d->expected_revision));
    plan.preview.observed_conflicts.push_back({d->conflict_id, review.snapshot.revision});
    const std::optional<ConflictOutcome> outcome = QUILLET_TRY(decide_local_conflict(review, d->choice, store, now));

    const std::string& live_body = review.live_document.body;
    ConflictImpact impact;
    impact.conflict_id = d->conflict_id;
    impact.owner = review.snapshot.owner;
    impact.choice = application_api_types::choice_kind(d->choice);
    impact.before_body_bytes = live_body.size();
    impact.before_body_digest = core::sha256_hex(live_body);
    if (outcome) {
      const Document& result = outcome->result_document;
      impact.after_body_bytes = result.body.size();
      impact.after_body_digest = core::sha256_hex(result.body);
      impact.body_changes = result.body != live_body;
      impact.settings_changes = !core::json::json_equal(documents::settings_comparison_value(result),
                                                        documents::settings_comparison_value(review.live_document));
      impact.related_data_changes = !core::json::json_equal(documents::related_data_value(result),
                                                            documents::related_data_value(review.live_document));
    }
    plan.preview.impacts.push_back(std::move(impact));

    if (!outcome) {
      plan.deferred_conflict_ids.push_back(d->conflict_id);
      continue;
    }
    const Document& result = outcome->result_document;
    bool saves_body = review.editing.has_value();
    if (!saves_body && application_api_types::choice_kind(d->choice) == ConflictChoiceKind::Merge) {
      saves_body = result.body != review.local_document.body &&
                   std::none_of(review.other_documents.begin(), review.other_documents.end(),
                                [&](const Document& other) { return other.body == result.body; });
    }
    if (saves_body) plan.saved_bodies.emplace_back(review.live_document.id, live_body, result.body);
    if (std::find(plan.owners.begin(), plan.owners.end(), review.snapshot.owner) != plan.owners.end()) {
      return refuse_local(
          documents::invalid_argument_error("Resolve one version per document in the same decision batch"));
    }
    const std::string relative = documents::document_relative_path(outcome->live_document.kind,
                                                                   outcome->live_document.id);
    if (review.editing) {
      const std::string previous_path = core::concat({"recovery/", relative});
      if (!documents::documents_equivalent(result, review.live_document)) {
        QUILLET_TRY(documents::verify_document_checksum(review.live_document));
        plan.previous_versions.emplace_back(previous_path,
                                            QUILLET_TRY(documents::encode_document(review.live_document, true)));
      } else if (auto existing = store.read_store_file(previous_path); existing && *existing) {
        plan.previous_versions.emplace_back(previous_path, **existing);
      }
      const ConflictEditingContext& editing = *review.editing;
      auto removals = QUILLET_TRY(
          store.retained_draft_for_discard(editing.draft_owner, editing.recovery_id, editing.draft_version));
      for (RetainedDraftRemoval& removal : removals) plan.discarded_drafts.push_back(std::move(removal));
    }
    plan.expected_checksums[relative] = outcome->live_document.checksum;
    plan.documents.push_back(result);
    plan.owners.push_back(review.snapshot.owner);
    plan.resolved_conflict_ids.push_back(d->conflict_id);
  }
  plan.preview.preview_token =
      conflict_preview_token(client_id, decision, related, plan.preview.impacts, plan.preview.observed_conflicts);
  return plan;
}

}  // namespace quillet::application_api
