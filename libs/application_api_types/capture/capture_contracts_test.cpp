#include "application_api_types/capture/capture_contracts.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/text.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

constexpr const char* kCaptureOptions =
    R"({"all_disabled":false,"source_language":null,"style":"concise","target_language":"","use_style":true,)"
    R"("use_subtitles":false,"use_translate":false})";

TEST(CaptureRequests, StartRequest) {
  const std::string minimal = core::concat({R"({"processing":)", kCaptureOptions, R"(,"idempotency_key":"k"})"});
  const std::string saved =
      core::concat({R"({"processing":)", kCaptureOptions, R"(,"idempotency_key":"k","save_mode":"saved_memo"})"});
  const std::string capitals =
      core::concat({R"({"processing":)", kCaptureOptions, R"(,"idempotency_key":"k","save_mode":"SAVED_MEMO"})"});
  const std::string bad_flag =
      R"({"idempotency_key":"k","processing":{"use_style":1,"use_translate":false,"use_subtitles":false,
          "all_disabled":false,"style":"s","target_language":""}})";
  const std::string positional_defaulted = core::concat({R"([null,)", kCaptureOptions, R"(,null])"});
  const std::string positional_full = core::concat({R"(["s",)", kCaptureOptions, R"(,"c","saved_memo","k"])"});
  const std::string canonical = core::concat({R"({"custom_action_text":null,"idempotency_key":"k","processing":)",
                                              kCaptureOptions, R"(,"save_mode":"review_draft","session_id":null})"});
  const std::string canonical_saved =
      core::concat({R"({"custom_action_text":null,"idempotency_key":"k","processing":)", kCaptureOptions,
                    R"(,"save_mode":"saved_memo","session_id":null})"});
  const std::string canonical_full = core::concat({R"({"custom_action_text":"c","idempotency_key":"k","processing":)",
                                                   kCaptureOptions, R"(,"save_mode":"saved_memo","session_id":"s"})"});
  expect_normaliser_cases(
      &normalise_request<CaptureStartRequest>,
      {
          {minimal.c_str(), canonical.c_str()},
          {saved.c_str(), canonical_saved.c_str()},
          {positional_full.c_str(), canonical_full.c_str()},
          {capitals.c_str(), nullptr, "unknown variant `SAVED_MEMO`, expected `review_draft` or `saved_memo`",
           "save_mode"},
          {"{}", nullptr, "missing field `processing`"},
          {bad_flag.c_str(), nullptr, "invalid type: integer `1`, expected a boolean", "processing.use_style"},
          // The save mode takes its default at the end of the array; the key position may not be left out.
          {positional_defaulted.c_str(), nullptr,
           "invalid length 4, expected struct CaptureStartRequest with 5 elements"},
          {"null", nullptr, "invalid type: null, expected struct CaptureStartRequest"},
      });
}

TEST(CaptureRequests, StopConfigureAndStatusRequests) {
  expect_normaliser_cases(
      &normalise_request<CaptureStopRequest>,
      {
          {R"(["c","r","k"])", R"({"capture_id":"c","expected_revision":"r","idempotency_key":"k"})"},
          {R"({"capture_id":"c","expected_revision":"r","idempotency_key":"k","memo_id":"m"})", nullptr,
           "unknown field `memo_id`, expected one of `capture_id`, `expected_revision`, `idempotency_key`", "memo_id"},
          {R"({"capture_id":"c","idempotency_key":"k"})", nullptr, "missing field `expected_revision`"},
          {R"("c")", nullptr, R"(invalid type: string "c", expected struct CaptureStopRequest)"},
      });
  const std::string configure =
      core::concat({R"({"capture_id":"c","expected_revision":"r","idempotency_key":"k","processing":)",
                    kCaptureOptions, "}"});
  const std::string canonical_configure =
      core::concat({R"({"capture_id":"c","custom_action_text":null,"expected_revision":"r","idempotency_key":"k",)",
                    R"("processing":)", kCaptureOptions, "}"});
  const std::string without_revision =
      core::concat({R"({"capture_id":"c","idempotency_key":"k","processing":)", kCaptureOptions, "}"});
  const std::string four = core::concat({R"(["c","r",)", kCaptureOptions, R"(,null])"});
  expect_normaliser_cases(&normalise_request<CaptureConfigureRequest>,
                          {
                              {configure.c_str(), canonical_configure.c_str()},
                              {without_revision.c_str(), nullptr, "missing field `expected_revision`"},
                              {four.c_str(), nullptr,
                               "invalid length 4, expected struct CaptureConfigureRequest with 5 elements"},
                              {R"(["c","r"])", nullptr,
                               "invalid length 2, expected struct CaptureConfigureRequest with 5 elements"},
                          });
  expect_normaliser_cases(
      &normalise_request<CaptureStatusRequest>,
      {
          {"{}", R"({"capture_id":null})"},
          {R"({"capture_id":null})", R"({"capture_id":null})"},
          {R"(["c"])", R"({"capture_id":"c"})"},
          {"[]", nullptr, "invalid length 0, expected struct CaptureStatusRequest with 1 element"},
          {R"(["c","d"])", nullptr, "invalid length 2, expected fewer elements in array"},
          {"false", nullptr, "invalid type: boolean `false`, expected struct CaptureStatusRequest"},
      });
}

TEST(CaptureResults, WrittenFormsAndSchemas) {
  EXPECT_EQ(json::write_compact(json::to_value(CaptureStatus{})), R"({"capture":null})");
  CaptureSnapshot snapshot{"c", "s", "m", "r", CapturePhase::Recording, true, true, true, std::nullopt, std::nullopt,
                           false, std::nullopt, std::nullopt};
  const json::Json written = json::to_value(snapshot);
  EXPECT_EQ(written.size(), 13u);
  EXPECT_TRUE(written["audio_input"].is_null());
  EXPECT_TRUE(written["queue_task"].is_null());
  snapshot.processing = ProcessingOptions{true, true, true, true, {"professional"}, "de", "en"};
  snapshot.queue_task = QueueTaskReference{"t", "tr"};
  snapshot.audio_input = CapturedAudioSnapshot{"ar", 48000, 16000};
  test_support::expect_round_trip(CaptureStatus{snapshot});
  test_support::expect_round_trip(CaptureAcceptance{CaptureAction::Configure, "o", "accepted", "c", "s", "m", "cr"});
  test_support::expect_names_round_trip<CapturePhase>();

  const json::Json acceptance = root_contract<CaptureAcceptance>();
  EXPECT_EQ(acceptance["required"],
            json::Json::array({"action", "operation_id", "status", "capture_id", "session_id", "memo_id"}));
  EXPECT_EQ(acceptance["properties"]["configuration_revision"],
            json::Json({{"type", {"string", "null"}}, {"default", nullptr}}));
  EXPECT_FALSE(acceptance.contains("additionalProperties"));
  EXPECT_EQ(acceptance["$defs"], json::Json({{"CaptureAction", {{"type", "string"}, {"enum", {"start", "stop",
                                                                                              "configure"}}}}}));

  const json::Json status = root_contract<CaptureStatus>();
  EXPECT_FALSE(status.contains("required"));
  const json::Json& defs = status["$defs"];
  EXPECT_EQ(defs["CaptureSnapshot"]["required"],
            json::Json::array({"capture_id", "session_id", "memo_id", "revision", "phase", "microphone_active",
                               "stop_available", "configure_available", "memo_available"}));
  EXPECT_EQ(defs["CaptureSnapshot"]["properties"]["processing"]["description"],
            "Last acknowledged choices for this run, independent of future memo defaults.");
  EXPECT_EQ(defs["CapturedAudioSnapshot"]["additionalProperties"], false);
  EXPECT_EQ(defs["CapturedAudioSnapshot"]["properties"]["sample_rate"],
            json::Json({{"type", "integer"}, {"format", "uint32"}, {"minimum", 0}}));
  EXPECT_EQ(defs.size(), 6u);
  for (const char* name : {"CaptureSnapshot", "CapturePhase", "ProcessingOptions", "ProcessingStyle",
                           "QueueTaskReference", "CapturedAudioSnapshot"}) {
    EXPECT_TRUE(defs.contains(name)) << name;
  }
}

TEST(CaptureOperations, Descriptors) {
  const std::vector<OperationDescriptor> ops = build_capture_operations();
  test_support::expect_descriptor_cases(
      ops,
      {
          {"capture.start", "capture", Effect::Execute, ResultKind::CaptureAcceptance, std::nullopt,
           MemoCitationEffect::None, false, true, 0, "CaptureStartRequest", "CaptureAcceptance"},
          {"capture.stop", "capture", Effect::Execute, ResultKind::CaptureAcceptance, std::nullopt,
           MemoCitationEffect::None, true, true, 1, "CaptureStopRequest", "CaptureAcceptance"},
          {"capture.configure", "capture", Effect::Execute, ResultKind::CaptureAcceptance, std::nullopt,
           MemoCitationEffect::None, true, true, 1, "CaptureConfigureRequest", "CaptureAcceptance"},
          {"capture.status", "capture", Effect::Read, ResultKind::Capture, ResourceKind::Capture,
           MemoCitationEffect::None, false, false, 0, "CaptureStatusRequest", "CaptureStatus"},
      });
  for (const OperationDescriptor& d : ops) {
    for (const ResourcePrecondition& p : d.preconditions) {
      EXPECT_EQ(p, (ResourcePrecondition{ResourceKind::Capture, "/capture_id", "/expected_revision",
                                         RevisionRole::Current, std::nullopt}));
    }
  }
  EXPECT_EQ(ops[0].output_schema, ops[1].output_schema);
  EXPECT_EQ(ops[0].output_schema, ops[2].output_schema);
  const json::Json& start_in = ops[0].input_schema;
  EXPECT_EQ(start_in["required"], json::Json::array({"processing", "idempotency_key"}));
  EXPECT_EQ(start_in["properties"]["save_mode"]["default"], "review_draft");
  EXPECT_EQ(start_in["$defs"].size(), 3u);
  EXPECT_EQ(ops[1].input_schema["required"], json::Json::array({"capture_id", "expected_revision", "idempotency_key"}));
  EXPECT_FALSE(ops[1].input_schema.contains("$defs"));
  EXPECT_EQ(ops[2].input_schema["$defs"].size(), 2u);
  EXPECT_FALSE(ops[3].input_schema.contains("required"));
  // The start description is its two texts joined by one blank.
  EXPECT_NE(ops[0].description.find("voice queue. Acceptance and the memo"), std::string::npos);
}

}  // namespace
}  // namespace quillet::application_api_types
