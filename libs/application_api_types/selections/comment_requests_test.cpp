#include "application_api_types/selections/comment_requests.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

constexpr const char* kHi = R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k",
                                "comment":"Hi"})";

TEST(CommentRequests, Add) {
  expect_normaliser_cases(
      &normalise_request<CommentAddRequest>,
      {
          {kHi, R"({"comment":"Hi","expected_revision":"r","idempotency_key":"k","memo_id":"m","selection_id":"s",
                    "text_layer":"source"})"},
          {R"(["m","s","processed","r","k",""])",
           R"({"comment":"","expected_revision":"r","idempotency_key":"k","memo_id":"m","selection_id":"s",
               "text_layer":"processed"})"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","comment":"c",
               "text_layer":{"processed":null},"document":null})",
           R"({"comment":"c","expected_revision":"r","idempotency_key":"k","memo_id":"m","selection_id":"s",
               "text_layer":"processed"})"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","comment":"c",
               "author":"me"})",
           nullptr,
           "unknown field `author`, expected one of `memo_id`, `selection_id`, `text_layer`, `expected_revision`, "
           "`idempotency_key`, `comment`, `document`",
           "author"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","comment":5})", nullptr,
           "invalid type: integer `5`, expected a string", "comment"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","comment":"c",
               "text_layer":"draft"})",
           nullptr, "unknown variant `draft`, expected `source` or `processed`", "text_layer"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","comment":"c",
               "text_layer":null})",
           nullptr, "invalid type: null, expected string or map", "text_layer"},
          {R"(["m","s"])", nullptr, "invalid length 3, expected struct CommentAddRequest with 7 elements"},
      });
}

TEST(CommentRequests, SetAndRemove) {
  expect_normaliser_cases(
      &normalise_request<CommentSetRequest>,
      {
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","comment":"c",
               "message_id":null})",
           R"({"comment":"c","expected_revision":"r","idempotency_key":"k","memo_id":"m","selection_id":"s",
               "text_layer":"source"})"},
          {R"(["m","s","source","r","k","c","c1"])",
           R"({"comment":"c","expected_revision":"r","idempotency_key":"k","memo_id":"m","message_id":"c1",
               "selection_id":"s","text_layer":"source"})"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k"})", nullptr,
           "missing field `comment`"},
          {R"(["m","s","source","r","k","c",null,null,1])", nullptr,
           "invalid length 9, expected fewer elements in array"},
      });
  expect_normaliser_cases(
      &normalise_request<CommentRemoveRequest>,
      {
          {R"(["m","s","source","r","k"])",
           R"({"expected_revision":"r","idempotency_key":"k","memo_id":"m","selection_id":"s","text_layer":"source"})"},
          {kHi, nullptr,
           "unknown field `comment`, expected one of `memo_id`, `selection_id`, `text_layer`, `expected_revision`, "
           "`idempotency_key`, `message_id`, `document`",
           "comment"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","message_id":1})",
           nullptr, "invalid type: integer `1`, expected a string", "message_id"},
      });
  const auto refused = normalise_request<CommentRemoveRequest>(*json::parse(
      R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","document":{"zz":1}})"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().details["argument_path"].get<std::string>().starts_with("document"));
}

TEST(CommentRequests, Schemas) {
  const json::Json add = json::root_schema<CommentAddRequest>();
  EXPECT_EQ(add["required"],
            json::Json::array({"memo_id", "selection_id", "expected_revision", "idempotency_key", "comment"}));
  EXPECT_EQ(add["properties"]["comment"]["minLength"], 1);
  EXPECT_EQ(add["properties"]["text_layer"]["default"], "source");
  const json::Json set = json::root_schema<CommentSetRequest>();
  EXPECT_FALSE(set["properties"]["comment"].contains("minLength"));
  EXPECT_EQ(set["properties"]["message_id"]["type"], json::Json::array({"string", "null"}));
  EXPECT_FALSE(set["properties"]["message_id"].contains("default"));
  EXPECT_EQ(json::root_schema<CommentRemoveRequest>()["properties"].size(), 7u);
}

TEST(CommentRequests, EnvelopeGivesThePlainRequest) {
  // The request comes back as its own writer writes it: the layer written, absent members left out.
  const auto remove = test_support::decode_case<NativeCommentRequest>(
      R"({"operation":"comments.remove","request":{"memo_id":"m","selection_id":"s","expected_revision":"r",
          "idempotency_key":"k","message_id":null}})");
  EXPECT_EQ(request_value(remove),
            *json::parse(R"({"expected_revision":"r","idempotency_key":"k","memo_id":"m","selection_id":"s",
                             "text_layer":"source"})"));

  const NativeCommentRequest action = SelectionActionRequest{
      CreateCommentAction{"m", TextLayer::Source, "r", "k", ExactSelectionTarget{"q"}, {}, "c", {}}};
  EXPECT_EQ(request_value(action),
            *json::parse(R"({"action":"create_comment","comment":"c","expected_revision":"r","idempotency_key":"k",
                             "link_to":null,"memo_id":"m","target":{"kind":"exact","quote":"q"},
                             "text_layer":"source"})"));
  const NativeCommentRequest add = CommentAddRequest{"m", "s", TextLayer::Processed, "r", "k", "Hi", {}};
  EXPECT_EQ(json::to_text(add),
            R"({"operation":"comments.add","request":{"memo_id":"m","selection_id":"s","text_layer":"processed",)"
            R"("expected_revision":"r","idempotency_key":"k","comment":"Hi"}})");

  test_support::expect_refusals<NativeCommentRequest>({
      {R"({"operation":"comments.edit","request":{}})",
       "unknown variant `comments.edit`, expected one of `selections.create_action`, `comments.add`, `comments.set`, "
       "`comments.remove`",
       "operation"},
      {R"({"operation":"comments.add"})", "missing field `request`", "."},
      {R"({"operation":"comments.set","request":{"memo_id":1}})", "invalid type: integer `1`, expected a string",
       "request.memo_id"},
      {R"("comments.add")",
       "invalid type: string \"comments.add\", expected adjacently tagged enum NativeCommentRequest", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
