#include "application_api/operation_receipts.h"

#include <algorithm>
#include <utility>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"

namespace quillet::application_api {

namespace json = core::json;

const json::RecordSpec& describe(const Evidence*) {
  static const auto spec = json::record<Evidence>("Evidence", json::open)
                               .field<&Evidence::local_committed>("local_committed")
                               .field<&Evidence::provider_attempted>("provider_attempted")
                               .field<&Evidence::provider_verified>("provider_verified")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const Receipt*) {
  static const auto spec = json::record<Receipt>("Receipt", json::open)
                               .field<&Receipt::client_id>("client_id")
                               .field<&Receipt::digest>("digest")
                               .field<&Receipt::result>("result")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReceiptRecord*) {
  static const auto spec = json::record<ReceiptRecord>("ReceiptRecord", json::open)
                               .field<&ReceiptRecord::receipt>("receipt", json::flatten)
                               .field<&ReceiptRecord::original_request>("original_request", json::omit_none)
                               .field<&ReceiptRecord::native_input_digest>("native_input_digest", json::omit_none)
                               .field<&ReceiptRecord::conflict_evidence>("conflict_evidence", json::omit_none)
                               .build();
  return spec;
}

std::string arguments_digest(const nlohmann::json& arguments) {
  return core::sha256_hex(json::write_compact(arguments));
}

std::string operation_identity_digest(std::string_view client_id, std::string_view operation,
                                      std::string_view idempotency_key) {
  json::TextWriter w;
  w.begin_array();
  w.string(client_id);
  w.string(operation);
  w.string(idempotency_key);
  w.end_array();
  return core::sha256_hex(w.text());
}

std::string operation_receipt_file(std::string_view operation_id) {
  return core::concat({"operations/", operation_id, ".json"});
}

std::string serialize_receipt_record(const ReceiptRecord& record) { return json::to_text(record); }

std::string serialize_client_result_digest(const Receipt& receipt) { return json::to_text(receipt); }

namespace {

bool is_operation_id(std::string_view id) {
  return id.size() == 64 && std::all_of(id.begin(), id.end(), core::is_ascii_hex_digit);
}

}  // namespace

core::Result<std::optional<ReceiptRecord>> load_operation_record(std::string_view operation_id) {
  if (!is_operation_id(operation_id)) {
    return core::api_failure(core::ErrorCode::InvalidArgument, "Invalid operation ID");
  }
  // Writers name receipts in lower case; the lower-case name finds them whatever case the caller used.
  const auto path = documents::document_store_dir() / operation_receipt_file(core::ascii_lowercase(operation_id));
  auto text = documents::read_store_file(path);
  if (!text) {
    if (documents::is_missing_path_error(text.error())) return std::optional<ReceiptRecord>();
    return core::fail(std::move(text).error());
  }
  auto record = json::decode_text<ReceiptRecord>(*text);
  if (!record) return core::fail(std::move(record.error().message));
  return std::optional<ReceiptRecord>(std::move(*record));
}

core::Result<std::optional<Receipt>> load_operation_receipt(std::string_view operation_id) {
  std::optional<ReceiptRecord> record = QUILLET_TRY(load_operation_record(operation_id));
  if (!record) return std::optional<Receipt>();
  return std::optional<Receipt>(std::move(record->receipt));
}

core::Result<std::optional<nlohmann::json>> check_idempotency_receipt(std::string_view receipt_id,
                                                                       std::string_view client_id,
                                                                       std::span<const std::string> accepted_digests) {
  std::optional<Receipt> receipt = QUILLET_TRY(load_operation_receipt(receipt_id));
  if (!receipt) return std::optional<nlohmann::json>();
  if (receipt->client_id != client_id) {
    return core::api_failure(core::ErrorCode::Forbidden, "Receipt belongs to another client");
  }
  if (std::find(accepted_digests.begin(), accepted_digests.end(), receipt->digest) == accepted_digests.end()) {
    return core::api_failure(core::ErrorCode::IdempotencyConflict,
                             "This key was already used with different arguments");
  }
  return std::optional<nlohmann::json>(std::move(receipt->result));
}

}  // namespace quillet::application_api
