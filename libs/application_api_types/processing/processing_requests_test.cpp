#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "application_api_types/processing/processing_records.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/text.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

constexpr const char* kOptions =
    R"({"use_style":true,"use_translate":false,"use_subtitles":false,"all_disabled":false,"style":"concise",)"
    R"("target_language":"","source_language":null})";

std::string start_request(std::string_view extra_members) {
  return core::concat({R"({"input":{"kind":"text","text":"hi"},"processing":)", kOptions,
                       R"(,"idempotency_key":"k")", extra_members, "}"});
}

std::string canonical_start(std::string_view destination, std::string_view save_mode) {
  return core::concat({R"({"custom_action_text":null,"destination":)", destination,
                       R"(,"idempotency_key":"k","input":{"kind":"text","text":"hi"},"processing":)", kOptions,
                       R"(,"save_mode":")", save_mode, R"(","session_id":null})"});
}

TEST(ProcessingRequests, ListRequest) {
  expect_normaliser_cases(
      &normalise_request<ProcessingListRequest>,
      {
          {"{}", R"({"cursor":null,"limit":50,"memo_id":null})"},
          {R"({"limit":0})", R"({"cursor":null,"limit":0,"memo_id":null})"},
          {R"({"limit":10000,"memo_id":"m","cursor":"c"})", R"({"cursor":"c","limit":10000,"memo_id":"m"})"},
          {R"(["m",5,null])", R"({"cursor":null,"limit":5,"memo_id":"m"})"},
          {R"({"limit":null})", nullptr, "invalid type: null, expected usize", "limit"},
          {R"({"limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"limit":2.5})", nullptr, "invalid type: floating point `2.5`, expected usize", "limit"},
          {R"({"offset":3})", nullptr, "unknown field `offset`, expected one of `memo_id`, `limit`, `cursor`",
           "offset"},
          // Keys are looked at before absences, and the first unknown key in byte order is reported.
          {R"({"b":1,"A":2})", nullptr, "unknown field `A`, expected one of `memo_id`, `limit`, `cursor`", "A"},
          {R"(["m"])", nullptr, "invalid length 2, expected struct ProcessingListRequest with 3 elements"},
          {R"(["m",5])", nullptr, "invalid length 2, expected struct ProcessingListRequest with 3 elements"},
          {"[]", nullptr, "invalid length 0, expected struct ProcessingListRequest with 3 elements"},
      });
}

TEST(ProcessingRequests, StartRequest) {
  const std::string minimal = start_request("");
  const std::string saved = start_request(R"(,"save_mode":{"saved_memo":null})");
  const std::string destination = start_request(R"(,"destination":{"memo_id":"m","expected_revision":"r"})");
  const std::string null_destination = start_request(R"(,"destination":null,"session_id":null)");
  const std::string bad_destination = start_request(R"(,"destination":{"memo_id":"m","expected_revision":"r","x":1})");
  const std::string draft = start_request(R"(,"save_mode":"draft")");
  const std::string null_mode = start_request(R"(,"save_mode":null)");
  const std::string unit_mode = start_request(R"(,"save_mode":{"saved_memo":1})");
  const std::string two_modes = start_request(R"(,"save_mode":{"review_draft":null,"saved_memo":null})");
  const std::string number_mode = start_request(R"(,"save_mode":0)");
  const std::string bad_input = start_request(R"(,"session_id":5)");
  const std::string canonical = canonical_start("null", "review_draft");
  const std::string canonical_saved = canonical_start("null", "saved_memo");
  const std::string canonical_destination =
      canonical_start(R"({"expected_revision":"r","memo_id":"m"})", "review_draft");
  const std::string no_processing =
      R"({"input":{"kind":"text","text":"hi"},"idempotency_key":"k","save_mode":"saved_memo","session_id":"s",
          "destination":null,"custom_action_text":"c"})";
  const std::string positional = core::concat({R"([null,{"kind":"text","text":"hi"},null,)", kOptions, R"(,null,"review_draft","k"])"});
  const std::string positional_short = core::concat({R"([null,{"kind":"text","text":"hi"},null,)", kOptions, R"(,null])"});
  expect_normaliser_cases(
      &normalise_request<ProcessingStartRequest>,
      {
          {minimal.c_str(), canonical.c_str()},
          {saved.c_str(), canonical_saved.c_str()},
          {destination.c_str(), canonical_destination.c_str()},
          {null_destination.c_str(), canonical.c_str()},
          {positional.c_str(), canonical.c_str()},
          {bad_destination.c_str(), nullptr, "unknown field `x`, expected `memo_id` or `expected_revision`",
           "destination.x"},
          {draft.c_str(), nullptr, "unknown variant `draft`, expected `review_draft` or `saved_memo`", "save_mode"},
          {null_mode.c_str(), nullptr, "invalid type: null, expected string or map", "save_mode"},
          {unit_mode.c_str(), nullptr, "invalid type: integer `1`, expected unit", "save_mode.saved_memo"},
          {two_modes.c_str(), nullptr, "invalid value: map, expected map with a single key", "save_mode"},
          {number_mode.c_str(), nullptr, "invalid type: integer `0`, expected string or map", "save_mode"},
          {bad_input.c_str(), nullptr, "invalid type: integer `5`, expected a string", "session_id"},
          {no_processing.c_str(), nullptr, "missing field `processing`"},
          {R"({"idempotency_key":"k"})", nullptr, "missing field `input`"},
          {R"({"input":{"kind":"text"},"idempotency_key":"k"})", nullptr, "missing field `text`", "input"},
          {positional_short.c_str(), nullptr,
           "invalid length 6, expected struct ProcessingStartRequest with 7 elements"},
      });
}

TEST(ProcessingRequests, ProcessingOptionsField) {
  const auto with_options = [](std::string_view options) {
    return core::concat({R"({"input":{"kind":"text","text":"hi"},"idempotency_key":"k","processing":)", options, "}"});
  };
  const std::string without_source = with_options(
      R"({"use_style":true,"use_translate":false,"use_subtitles":false,"all_disabled":false,"style":"concise",
          "target_language":""})");
  const std::string any_style = with_options(
      R"({"use_style":true,"use_translate":false,"use_subtitles":false,"all_disabled":false,"style":"anything",
          "target_language":"zz","source_language":"en"})");
  const std::string positional = with_options(R"([true,false,false,false,"concise","",null])");
  const std::string six = with_options(R"([true,false,false,false,"concise",""])");
  const std::string eight = with_options(R"([true,false,false,false,"concise","",null,1])");
  const std::string no_all_disabled =
      with_options(R"({"use_style":true,"use_translate":false,"use_subtitles":false,"style":"s","target_language":""})");
  const std::string no_style = with_options(
      R"({"use_translate":false,"use_subtitles":false,"all_disabled":false,"target_language":""})");
  const std::string string_flag = with_options(
      R"({"use_style":"true","use_translate":false,"use_subtitles":false,"all_disabled":false,"style":"s",
          "target_language":""})");
  const std::string null_style = with_options(
      R"({"use_style":true,"use_translate":false,"use_subtitles":false,"all_disabled":false,"style":null,
          "target_language":""})");
  const std::string upper_key = with_options(R"({"Style":"s","use_style":"x"})");
  const std::string canonical = canonical_start("null", "review_draft");
  const std::string canonical_any =
      core::concat({R"({"custom_action_text":null,"destination":null,"idempotency_key":"k",)",
                    R"("input":{"kind":"text","text":"hi"},"processing":{"all_disabled":false,"source_language":"en",)",
                    R"("style":"anything","target_language":"zz","use_style":true,"use_subtitles":false,)",
                    R"("use_translate":false},"save_mode":"review_draft","session_id":null})"});
  expect_normaliser_cases(
      &normalise_request<ProcessingStartRequest>,
      {
          {without_source.c_str(), canonical.c_str()},
          {positional.c_str(), canonical.c_str()},
          {any_style.c_str(), canonical_any.c_str()},
          {six.c_str(), nullptr, "invalid length 6, expected struct ProcessingOptions with 7 elements",
           "processing"},
          {eight.c_str(), nullptr, "invalid length 8, expected fewer elements in array", "processing"},
          {no_all_disabled.c_str(), nullptr, "missing field `all_disabled`", "processing"},
          {no_style.c_str(), nullptr, "missing field `use_style`", "processing"},
          {string_flag.c_str(), nullptr, R"(invalid type: string "true", expected a boolean)",
           "processing.use_style"},
          {null_style.c_str(), nullptr, "invalid type: null, expected a string", "processing.style"},
          {upper_key.c_str(), nullptr,
           "unknown field `Style`, expected one of `use_style`, `use_translate`, `use_subtitles`, `all_disabled`, "
           "`style`, `target_language`, `source_language`",
           "processing.Style"},
          {R"({"input":{"kind":"text","text":"hi"},"idempotency_key":"k","processing":null})", nullptr,
           "invalid type: null, expected struct ProcessingOptions", "processing"},
      });
}

TEST(ProcessingRequests, StatusAndTextReadRequests) {
  expect_normaliser_cases(&normalise_request<ProcessingRequest>,
                          {
                              {R"(["p"])", R"({"processing_id":"p"})"},
                              {"[]", nullptr, "invalid length 0, expected struct ProcessingRequest with 1 element"},
                              {R"(["p","q"])", nullptr, "invalid length 2, expected fewer elements in array"},
                              {"null", nullptr, "invalid type: null, expected struct ProcessingRequest"},
                              {"true", nullptr, "invalid type: boolean `true`, expected struct ProcessingRequest"},
                              {"3", nullptr, "invalid type: integer `3`, expected struct ProcessingRequest"},
                              {R"({"processing_id":7})", nullptr, "invalid type: integer `7`, expected a string",
                               "processing_id"},
                          });
  expect_normaliser_cases(
      &normalise_request<ProcessingTextReadRequest>,
      {
          {R"({"processing_id":"p","part":{"output":null},"expected_revision":"r"})",
           R"({"expected_revision":"r","length":null,"offset":0,"part":"output","processing_id":"p"})"},
          {R"({"processing_id":"p","part":"original","expected_revision":"r","offset":8589934593,"length":4})",
           R"({"expected_revision":"r","length":4,"offset":8589934593,"part":"original","processing_id":"p"})"},
          {R"({"processing_id":"p","part":"Output","expected_revision":"r"})", nullptr,
           "unknown variant `Output`, expected one of `input`, `output`, `original`", "part"},
          {R"({"processing_id":"p","part":{"output":true},"expected_revision":"r"})", nullptr,
           "invalid type: boolean `true`, expected unit", "part.output"},
          {R"({"processing_id":"p","part":{},"expected_revision":"r"})", nullptr,
           "invalid value: map, expected map with a single key", "part"},
          {R"({"processing_id":"p","part":5,"expected_revision":"r"})", nullptr,
           "invalid type: integer `5`, expected string or map", "part"},
          {R"({"processing_id":"p","expected_revision":"r"})", nullptr, "missing field `part`"},
          // Four elements: the defaulted offset may be left out, the length may not.
          {R"(["p","input","r",0])", nullptr,
           "invalid length 4, expected struct ProcessingTextReadRequest with 5 elements"},
          {R"(["p","input"])", nullptr, "invalid length 2, expected struct ProcessingTextReadRequest with 5 elements"},
      });
}

TEST(ProcessingRequests, RecordsWriteEveryMember) {
  const ProcessingOptions options{true, false, true, false, {"concise"}, "de", "en"};
  ProcessingSnapshot snapshot{"p",     "m",
                              "rev",   ProcessingPhase::Cancelled,
                              options, "act",
                              QueueTaskReference{"t", "tr"},
                              std::nullopt,
                              ProcessingTextSnapshot{"ir", 3, "ih"},
                              ProcessingMediaSnapshot{"mr", "a.wav", "audio/wav", 9, "mh"},
                              std::nullopt,
                              std::nullopt,
                              true,
                              std::nullopt};
  const json::Json written = json::to_value(snapshot);
  EXPECT_FALSE(written.contains("cancellation_reference"));
  EXPECT_EQ(written.size(), 13u);
  EXPECT_TRUE(written["output_text"].is_null());
  EXPECT_EQ(written["phase"], "cancelled");
  snapshot.cancellation_reference = QueueTaskReference{"t0", "r0"};
  EXPECT_EQ(json::to_value(snapshot)["cancellation_reference"], json::Json({{"expected_revision", "r0"}, {"task_id", "t0"}}));
  test_support::expect_round_trip(snapshot);
  test_support::expect_round_trip(ProcessingPage{{{"p", "m", "rm", "c", true}}, "n"});
  test_support::expect_round_trip(ProcessingAcceptance{"o", "accepted", "p", "m"});
  test_support::expect_round_trip(ProcessingTextReadResult{"p", ProcessingTextPart::Original, {"r", 9, "h"}, 2, "x",
                                                           "ch", 3, false});
  test_support::expect_round_trip(
      ProcessingStartRequest{"s", ProcessingInput{MemoProcessingInput{{"m", "r"}, TextLayer::Processed}},
                             MemoPrecondition{"d", "dr"}, options, "c", ProcessingSaveMode::SavedMemo, "k"});
  test_support::expect_names_round_trip<ProcessingPhase>();
  test_support::expect_names_round_trip<ProcessingSaveMode>();
  test_support::expect_names_round_trip<ProcessingStyle>();
}

}  // namespace
}  // namespace quillet::application_api_types
