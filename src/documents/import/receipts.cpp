#include "documents/import/receipts.h"

#include <algorithm>

#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

bool is_operation_id(std::string_view id) {
  return id.size() == 64 && std::all_of(id.begin(), id.end(), core::is_ascii_hex_digit);
}

// The list member `key` of the result, created empty when absent.
core::Result<json*> result_list(json& result, const char* key) {
  json& list = result[key];
  if (list.is_null()) list = json::array();
  if (!list.is_array()) return core::fail("Invalid conflict resolution result");
  return &list;
}

bool text_member_is(const json& value, const char* key, std::string_view expected) {
  const auto found = value.is_object() ? value.find(key) : value.end();
  return found != value.end() && found->is_string() && found->get_ref<const std::string&>() == expected;
}

}  // namespace

core::Result<json> load_review_intent(const ReviewPreparation& preparation) {
  if (!is_operation_id(preparation.receipt_id)) return core::fail("Invalid operation ID");
  const auto file = document_store_dir() / "operations" / core::concat({preparation.receipt_id, ".json"});
  if (!QUILLET_TRY(store_entry_exists(file))) return core::fail("Original review intent is unavailable");
  const std::string text = QUILLET_TRY(read_store_file(file));
  auto receipt = core::json::parse(text);
  if (!receipt) return core::fail(receipt.error().text());
  if (!text_member_is(*receipt, "client_id", preparation.client_id) ||
      !text_member_is(*receipt, "digest", preparation.request_digest)) {
    return core::fail("The original reviewed request changed");
  }
  return std::move(*receipt);
}

core::Result<void> merge_deleted_resources(json& receipt, const std::vector<ReceiptResource>& resources) {
  if (!receipt.is_object()) return core::fail("Invalid conflict resolution result");
  json& result = receipt["result"];
  if (!result.is_object()) return core::fail("Invalid conflict resolution result");
  json& affected = *QUILLET_TRY(result_list(result, "affected_ids"));
  json& listed = *QUILLET_TRY(result_list(result, "resources"));
  json& bodies = *QUILLET_TRY(result_list(result, "saved_memo_bodies"));
  for (const ReceiptResource& resource : resources) {
    const bool memo = resource.kind == "memo";
    if (memo && std::find(affected.begin(), affected.end(), json(resource.resource_id)) == affected.end()) {
      affected.push_back(resource.resource_id);
    }
    listed.erase(std::remove_if(listed.begin(), listed.end(),
                                [&](const json& entry) {
                                  return text_member_is(entry, "kind", resource.kind) &&
                                         text_member_is(entry, "resource_id", resource.resource_id);
                                }),
                 listed.end());
    if (memo) {
      bodies.erase(std::remove_if(bodies.begin(), bodies.end(),
                                  [&](const json& body) {
                                    if (!text_member_is(body, "memo_id", resource.resource_id)) return false;
                                    const auto proof = body.find("body_commit_proof");
                                    return proof == body.end() || !text_member_is(*proof, "revision", resource.revision);
                                  }),
                   bodies.end());
    }
    listed.push_back({{"kind", resource.kind}, {"resource_id", resource.resource_id}, {"revision", resource.revision}});
  }
  // The result leaves the saved bodies out when there are none.
  if (bodies.empty()) result.erase("saved_memo_bodies");
  return {};
}

std::vector<DocumentFileChange> receipt_file_write(const ReviewPreparation& preparation, const json& receipt) {
  return {{core::concat({"operations/", preparation.receipt_id, ".json"}), core::json::write_compact(receipt)}};
}

ReviewedDeletionHook reviewed_deletion_receipt_hook(ReviewPreparation preparation) {
  return [preparation = std::move(preparation)](
             core::Connection&, const std::vector<DeletedOwner>& owners) -> core::Result<std::vector<DocumentFileChange>> {
    json receipt = QUILLET_TRY(load_review_intent(preparation));
    std::vector<ReceiptResource> resources;
    for (const DeletedOwner& owner : owners) {
      const std::string kind = owner.kind == "note" ? "memo" : owner.kind == "run" ? "report" : owner.kind;
      resources.push_back({kind, owner.id, "deleted"});
    }
    QUILLET_TRY(merge_deleted_resources(receipt, resources));
    json& state = receipt["provider_write_state"];
    if (!state.is_object()) state = {{"provider_attempted", false}, {"provider_verified", false}};
    state["local_committed"] = true;
    return receipt_file_write(preparation, receipt);
  };
}

}  // namespace quillet::documents
