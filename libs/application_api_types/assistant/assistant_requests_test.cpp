#include <string>

#include <gtest/gtest.h>

#include "application_api_types/assistant/assistant_chats.h"
#include "application_api_types/assistant/assistant_exports.h"
#include "application_api_types/assistant/assistant_voice.h"
#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(AssistantRequests, ExportRequests) {
  constexpr const char* kListed = R"({"chat_id":"c","cursor":null,"limit":null,"message_id":"m"})";
  expect_normaliser_cases(
      &normalise_request<AssistantExportsRequest>,
      {
          {R"({"chat_id":"c","message_id":"m"})", kListed},
          {R"({"chat_id":"c","message_id":"m","cursor":null,"limit":null})", kListed},
          {R"(["c","m",null,null])", kListed},
          // chat_id sorts before limit, so its fault is the one reported; a key that is not a field comes before a
          // missing one.
          {R"({"limit":"x","chat_id":5})", nullptr, "invalid type: integer `5`, expected a string", "chat_id"},
          {R"({"zzz":1})", nullptr, "unknown field `zzz`, expected one of `chat_id`, `message_id`, `cursor`, `limit`",
           "zzz"},
          {R"({"chat_id":"c"})", nullptr, "missing field `message_id`"},
          {R"({"chat_id":null,"message_id":"m"})", nullptr, "invalid type: null, expected a string", "chat_id"},
          {R"(["c","m"])", nullptr, "invalid length 2, expected struct AssistantExportsRequest with 4 elements"},
          {R"(["c","m",null,null,null])", nullptr, "invalid length 5, expected fewer elements in array"},
      });
  expect_normaliser_cases(
      &normalise_request<AssistantExportReadRequest>,
      {
          {R"({"chat_id":"c","message_id":"m","export_id":"e","expected_revision":"r"})",
           R"({"chat_id":"c","expected_revision":"r","export_id":"e","length":null,"message_id":"m","offset":0})"},
          {R"({"chat_id":"c","message_id":"m","export_id":"e","expected_revision":"r","offset":-1})", nullptr,
           "invalid value: integer `-1`, expected usize", "offset"},
          {R"({"chat_id":"c","message_id":"m","export_id":"e","expected_revision":"r","offset":null})", nullptr,
           "invalid type: null, expected usize", "offset"},
      });
  expect_normaliser_cases(
      &normalise_request<AssistantExportReleaseRequest>,
      {
          {R"({"chat_id":"c","message_id":"m","export_id":"e"})", R"({"chat_id":"c","export_id":"e","message_id":"m"})"},
          {R"({"chat_id":"c","message_id":"m","export_id":"e","expected_revision":"r"})", nullptr,
           "unknown field `expected_revision`, expected one of `chat_id`, `message_id`, `export_id`",
           "expected_revision"},
      });
}

TEST(AssistantRequests, VoiceRequests) {
  expect_normaliser_cases(&normalise_request<AssistantVoiceListRequest>,
                          {
                              {"{}", R"({"chat_id":null,"cursor":null,"limit":50})"},
                              {R"({"limit":201})", R"({"chat_id":null,"cursor":null,"limit":201})"},
                              {R"({"limit":null})", nullptr, "invalid type: null, expected usize", "limit"},
                          });
  constexpr const char* kDictate =
      R"({"chat_id":null,"disposition":"dictate","expected_revision":null,"idempotency_key":"k",)"
      R"("include_current_document":false})";
  expect_normaliser_cases(
      &normalise_request<AssistantVoiceStartRequest>,
      {
          {R"({"idempotency_key":"k"})", kDictate},
          {R"({"idempotency_key":"k","context_capture":null})", kDictate},
          {R"({"idempotency_key":"","disposition":{"send":null}})",
           R"({"chat_id":null,"disposition":"send","expected_revision":null,"idempotency_key":"",)"
           R"("include_current_document":false})"},
          {R"({"idempotency_key":"k","include_current_document":true,"context_capture":{"capture_id":"p","view_id":"v"}})",
           R"({"chat_id":null,"context_capture":{"capture_id":"p","view_id":"v"},"disposition":"dictate",)"
           R"("expected_revision":null,"idempotency_key":"k","include_current_document":true})"},
          {R"({"idempotency_key":"k","disposition":"Send"})", nullptr, "unknown variant `Send`, expected `dictate` or `send`",
           "disposition"},
          {R"({"idempotency_key":"k","disposition":"Dictate"})", nullptr,
           "unknown variant `Dictate`, expected `dictate` or `send`", "disposition"},
          {R"({"idempotency_key":"k","disposition":{"send":null,"dictate":null}})", nullptr,
           "invalid value: map, expected map with a single key", "disposition"},
          {R"({"idempotency_key":"k","disposition":{"send":1}})", nullptr,
           "invalid type: integer `1`, expected unit", "disposition.send"},
          {R"({"idempotency_key":"k","disposition":7})", nullptr, "invalid type: integer `7`, expected string or map",
           "disposition"},
          {R"({"idempotency_key":"k","include_current_document":null})", nullptr,
           "invalid type: null, expected a boolean", "include_current_document"},
          {R"({"idempotency_key":"k","context_capture":{"capture_id":"p","view_id":1}})", nullptr,
           "invalid type: integer `1`, expected a string", "context_capture.view_id"},
          {R"({"idempotency_key":"k","context_capture":{"view_id":"v"}})", nullptr, "missing field `capture_id`",
           "context_capture"},
          {"{}", nullptr, "missing field `idempotency_key`"},
          {R"([null,null,"send",true,null])", nullptr,
           "invalid length 5, expected struct AssistantVoiceStartRequest with 6 elements"},
      });
  expect_normaliser_cases(
      &normalise_request<AssistantVoiceRequest>,
      {
          {R"(["v"])", R"({"voice_id":"v"})"},
          {R"({"voice_id":"v","extra":1})", nullptr, "unknown field `extra`, expected `voice_id`", "extra"},
          {R"("v")", nullptr, R"(invalid type: string "v", expected struct AssistantVoiceRequest)"},
          {"[]", nullptr, "invalid length 0, expected struct AssistantVoiceRequest with 1 element"},
      });
  const json::Json read =
      normalise_request<AssistantVoiceReadRequest>(json::Json{{"voice_id", "v"}, {"expected_revision", "t"}}).value();
  EXPECT_EQ(read.dump(), R"({"expected_revision":"t","length":null,"offset":0,"voice_id":"v"})");
  expect_normaliser_cases(
      &normalise_request<AssistantVoiceReadRequest>,
      {
          {R"(["v","t"])", nullptr, "invalid length 3, expected struct AssistantVoiceReadRequest with 4 elements"},
          {R"(["v","t",4])", nullptr, "invalid length 3, expected struct AssistantVoiceReadRequest with 4 elements"},
      });
  expect_normaliser_cases(
      &normalise_request<AssistantVoiceControlRequest>,
      {
          {R"({"voice_id":"v","expected_revision":"r","idempotency_key":"k"})",
           R"({"expected_revision":"r","idempotency_key":"k","voice_id":"v"})"},
          {R"({"voice_id":"v","expected_revision":"r"})", nullptr, "missing field `idempotency_key`"},
          {R"({"voice_id":"v","expected_revision":"r","idempotency_key":"k","offset":0})", nullptr,
           "unknown field `offset`, expected one of `voice_id`, `expected_revision`, `idempotency_key`", "offset"},
      });
}

TEST(AssistantRequests, ChatRequests) {
  expect_normaliser_cases(
      &normalise_request<AssistantMessagesRequest>,
      {
          {R"({"chat_id":"c"})", R"({"chat_id":"c","cursor":null,"limit":50,"newest_first":false})"},
          {R"(["c"])", nullptr, "invalid length 3, expected struct AssistantMessagesRequest with 4 elements"},
          {R"(["c",true,5])", nullptr, "invalid length 3, expected struct AssistantMessagesRequest with 4 elements"},
      });
  EXPECT_EQ(normalise_request<AssistantMessagesRequest>(json::Json{{"chat_id", "c"}})->dump(),
            R"({"chat_id":"c","cursor":null,"limit":50,"newest_first":false})");
  expect_normaliser_cases(
      &normalise_request<AssistantReadRequest>,
      {
          {R"({"chat_id":"c","message_id":"m","expected_revision":"r"})",
           R"({"chat_id":"c","expected_revision":"r","length":null,"message_id":"m","offset":0})"},
          {R"({"chat_id":"c","message_id":"m","expected_revision":"r","message_index":1})", nullptr,
           "unknown field `message_index`, expected one of `chat_id`, `message_id`, `expected_revision`, `offset`, "
           "`length`",
           "message_index"},
          {R"(["c","m","r",0])", nullptr, "invalid length 4, expected struct AssistantReadRequest with 5 elements"},
      });
  expect_normaliser_cases(&normalise_request<AssistantCreateRequest>,
                          {
                              {R"({"title":"t","idempotency_key":"k"})", R"({"idempotency_key":"k","title":"t"})"},
                              {R"({"idempotency_key":"k"})", nullptr, "missing field `title`"},
                              {R"({"title":"t"})", nullptr, "missing field `idempotency_key`"},
                          });
  constexpr const char* kSent = R"({"chat_id":"c","context_voice_id":null,"expected_revision":"r",)"
                                R"("idempotency_key":"k","include_current_document":false,"text":"t"})";
  expect_normaliser_cases(
      &normalise_request<AssistantSendRequest>,
      {
          {R"({"chat_id":"c","expected_revision":"r","text":"t","idempotency_key":"k"})", kSent},
          {R"({"chat_id":"c","expected_revision":"r","text":"t","idempotency_key":"k","context_capture":null,)"
           R"("context_voice_id":null})",
           kSent},
          {R"({"chat_id":"c","expected_revision":"r","text":"t","idempotency_key":"k",)"
           R"("context_capture":{"view_id":"v","capture_id":"p","unavailable":false}})",
           R"({"chat_id":"c","context_capture":{"capture_id":"p","view_id":"v"},"context_voice_id":null,)"
           R"("expected_revision":"r","idempotency_key":"k","include_current_document":false,"text":"t"})"},
          {R"({"chat_id":"c","expected_revision":"r","text":"t","idempotency_key":"k","context_capture":["v","p",true]})",
           R"({"chat_id":"c","context_capture":{"capture_id":"p","unavailable":true,"view_id":"v"},)"
           R"("context_voice_id":null,"expected_revision":"r","idempotency_key":"k","include_current_document":false,)"
           R"("text":"t"})"},
          {R"({"chat_id":"c","expected_revision":"r","text":null,"idempotency_key":"k"})", nullptr,
           "invalid type: null, expected a string", "text"},
          {R"({"chat_id":"c","expected_revision":"r","text":"t","idempotency_key":"k","context_capture":"p"})", nullptr,
           R"(invalid type: string "p", expected struct InvocationContextRef)", "context_capture"},
          // The optional context capture has no default, so a short array stops at its position.
          {R"(["c","r","t"])", nullptr, "invalid length 5, expected struct AssistantSendRequest with 7 elements"},
          {R"(["c","r","t",false,null,null])", nullptr,
           "invalid length 6, expected struct AssistantSendRequest with 7 elements"},
      });
  expect_normaliser_cases(
      &normalise_request<AssistantDeleteRequest>,
      {
          {R"(["c","r","k"])", R"({"chat_id":"c","expected_revision":"r","idempotency_key":"k"})"},
          {R"(["c","r"])", nullptr, "invalid length 2, expected struct AssistantDeleteRequest with 3 elements"},
      });
}

TEST(AssistantRequests, ArgumentErrorsAreCutAt256Characters) {
  const std::string key(300, 'k');
  auto refused = normalise_request<AssistantVoiceRequest>(json::Json{{"voice_id", "v"}, {key, 1}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().details["argument_error"].get<std::string>().size(), 256u);
  EXPECT_EQ(refused.error().details["argument_path"].get<std::string>().size(), 256u);
}

TEST(AssistantRecords, PublishedSchemas) {
  const json::Json chat = json::root_schema<AssistantChatSnapshot>();
  EXPECT_EQ(chat["required"], json::Json::array({"chat_id", "revision", "title", "created_at", "updated_at", "turn_count"}));
  EXPECT_EQ(chat["properties"]["unread_report_id"]["default"], nullptr);
  EXPECT_EQ(json::root_schema<AssistantChatPage>()["required"], json::Json::array({"items"}));
  const json::Json send = json::root_schema<AssistantSendRequest>();
  EXPECT_EQ(send["required"], json::Json::array({"chat_id", "expected_revision", "text", "idempotency_key"}));
  EXPECT_EQ(send["properties"]["context_capture"],
            (json::Json{{"anyOf", json::Json::array({{{"$ref", "#/$defs/InvocationContextRef"}}, {{"type", "null"}}})}}));
  EXPECT_EQ(send["properties"]["context_voice_id"]["default"], nullptr);
  EXPECT_EQ(send["properties"]["include_current_document"]["default"], false);
  EXPECT_EQ(send["$defs"]["InvocationContextRef"]["properties"]["unavailable"], (json::Json{{"type", "boolean"}}));
  EXPECT_EQ(send["$defs"]["InvocationContextRef"]["required"], json::Json::array({"view_id", "capture_id"}));
  EXPECT_EQ(json::spec_of<InvocationContextRef>().identity, "application_api_types::request_context::InvocationContextRef");
  EXPECT_EQ(json::root_schema<AssistantMutationResult>()["required"],
            json::Json::array({"operation_id", "status", "chat_id"}));
  const json::Json message = json::root_schema<AssistantMessageText>()["$defs"]["AssistantMessageSnapshot"];
  EXPECT_EQ(message["required"], json::Json::array({"message_id", "role", "created_at", "body_bytes", "revision"}));
  EXPECT_EQ(message["properties"]["state"]["anyOf"][0], (json::Json{{"$ref", "#/$defs/ReportStatus"}}));

  const json::Json voice = json::root_schema<AssistantVoiceSnapshot>();
  EXPECT_EQ(voice["properties"]["audio_rms"],
            (json::Json{{"type", json::Json::array({"number", "null"})}, {"format", "double"}}));
  EXPECT_EQ(voice["properties"]["audio_duration_ms"]["format"], "uint64");
  EXPECT_EQ(voice["properties"]["processing_started_at"]["default"], nullptr);
  EXPECT_EQ(voice["$defs"]["AssistantVoiceState"]["enum"].size(), 11u);
  const json::Json start = json::root_schema<AssistantVoiceStartRequest>();
  EXPECT_EQ(start["description"], "Voice input is retained separately from memos; sending it remains explicit.");
  EXPECT_EQ(start["required"], json::Json::array({"idempotency_key"}));
  EXPECT_EQ(start["properties"]["disposition"]["default"], "dictate");
  const json::Json text = json::root_schema<AssistantVoiceText>();
  EXPECT_EQ(text["required"], json::Json::array({"voice", "text", "offset"}));
  EXPECT_TRUE(text["$defs"].contains("AssistantVoiceSnapshot"));
  EXPECT_FALSE(json::root_schema<AssistantVoiceControlRequest>().contains("$defs"));
}

TEST(AssistantRecords, VoiceSnapshotWritesAllThirteenKeys) {
  AssistantVoiceSnapshot voice;
  voice.voice_id = "v";
  voice.transcript_revision = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  const json::Json written = json::to_value(voice);
  EXPECT_EQ(written.size(), 13u);
  for (const char* key : {"chat_id", "job_id", "processing_started_at", "audio_duration_ms", "audio_rms", "error"})
    EXPECT_EQ(written[key], nullptr) << key;
  EXPECT_EQ(written["transcript_bytes"], 0);
  EXPECT_EQ(json::to_value(AssistantVoicePage{})["next_cursor"], nullptr);
}

}  // namespace
}  // namespace quillet::application_api_types
