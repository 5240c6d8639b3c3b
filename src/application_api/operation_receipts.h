// Durable receipts of application operations: one small JSON file per executed operation that carries an
// idempotency key, "<data directory>/document-store/operations/<operation id>.json". A receipt remembers which
// client made the first call, the digest of the arguments it was made with and the result it returned; a retry
// under the same key gets that result back instead of running again.
//
// The operation id is operation_identity_digest(client id, operation name, idempotency key). Writers produce it in
// lower case; readers also accept the letters A-F and look the receipt up under the lower-case name, so an id
// reaches its receipt in either case on a case-sensitive file system.
//
// Receipts are written whole, once, when their operation commits (through the document store's publication, as
// the file operation_receipt_file(id)), and never changed afterwards. The loaders hold no lock and no cache: every
// call reads the file afresh; consistency with the database is the caller's concern. All functions may run on
// any thread.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "application_api_types/uploads/retained_file_request.h"
#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::application_api {

// sha256_hex of the compact JSON text of `arguments`: no white space, object members in ascending byte order of
// their keys, strings escaped by the one escaping rule of the JSON writer, numbers in their shortest round-trip
// form (1 and 1.0 differ). Equal arguments give equal digests whatever order their members arrived in. Every JSON
// value has such a text, so this cannot fail.
std::string arguments_digest(const nlohmann::json& arguments);

// sha256_hex of the compact JSON array [client_id, operation, idempotency_key]: the operation id that names the
// operation's receipt. Cannot fail.
std::string operation_identity_digest(std::string_view client_id, std::string_view operation,
                                      std::string_view idempotency_key);

// What a reviewed conflict resolution keeps: whether its local commit took place, and the providers it attempted
// and verified, each a set of distinct names in byte order. Open: unknown members are passed over.
struct Evidence {
  bool local_committed = false;
  std::set<std::string> provider_attempted;
  std::set<std::string> provider_verified;
  bool operator==(const Evidence&) const = default;
};
const core::json::RecordSpec& describe(const Evidence*);

// The core of a receipt: who made the first call, the digest of its arguments, and what it returned.
struct Receipt {
  std::string client_id;
  std::string digest;
  nlohmann::json result;  // any value; null is a value
  bool operator==(const Receipt&) const = default;
};
const core::json::RecordSpec& describe(const Receipt*);

// A receipt file: the Receipt's members at the top level, then the optional parts, each left out when none.
// Open: unknown top-level members are passed over.
struct ReceiptRecord {
  Receipt receipt;
  // The request a file operation (documents.import, uploads.begin, uploads.commit) was first called with.
  std::optional<application_api_types::RetainedFileRequest> original_request;
  // The digest of the native input of an operation started from the native user interface.
  std::optional<std::string> native_input_digest;
  std::optional<Evidence> conflict_evidence;
  bool operator==(const ReceiptRecord&) const = default;
};
const core::json::RecordSpec& describe(const ReceiptRecord*);

// The receipt's path relative to the document store, "operations/<id>.json", for a writer's file batch. `id` is
// an operation id as operation_identity_digest returns it.
std::string operation_receipt_file(std::string_view operation_id);

// The compact text of a receipt: keys client_id, digest, result, original_request, native_input_digest,
// conflict_evidence in this order, an optional part that is none left out (never null).
std::string serialize_receipt_record(const ReceiptRecord& record);
// The compact text of a receipt that keeps no optional part: exactly {"client_id":..,"digest":..,"result":..}.
std::string serialize_client_result_digest(const Receipt& receipt);

// The receipt of `operation_id`, read afresh from its file; none when no receipt exists.
//  - An id that is not exactly 64 characters of 0-9, a-f, A-F fails before any file access with the ApiError
//    INVALID_ARGUMENT "Invalid operation ID" (not retryable).
//  - The file is read only when it is a regular file (a symbolic link, a pipe or a device is refused with
//    "Invalid document file") of at most the document store's size bound; every read failure other than a missing
//    file is returned as the system's or the store's error, never taken for "no receipt".
//  - The text must be one JSON object ("invalid type: ..., expected struct ReceiptRecord" otherwise, "EOF while
//    parsing a value" when empty) followed only by white space. A member given twice fails with "duplicate field";
//    a missing client_id, digest or result (checked in that order) with "missing field"; client_id and digest must
//    be strings; arrays and objects may nest 127 levels deep, the record itself counted. The reader's messages end
//    with the line and column where reading stopped.
// A failed load leaves the file as it was.
core::Result<std::optional<ReceiptRecord>> load_operation_record(std::string_view operation_id);
// The same load, keeping only the Receipt.
core::Result<std::optional<Receipt>> load_operation_receipt(std::string_view operation_id);

// The check a receipt-keeping write runs before it does its work. None: no receipt; run the operation and write
// the receipt. A value: the stored result of the earlier call, to be returned unchanged. Fails with the load's
// errors (an unreadable or damaged receipt is never taken for absent), then with the ApiError FORBIDDEN "Receipt
// belongs to another client" when the stored client id differs (compared byte for byte, before the digest), and
// IDEMPOTENCY_CONFLICT "This key was already used with different arguments" when the stored digest equals none of
// `accepted_digests` (compared byte for byte, in order). Its errors carry no details and are not retryable.
core::Result<std::optional<nlohmann::json>> check_idempotency_receipt(std::string_view receipt_id,
                                                                       std::string_view client_id,
                                                                       std::span<const std::string> accepted_digests);

}  // namespace quillet::application_api
