#include "application_api/operation_receipts.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"

namespace quillet::application_api {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kLowerId = "5cf859e98e8c72183a3ae5307c040639bfeee3671921400d6afee3d04ba5a77e";
constexpr const char* kUpperId = "5CF859E98E8C72183A3AE5307C040639BFEEE3671921400D6AFEE3D04BA5A77E";

TEST(OperationDigests, KnownVectors) {
  struct Row {
    const char* name;
    std::string digest;
    const char* expected;
  };
  const std::vector<Row> rows = {
      {"identity of an upload begin", operation_identity_digest("internal:native-ui", "uploads.begin", "k1"), kLowerId},
      {"identity of a memo create", operation_identity_digest("internal:native-ui", "memos.create", "k1"),
       "309f8fddb2f7a389945ea44b6a5eaa6fd03fefd87d24bc022ce2ffdaef59e5d9"},
      // A quotation mark, a control character below 0x20, U+007F and a non-ASCII letter in the three texts.
      {"identity with escapes", operation_identity_digest("a\"b\x01\x7f", "\xc3\xa9", "k"),
       "c2bd9b3c08b55860f9eaf3fb02dc3cb9784fb9a12ca9ed2de267c2f6462d5d86"},
      {"arguments in any member order",
       arguments_digest(json::parse(R"({"name":"a.txt","mime_type":"text/plain","text":"hi","idempotency_key":"k1"})")),
       "31ae073a8d3c1ba01fd4c4def54ca82951e6b00cdc19c055b0761aa9b81dff9b"},
      {"empty arguments", arguments_digest(json::object()),
       "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a"},
      {"nested arguments", arguments_digest(json::parse(R"({"b":[true,null,"x"],"a":1})")),
       "eca8cfb31ab74533e1eb2f4c74d2d55dfe3c79ac704787e54be8647ea7777eb1"},
      {"integer", arguments_digest(json::parse(R"({"n":1})")),
       "2bfd14f43d17fc7cea24e0917a8879b4b2f880b8baeec1b9d90fbaad655e71bd"},
      {"float of the same value", arguments_digest(json::parse(R"({"n":1.0})")),
       "3b6b06ecd1c968c8e738e0f11c4bb361fca80a9a694de22fe66a05286afbd081"},
      {"escaped string", arguments_digest(json{{"t", "line\nbreak\t\x1f/"}}),
       "da48961fa3f30c032d588dda53f0cefa9105422e6cfbf81798a6041d98f73942"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.digest, row.expected);
  }
}

// A data directory of its own, with the receipts folder of its document store.
class ReceiptFolder {
 public:
  ReceiptFolder() : temp_("receipts"), env_("QUILLET_DATA_DIR", temp_.path().string()) {
    fs::create_directories(dir());
  }
  fs::path dir() const { return temp_.path() / "document-store" / "operations"; }
  void put(std::string_view id, std::string_view text) const {
    std::ofstream(dir() / (std::string(id) + ".json"), std::ios::binary) << text;
  }

 private:
  quillet::test_support::TempDir temp_;
  quillet::test_support::EnvGuard env_;
};

ReceiptRecord bare_record(Receipt receipt) { return ReceiptRecord{std::move(receipt), std::nullopt, std::nullopt, std::nullopt}; }

std::string nested_result(int levels) {
  return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

TEST(OperationReceipts, LoadsWhatTheFileHolds) {
  const ReceiptFolder folder;
  struct Row {
    const char* name;
    std::string text;
    ReceiptRecord expected;
  };
  const Receipt plain{"c", "d", nullptr};
  const std::vector<Row> rows = {
      {"three keys, result null", R"({"client_id":"c","digest":"d","result":null})", bare_record(plain)},
      {"unknown keys ignored", R"({"extra":{"x":[1]},"client_id":"c","digest":"d","result":null,"z":1})", bare_record(plain)},
      {"optional parts null", R"({"client_id":"c","digest":"d","result":null,"original_request":null,)"
                              R"("native_input_digest":null,"conflict_evidence":null})",
       bare_record(plain)},
      {"escaped key", R"({"\u0063lient_id":"c","digest":"d","result":null})", bare_record(plain)},
      {"white space around", " \t\r\n{\"client_id\":\"c\",\"digest\":\"d\",\"result\":null}\n", bare_record(plain)},
      {"every part", R"({"client_id":"c","digest":"d","result":{"ok":true},"native_input_digest":"n",)"
                     R"("conflict_evidence":{"local_committed":true,"provider_attempted":["b","a","b"],)"
                     R"("provider_verified":[],"later":1},)"
                     R"("original_request":{"arguments":{"upload_id":"u","expected_revision":"r","owner":{"memo_id":"m",)"
                     R"("expected_revision":"r"},"idempotency_key":"k"},"operation":"uploads.commit"}})",
       {Receipt{"c", "d", json{{"ok", true}}},
        application_api_types::RetainedFileRequest(application_api_types::UploadCommitRequest{
            "u", "r", application_api_types::MemoPrecondition{"m", "r"}, std::nullopt, "k"}),
        "n", Evidence{true, {"a", "b"}, {}}}},
      {"126 levels inside the record", R"({"client_id":"c","digest":"d","result":)" + nested_result(126) + "}",
       bare_record(Receipt{"c", "d", json::parse(nested_result(126))})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    folder.put(kLowerId, row.text);
    auto loaded = load_operation_record(kLowerId);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().full_text();
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ(**loaded, row.expected);
    auto receipt = load_operation_receipt(kLowerId);
    ASSERT_TRUE(receipt.has_value() && receipt->has_value());
    EXPECT_EQ(**receipt, (*loaded)->receipt);
  }
}

TEST(OperationReceipts, RefusesWhatIsNotAReceipt) {
  const ReceiptFolder folder;
  struct Row {
    const char* name;
    std::string text;
    const char* error;  // the reader's message, with its position
  };
  const std::vector<Row> rows = {
      {"empty file", "", "EOF while parsing a value at line 1 column 0"},
      {"white space only", "  \n", "EOF while parsing a value at line 2 column 0"},
      {"null", "null", "invalid type: null, expected struct ReceiptRecord at line 1 column 4"},
      {"array", " []", "invalid type: sequence, expected struct ReceiptRecord at line 1 column 2"},
      {"missing result", R"({"client_id":"c","digest":"d"})", "missing field `result` at line 1 column 29"},
      {"missing client id before digest", R"({"result":1})", "missing field `client_id` at line 1 column 11"},
      // The receipt's own members are checked once the object has ended.
      {"client id twice", R"({"client_id":"c","client_id":"c","digest":"d","result":1})",
       "duplicate field `client_id` at line 1 column 56"},
      {"native input digest twice", R"({"client_id":"c","digest":"d","result":1,"native_input_digest":"a",)"
                                    R"("native_input_digest":"a"})",
       "duplicate field `native_input_digest` at line 1 column 89"},
      {"original request twice after null", R"({"original_request":null,"original_request":null,)"
                                            R"("client_id":"c","digest":"d","result":1})",
       "duplicate field `original_request` at line 1 column 44"},
      {"digest not a string", R"({"client_id":"c","digest":1,"result":1})",
       "invalid type: integer `1`, expected a string at line 1 column 38"},
      {"trailing characters", R"({"client_id":"c","digest":"d","result":1}x)",
       "trailing characters at line 1 column 42"},
      {"127 levels inside the record", R"({"client_id":"c","digest":"d","result":)" + nested_result(127) + "}",
       "recursion limit exceeded at line 1 column 166"},
      {"evidence without verified providers",
       R"({"client_id":"c","digest":"d","result":1,"conflict_evidence":{"local_committed":true,)"
       R"("provider_attempted":[]}})",
       "missing field `provider_verified` at line 1 column 108"},
      {"unknown request operation",
       R"({"client_id":"c","digest":"d","result":1,"original_request":{"operation":"uploads.write","arguments":{}}})",
       "unknown variant `uploads.write`, expected one of `documents.import`, `uploads.begin`, `uploads.commit` at "
       "line 1 column 88"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    folder.put(kLowerId, row.text);
    auto loaded = load_operation_record(kLowerId);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().full_text(), row.error);
    EXPECT_EQ(find_api_error(loaded.error()), nullptr);
  }
}

TEST(OperationReceipts, IdsAndFiles) {
  const ReceiptFolder folder;
  // Refused before any file access: a receipt under the refused name would otherwise be found.
  for (const std::string& id : {std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g",
                               std::string(63, 'a') + "-", std::string("../") + std::string(61, 'a')}) {
    SCOPED_TRACE(id);
    folder.put(id, R"({"client_id":"c","digest":"d","result":null})");
    auto loaded = load_operation_record(id);
    ASSERT_FALSE(loaded.has_value());
    const core::ApiError* error = find_api_error(loaded.error());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(*error, core::ApiError::make(core::ErrorCode::InvalidArgument, "Invalid operation ID", false));
  }

  // No file: no receipt.
  auto absent = load_operation_receipt(kLowerId);
  ASSERT_TRUE(absent.has_value());
  EXPECT_FALSE(absent->has_value());

  // Written under the lower-case name, found under either case.
  folder.put(kLowerId, R"({"client_id":"c","digest":"d","result":2})");
  for (const char* id : {kLowerId, kUpperId}) {
    SCOPED_TRACE(id);
    auto loaded = load_operation_receipt(id);
    ASSERT_TRUE(loaded.has_value() && loaded->has_value());
    EXPECT_EQ((*loaded)->result, 2);
  }

  // What is not a regular file is refused, never read and never taken for "no receipt".
  fs::remove(folder.dir() / (std::string(kLowerId) + ".json"));
  const fs::path fifo = folder.dir() / (std::string(kLowerId) + ".json");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto from_fifo = load_operation_record(kLowerId);
  ASSERT_FALSE(from_fifo.has_value());
  EXPECT_EQ(from_fifo.error().full_text(), "Invalid document file");
  fs::remove(fifo);
  folder.put("target", R"({"client_id":"c","digest":"d","result":null})");
  fs::create_symlink(folder.dir() / "target.json", fifo);
  auto through_link = load_operation_record(kLowerId);
  ASSERT_FALSE(through_link.has_value());
  EXPECT_EQ(through_link.error().full_text(), "Invalid document file");
}

TEST(OperationReceipts, WritersKeepTheKeyOrderAndLeaveOutNone) {
  const Receipt receipt{"internal:native-ui", "d", json{{"b", 1}, {"a", nullptr}}};
  EXPECT_EQ(serialize_client_result_digest(receipt),
            R"({"client_id":"internal:native-ui","digest":"d","result":{"a":null,"b":1}})");
  EXPECT_EQ(serialize_receipt_record(bare_record(receipt)),
            R"({"client_id":"internal:native-ui","digest":"d","result":{"a":null,"b":1}})");
  EXPECT_EQ(serialize_receipt_record(ReceiptRecord{Receipt{"c", "d", nullptr}, std::nullopt, "n",
                                                   Evidence{false, {"b", "a"}, {"a"}}}),
            R"({"client_id":"c","digest":"d","result":null,"native_input_digest":"n",)"
            R"("conflict_evidence":{"local_committed":false,"provider_attempted":["a","b"],"provider_verified":["a"]}})");
  EXPECT_EQ(operation_receipt_file(kLowerId), std::string("operations/") + kLowerId + ".json");

  // What a writer writes, the loader reads back.
  const ReceiptFolder folder;
  const ReceiptRecord full{Receipt{"c", "d", json::array({1, "x"})}, std::nullopt, "n", Evidence{true, {"p"}, {"p"}}};
  folder.put(kLowerId, serialize_receipt_record(full));
  auto loaded = load_operation_record(kLowerId);
  ASSERT_TRUE(loaded.has_value() && loaded->has_value());
  EXPECT_EQ(**loaded, full);
}

TEST(IdempotencyReceipts, StoredResultOrRefusal) {
  const ReceiptFolder folder;
  folder.put(kLowerId, R"({"client_id":"c1","digest":"d1","result":{"done":true}})");
  struct Row {
    const char* name;
    const char* client;
    std::vector<std::string> digests;
    std::optional<core::ApiError> error;
  };
  const std::vector<Row> rows = {
      {"same client, first digest", "c1", {"d1"}, std::nullopt},
      {"same client, second digest", "c1", {"x", "d1"}, std::nullopt},
      {"digest in another case", "c1", {"D1"},
       core::ApiError::make(core::ErrorCode::IdempotencyConflict, "This key was already used with different arguments",
                            false)},
      {"other client, other arguments", "c2", {"x"},
       core::ApiError::make(core::ErrorCode::Forbidden, "Receipt belongs to another client", false)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto checked = check_idempotency_receipt(kUpperId, row.client, row.digests);
    if (!row.error) {
      ASSERT_TRUE(checked.has_value() && checked->has_value());
      EXPECT_EQ(**checked, (json{{"done", true}}));
    } else {
      ASSERT_FALSE(checked.has_value());
      ASSERT_NE(find_api_error(checked.error()), nullptr);
      EXPECT_EQ(*find_api_error(checked.error()), *row.error);
    }
  }
  const std::vector<std::string> any{"d1"};
  auto none = check_idempotency_receipt(std::string(64, '0'), "c1", any);
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
  // A damaged receipt is an error, never "not run yet".
  folder.put(std::string(64, '0'), "{");
  EXPECT_FALSE(check_idempotency_receipt(std::string(64, '0'), "c1", any).has_value());
}

}  // namespace
}  // namespace quillet::application_api
