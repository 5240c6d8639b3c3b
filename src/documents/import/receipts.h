// Receipts of reviewed sync-conflict resolutions: the durable record "operations/<receipt id>.json" of the
// document store, which identifies the reviewed request and holds the result reported so far. A resolution that
// deletes documents updates its receipt in the same file batch as the deletion, through the review hook built here.
//
// The receipt is handled as its JSON object: the members read and written here are "client_id", "digest",
// "result" (with "affected_ids", "resources" and "saved_memo_bodies") and "provider_write_state"; every other
// member is kept as it is.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "documents/import/reviewed_deletions.h"
#include "documents/store/store.h"

namespace quillet::documents {

// What the sync engine holds for one reviewed resolution.
struct ReviewPreparation {
  std::string receipt_id;  // 64 hexadecimal digits
  std::string request_digest;
  std::string client_id;
};

// A resource the resolution wrote, as the receipt lists it; a deleted owner has the revision "deleted".
struct ReceiptResource {
  std::string kind;
  std::string resource_id;
  std::string revision;
};

// The stored receipt of the preparation: "Invalid operation ID" (not 64 hexadecimal digits), the read or JSON
// error, "Original review intent is unavailable" (no file), "The original reviewed request changed" (another
// client id or request digest).
core::Result<nlohmann::json> load_review_intent(const ReviewPreparation& preparation);

// Merges `resources` into the receipt's result, in order: a memo's id joins "affected_ids" once; an earlier entry
// of the same kind and id leaves "resources"; a memo's saved bodies whose proof carries another revision leave
// "saved_memo_bodies"; the resource is appended. Fails with "Invalid conflict resolution result" when the result
// is not an object or one of those members is present but not a list.
core::Result<void> merge_deleted_resources(nlohmann::json& receipt, const std::vector<ReceiptResource>& resources);

// The one file write of the receipt: "operations/<receipt id>.json" with its compact JSON text.
std::vector<DocumentFileChange> receipt_file_write(const ReviewPreparation& preparation, const nlohmann::json& receipt);

// The review hook of a reviewed deletion that a resolution carries out: the receipt loaded and checked, every
// deleted owner merged as deleted ("note" as "memo", "run" as "report"), "provider_write_state"."local_committed"
// set (a missing state created with its other members false), and the receipt's file write returned.
ReviewedDeletionHook reviewed_deletion_receipt_hook(ReviewPreparation preparation);

}  // namespace quillet::documents
