#include "application_api_types/views/view_bridge.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

constexpr const char* kBridgeScope =
    R"({"scope_id":"s","view_id":"v","label":"Main","revision":"r1","screen":"application"})";
constexpr const char* kBridgeDigest = "0000000000000000000000000000000000000000000000000000000000000000";

std::string view_ack(const std::string& ok) {
  return R"({"requestId":"q","viewId":"v","outcome":{"Ok":)" + ok + "}}";
}

TEST(ViewBridgeReplies, EachVariantReadsAndWritesBack) {
  const std::string context = R"({"state":"no_document","scope":null,"document":null,"candidates":[],)"
                              R"("saved_metadata":null})";
  const std::string capture = std::string(R"({"capture_id":"c","captured_at":"t","presentation":)") + context +
                              R"(,"document":{"byte_count":3,"sha256":")" + kBridgeDigest +
                              R"("},"selection":null,"selection_locator":null})";
  const std::string page = std::string(R"({"capture_id":"c","part":"selection","offset":0,"text":"abc",)") +
                           R"("chunk_sha256":")" + kBridgeDigest + R"(","next_offset":null,"complete":true})";
  const std::string result =
      std::string(R"({"operation_id":"o","status":"applied_to_view","scope":)") + kBridgeScope + "}";
  const std::string snapshot =
      std::string(R"({"scope":)") + kBridgeScope + R"(,"state":{"kind":"application","activity_section":null}})";
  test_support::expect_canonical_texts<ViewBridgeAcknowledgement>({
      {view_ack(R"({"kind":"context_capture","capture":)" + capture + "}"),
       view_ack(R"({"kind":"context_capture","capture":)" + capture + "}")},
      {view_ack(R"({"page":)" + page + R"(,"kind":"context_capture_page"})"),
       view_ack(R"({"kind":"context_capture_page","page":)" + page + "}")},
      {view_ack(R"(["context_capture_released",true])"),
       view_ack(R"({"kind":"context_capture_released","released":true})")},
      {view_ack(R"({"kind":"context","context":)" + context + "}"),
       view_ack(R"({"kind":"context","context":)" + context + "}")},
      {view_ack(R"({"kind":"get","view":)" + snapshot + "}"), view_ack(R"({"kind":"get","view":)" + snapshot + "}")},
      {view_ack(R"({"kind":"update","result":)" + result + "}"),
       view_ack(R"({"kind":"update","result":)" + result + "}")},
      // The unit value's object form, with null or an empty object.
      {view_ack(std::string(R"({"kind":"update","result":{"operation_id":"o","status":{"applied_to_view":{}},)") +
                R"("scope":)" + kBridgeScope + "}}"),
       view_ack(R"({"kind":"update","result":)" + result + "}")},
      {R"(["q","v",{"Err":{"code":"NOT_FOUND","message":"m","retryable":false,"details":{"a":1}}}])",
       R"({"requestId":"q","viewId":"v","outcome":{"Err":{"code":"NOT_FOUND","message":"m","retryable":false,)"
       R"("details":{"a":1}}}})"},
  });

  const auto document = test_support::decode_case<ViewBridgeAcknowledgement>(view_ack(
      std::string(R"({"kind":"document","document":{"scope":)") + kBridgeScope +
      R"(,"document_scope_id":"d","revision":"r","content_digest":"x","memo_id":null,"text_layer":null,)"
      R"("title":"T","source":"rendered","dirty":false,"read_only":true,"base_revision":null,"markdown":"# T",)"
      R"("offset":0,"total_bytes":3,"next_offset":null}})"));
  const auto* ok = std::get_if<ViewBridgeResult>(&document.outcome);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(std::holds_alternative<DocumentReply>(*ok));
  EXPECT_EQ(std::get<DocumentReply>(*ok).document.markdown, "# T");
}

TEST(ViewBridgeReplies, Refusals) {
  const std::string kinds =
      "one of `context_capture`, `context_capture_page`, `context_capture_released`, `context`, `document`, `get`, "
      "`update`";
  test_support::expect_refusals<ViewBridgeAcknowledgement>({
      {view_ack(R"({"kind":"Get","view":null})"), "unknown variant `Get`, expected " + kinds, "outcome.Ok.kind"},
      {R"({"requestId":"q","viewId":"v","outcome":{"ok":null}})", "unknown variant `ok`, expected `Ok` or `Err`",
       "outcome"},
      {R"({"requestId":"q","viewId":"v","outcome":[]})", "invalid type: sequence, expected string or map",
       "outcome"},
      {R"({"requestId":"q","viewId":"v","outcome":"Err"})", "invalid type: unit variant, expected newtype variant",
       "outcome"},
      {R"({"requestId":"q","viewId":"v","outcome":{"Err":{"code":"NOT_FOUND","message":"m","retryable":false}}})",
       "missing field `details`", "outcome.Err"},
      {view_ack(R"({"kind":"context_capture_released","released":true,"capture_id":"c"})"),
       "unknown field `capture_id`, expected `released`", "outcome.Ok"},
      {view_ack(R"({"released":true})"), "missing field `kind`", "outcome.Ok"},
      {view_ack(R"({"kind":"context_capture_page"})"), "missing field `page`", "outcome.Ok"},
      {view_ack(R"({"kind":1,"released":true})"), "invalid type: integer `1`, expected variant identifier",
       "outcome.Ok.kind"},
      {view_ack(R"(true)"), "invalid type: boolean `true`, expected internally tagged enum ViewBridgeResult",
       "outcome.Ok"},
      {view_ack(R"([])"), "missing field `kind`", "outcome.Ok"},
      {view_ack(R"(["context_capture_released"])"),
       "invalid length 0, expected struct variant ViewBridgeResult::ContextCaptureReleased with 1 element",
       "outcome.Ok"},
      {view_ack(R"(["context_capture_released",true,false])"), "invalid length 2, expected 1 element in sequence",
       "outcome.Ok"},
      {view_ack(std::string(R"({"kind":"update","result":{"operation_id":"o","status":"applied","scope":)") +
                kBridgeScope + "}}"),
       "unknown variant `applied`, expected `applied_to_view`", "outcome.Ok"},
      {view_ack(std::string(R"({"kind":"get","view":{"scope":)") + kBridgeScope + "}}"), "missing field `state`",
       "outcome.Ok"},
      {view_ack(R"({"kind":"context_capture_page","page":["c","document",0,"t","d",null]})"),
       "invalid length 6, expected struct ContextCapturePage with 7 elements", "outcome.Ok"},
      {view_ack(R"({"kind":"context_capture_page","page":["c","part",0,"t","d",null,true]})"),
       "unknown variant `part`, expected `document` or `selection`", "outcome.Ok"},
      {view_ack(R"({"kind":"context_capture_page","page":["c","document",2.0,"t","d",null,true]})"),
       "invalid type: floating point `2.0`, expected u64", "outcome.Ok"},
      {view_ack(R"({"kind":"context_capture","capture":["c","t",{"state":"unavailable","candidates":[]},null,null]})"),
       "invalid length 5, expected struct FrozenContextCapture with 6 elements", "outcome.Ok"},
  });
  test_support::expect_refusals<FrozenContextCapture>({
      {R"({"capture_id":"c","captured_at":"t"})", "missing field `presentation`", "."},
      {R"({"capture_id":"c","captured_at":"t","presentation":{"state":"unavailable","candidates":[]},)"
       R"("selection_locator":{"prefix":"","suffix":"","occurrence":-1}})",
       "invalid value: integer `-1`, expected u64", "selection_locator.occurrence"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
