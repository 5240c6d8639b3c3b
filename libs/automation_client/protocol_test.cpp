#include "automation_client/protocol.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"

namespace quillet::automation_client {
namespace {

namespace json = core::json;
using Json = nlohmann::json;

TEST(TransferDigest, FormOfTheDigest) {
  const std::string lower(64, 'a');
  struct Case {
    std::string digest;
    bool accepted;
  };
  const Case cases[] = {
      {lower, true},
      {std::string(64, 'F'), true},
      {"0123456789abcdefABCDEF" + std::string(42, '9'), true},
      {std::string(63, 'a'), false},
      {std::string(65, 'a'), false},
      {std::string(63, 'a') + "g", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digest);
    auto checked = check_transfer_digest(Transfer{1, c.digest});
    EXPECT_EQ(checked.has_value(), c.accepted);
    if (!checked) {
      EXPECT_EQ(checked.error().message(), "Invalid IPC transfer digest");
      EXPECT_EQ(io_error_kind(checked.error()), IoErrorKind::InvalidData);
    }
  }
  EXPECT_EQ(transfer_for_bytes(""),
            (Transfer{0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}));
  EXPECT_EQ(transfer_for_bytes("abc").byte_count, 3u);
}

TEST(RequestRecords, StrictReadingInObjectAndArrayForm) {
  const std::string credential = R"({"client_id":"c","token":"t"})";
  struct Case {
    const char* name;
    std::string text;
    bool as_request;  // decodes as an IpcRequest
    bool as_streamed;  // decodes as a StreamedRequest
  };
  const std::vector<Case> cases = {
      {"object", R"({"api_version":2,"instance_id":"i","credential":)" + credential +
                     R"(,"operation":"memos.list","arguments":{"limit":1}})",
       true, false},
      {"any member order",
       R"({"arguments":null,"operation":"o","credential":)" + credential + R"(,"instance_id":"","api_version":2})",
       true, false},
      {"array form", R"([2,"i",["c","t"],"memos.list",{}])", true, false},
      {"white space around", " \n{\"api_version\":2,\"instance_id\":\"i\",\"credential\":" + credential +
                                ",\"operation\":\"o\",\"arguments\":1}\t ",
       true, false},
      {"extra member", R"({"api_version":2,"instance_id":"i","credential":)" + credential +
                           R"(,"operation":"o","arguments":{},"x":1})",
       false, false},
      {"extra member in the credential",
       R"({"api_version":2,"instance_id":"i","credential":{"client_id":"c","token":"t","x":1},"operation":"o","arguments":{}})",
       false, false},
      {"repeated member", R"({"api_version":2,"api_version":2,"instance_id":"i","credential":)" + credential +
                              R"(,"operation":"o","arguments":{}})",
       false, false},
      {"missing arguments", R"({"api_version":2,"instance_id":"i","credential":)" + credential + R"(,"operation":"o"})",
       false, false},
      {"negative version", R"([-1,"i",["c","t"],"o",{}])", false, false},
      {"version above 32 bits", R"([4294967296,"i",["c","t"],"o",{}])", false, false},
      {"something after the value", R"([2,"i",["c","t"],"o",{}] x)", false, false},
      {"streamed header",
       R"({"streamed_request":{"api_version":2,"instance_id":"i","credential":)" + credential +
           R"(,"operation":"o"},"transfer":{"byte_count":10,"sha256":")" + std::string(64, 'a') + R"("}})",
       false, true},
      {"streamed header as arrays", R"([[2,"i",["c","t"],"o"],[18446744073709551615,"x"]])", false, true},
      {"streamed header with arguments",
       R"({"streamed_request":{"api_version":2,"instance_id":"i","credential":)" + credential +
           R"(,"operation":"o","arguments":{}},"transfer":{"byte_count":1,"sha256":"a"}})",
       false, false},
      {"count above 64 bits", R"([[2,"i",["c","t"],"o"],[18446744073709551616,"x"]])", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json::decode_text<IpcRequest>(c.text).has_value(), c.as_request);
    EXPECT_EQ(json::decode_text<StreamedRequest>(c.text).has_value(), c.as_streamed);
  }
}

TEST(ReplyTexts, CompactWithKeysInTheirOrder) {
  EXPECT_EQ(ready_reply_text(), R"({"status":"ready"})");
  EXPECT_EQ(success_reply_text(Json{{"b", 1}, {"a", nullptr}}).value(), R"({"status":"ok","result":{"a":null,"b":1}})");
  EXPECT_EQ(failure_reply_text(core::ApiError::make(core::ErrorCode::CapabilityUnavailable, "m", true,
                                                    Json{{"reconnect", true}, {"completion", "not_started"}})),
            R"({"status":"error","error":{"code":"CAPABILITY_UNAVAILABLE","message":"m","retryable":true,)"
            R"("details":{"completion":"not_started","reconnect":true}}})");
  EXPECT_EQ(failure_reply_text(core::ApiError::make(core::ErrorCode::IoError, "Runtime worker failed", false)),
            R"({"status":"error","error":{"code":"IO_ERROR","message":"Runtime worker failed","retryable":false,)"
            R"("details":null}})");
  EXPECT_EQ(streamed_response_text(Transfer{5, "ab"}), R"({"streamed_response":{"byte_count":5,"sha256":"ab"}})");
}

TEST(ReplyTexts, ReadBackByTheClient) {
  const core::ApiError error = core::ApiError::make(core::ErrorCode::Forbidden, "no", false);
  struct Case {
    const char* name;
    std::string text;
    std::optional<Reply::Kind> kind;  // none: refused
  };
  const std::vector<Case> cases = {
      {"ready", ready_reply_text(), Reply::Kind::Ready},
      {"success", success_reply_text(Json::array({1, 2})).value(), Reply::Kind::Success},
      {"success with null", success_reply_text(nullptr).value(), Reply::Kind::Success},
      {"failure", failure_reply_text(error), Reply::Kind::Failure},
      {"streamed", streamed_response_text(Transfer{3, "x"}), Reply::Kind::Streamed},
      {"unknown status", R"({"status":"maybe"})", std::nullopt},
      {"ok without result but with error", R"({"status":"ok","error":)" + core::api_error_json_text(error) + "}",
       std::nullopt},
      {"error without error", R"({"status":"error"})", std::nullopt},
      {"not JSON", "{", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = read_reply_text(c.text);
    ASSERT_EQ(reply.has_value(), c.kind.has_value());
    if (!reply) {
      EXPECT_EQ(reply.error().message(), "Invalid IPC reply");
      continue;
    }
    EXPECT_EQ(reply->kind, *c.kind);
  }
  EXPECT_EQ(read_reply_text(success_reply_text(Json::array({1, 2})).value())->result, Json::array({1, 2}));
  EXPECT_EQ(read_reply_text(failure_reply_text(error))->error, error);
  EXPECT_EQ(read_reply_text(streamed_response_text(Transfer{3, "x"}))->transfer, (Transfer{3, "x"}));
}

}  // namespace
}  // namespace quillet::automation_client
