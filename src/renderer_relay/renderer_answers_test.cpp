#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "renderer_relay/relays.h"
#include "renderer_relay/test_renderer.h"

namespace quillet::renderer_relay {
namespace {

using application_api_types::DialectReport;
using application_api_types::RenderedSelection;
using test_support::HeardEvent;
using test_support::refusal_of;
using test_support::RelayBench;

std::string answer_args(std::string_view id, std::string_view outcome) {
  return std::string(R"({"requestId":")") + std::string(id) + R"(","outcome":)" + std::string(outcome) + "}";
}

constexpr std::string_view kApiErrorJson =
    R"({"code":"CAPABILITY_UNAVAILABLE","message":"renderer crashed","retryable":true,"details":null})";
const core::ApiError kApiError =
    core::ApiError::make(core::ErrorCode::CapabilityUnavailable, "renderer crashed", true);

TEST(ExportRenderAnswers, TheFirstWellFormedAnswerFromTheRendererReachesTheExportOnce) {
  struct Case {
    const char* name;
    std::string outcome;
    ExportRenderOutcome expected;
  };
  const std::vector<Case> cases = {
      {"object form", R"({"Ok":{"sourceDigest":"d","markdown":"# Out"}})", ExportRenderResult{"d", "# Out"}},
      {"array form", R"({"Ok":["d","# Out"]})", ExportRenderResult{"d", "# Out"}},
      {"renderer error", std::string(R"({"Err":)") + std::string(kApiErrorJson) + "}", kApiError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayBench bench;
    auto mailbox = bench.relays().register_export_render("e1");
    ASSERT_NE(mailbox, nullptr);
    EXPECT_EQ(bench.relays().register_export_render("e1"), nullptr);
    EXPECT_EQ(bench.answer(&RendererRelays::automation_export_response, answer_args("e1", c.outcome)), "null");
    EXPECT_EQ(bench.answer(&RendererRelays::automation_export_response, answer_args("e1", c.outcome)), "null");
    auto first = mailbox->receive_until(SteadyClock::now());
    ASSERT_TRUE(first.message.has_value());
    EXPECT_EQ(*first.message, c.expected);
    EXPECT_EQ(mailbox->receive_until(SteadyClock::now()).status, Mailbox<ExportRenderOutcome>::Status::Closed);
  }
}

TEST(ExportRenderAnswers, RefusedAnswersDeliverNothingAndTheExportKeepsWaiting) {
  struct Case {
    const char* name;
    std::string_view window;
    std::string outcome;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"from the main window", kMainWindow, R"({"Ok":["d","m"]})", "Wrong renderer window"},
      {"a third member", kRendererWindow, R"({"Ok":{"sourceDigest":"d","markdown":"m","pages":1}})",
       "invalid args `outcome` for command `automation_export_response`: unknown field `pages`, expected "
       "`sourceDigest` or `markdown` at line 1 column 77"},
      {"a member twice", kRendererWindow, R"({"Ok":{"sourceDigest":"d","sourceDigest":"e","markdown":"m"}})",
       "invalid args `outcome` for command `automation_export_response`: duplicate field `sourceDigest` at line 1 "
       "column 69"},
      {"array of three", kRendererWindow, R"({"Ok":["d","m","x"]})",
       "invalid args `outcome` for command `automation_export_response`: trailing characters at line 1 column 44"},
      {"error text instead of ApiError", kRendererWindow, R"({"Err":"failed"})",
       "invalid args `outcome` for command `automation_export_response`: invalid type: string \"failed\", expected "
       "struct ApiError at line 1 column 43"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayBench bench;
    auto mailbox = bench.relays().register_export_render("e1");
    EXPECT_EQ(refusal_of(bench.relays().automation_export_response({c.window, answer_args("e1", c.outcome)})),
              c.refusal);
    EXPECT_FALSE(mailbox->ready());
    EXPECT_EQ(bench.relays().pending_counts().exports, 1u);
  }
}

TEST(ExportRenderAnswers, AnswersWithoutAListeningExportAreDropped) {
  RelayBench bench;
  const std::string outcome = R"({"Ok":["d","m"]})";
  EXPECT_EQ(bench.answer(&RendererRelays::automation_export_response, answer_args("never", outcome)), "null");
  {
    auto mailbox = bench.relays().register_export_render("gone");
    ASSERT_NE(mailbox, nullptr);
  }
  // The export stopped listening without withdrawing its entry: the answer takes it and is dropped.
  EXPECT_EQ(bench.answer(&RendererRelays::automation_export_response, answer_args("gone", outcome)), "null");
  auto withdrawn = bench.relays().register_export_render("withdrawn");
  bench.relays().withdraw_export_render("withdrawn");
  EXPECT_EQ(bench.answer(&RendererRelays::automation_export_response, answer_args("withdrawn", outcome)), "null");
  EXPECT_FALSE(withdrawn->ready() && withdrawn->receive_until(SteadyClock::now()).message.has_value());
  EXPECT_EQ(bench.relays().pending_counts(), RendererRelays::PendingCounts{});
}

const std::string kReport =
    R"({"content_digest":"c","dialect_version":"v2","node_types":["paragraph"],"rendered_diagrams":0,)"
    R"("selections":[{"selection_id":"s1","comment":null,"color":"red"},["s2","note"]]})";

TEST(RendererAnswers, DialectOutcomesAreDecodedStrictly) {
  const DialectReport report{"c", "v2", {"paragraph"}, 0, {RenderedSelection{"s1", std::nullopt}, {"s2", "note"}}};
  struct Case {
    const char* name;
    std::string outcome;
    std::optional<DialectOutcome> delivered;  // none: refused
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"report object, selection member ignored", R"({"Ok":)" + kReport + "}", report, ""},
      {"report array", R"({"Ok":["c","v2",["paragraph"],0,[["s1",null],["s2","note"]]]})", report, ""},
      {"renderer error", std::string(R"({"Err":)") + std::string(kApiErrorJson) + "}", kApiError, ""},
      {"report array of four", R"({"Ok":["c","v2",["paragraph"],0]})", std::nullopt,
       "invalid args `outcome` for command `automation_renderer_response`: invalid length 4, expected struct "
       "DialectReport with 5 elements at line 1 column 93"},
      {"extra member", R"({"Ok":{"content_digest":"c","dialect_version":"v","node_types":[],"rendered_diagrams":0,)"
                       R"("selections":[],"x":1}})",
       std::nullopt,
       "invalid args `outcome` for command `automation_renderer_response`: unknown field `x`, expected one of "
       "`content_digest`, `dialect_version`, `node_types`, `rendered_diagrams`, `selections` at line 1 column 170"},
      {"selections missing", R"({"Ok":{"content_digest":"c","dialect_version":"v","node_types":[],"rendered_diagrams":0}})",
       std::nullopt,
       "invalid args `outcome` for command `automation_renderer_response`: missing field `selections` at line 1 "
       "column 149"},
      {"negative diagram count", R"({"Ok":["c","v",[],-1,[]]})", std::nullopt,
       "invalid args `outcome` for command `automation_renderer_response`: invalid value: integer `-1`, expected "
       "usize at line 1 column 82"},
      {"fractional diagram count", R"({"Ok":["c","v",[],1.5,[]]})", std::nullopt,
       "invalid args `outcome` for command `automation_renderer_response`: invalid type: floating point `1.5`, "
       "expected usize at line 1 column 83"},
      {"both members", R"({"Ok":["c","v",[],0,[]],"Err":{}})", std::nullopt,
       "invalid args `outcome` for command `automation_renderer_response`: expected value at line 1 column 85"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayBench bench({std::chrono::milliseconds(c.delivered ? 5'000 : 20), std::chrono::milliseconds(1)});
    std::optional<CommandAnswer> answered;
    bench.set_script([&](const HeardEvent& event) {
      if (event.name != "automation-dialect-request") return;
      auto id = core::json::decode_text<DialectCheckRequest>(event.payload);
      ASSERT_TRUE(id.has_value());
      answered = bench.answer(&RendererRelays::automation_renderer_response, answer_args(id->request_id, c.outcome));
    });
    auto result = bench.relays().request_dialect_check("before", "after");
    ASSERT_TRUE(answered.has_value());
    if (c.delivered) {
      EXPECT_EQ(*answered, "null");
      if (auto* delivered_report = std::get_if<DialectReport>(&*c.delivered)) EXPECT_EQ(result, *delivered_report);
      else EXPECT_EQ(result, std::unexpected(std::get<core::ApiError>(*c.delivered)));
    } else {
      EXPECT_EQ(refusal_of(*answered), c.refusal);
      // The request found no answer and gave up at its limit.
      EXPECT_EQ(result, std::unexpected(renderer_unavailable_error()));
    }
  }
}

TEST(RendererAnswers, PlainTextOutcomesAndTheirRequests) {
  struct Case {
    const char* name;
    std::string_view window;
    std::string outcome;
    std::expected<std::string, core::ApiError> result;
    std::string refusal;  // empty: the answer is taken
  };
  const std::vector<Case> cases = {
      {"text", kRendererWindow, R"({"Ok":"Title\nbody"})", std::string("Title\nbody"), ""},
      {"empty text", kRendererWindow, R"({"Ok":""})", std::string(), ""},
      {"renderer error", kRendererWindow, std::string(R"({"Err":)") + std::string(kApiErrorJson) + "}",
       std::unexpected(kApiError), ""},
      {"null text", kRendererWindow, R"({"Ok":null})", std::unexpected(renderer_unavailable_error()),
       "invalid args `outcome` for command `automation_plain_text_response`: invalid type: null, expected a string at "
       "line 1 column 72"},
      {"from the main window", kMainWindow, R"({"Ok":"x"})", std::unexpected(renderer_unavailable_error()),
       "Wrong renderer window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayBench bench({std::chrono::milliseconds(c.refusal.empty() ? 5'000 : 20), std::chrono::milliseconds(1)});
    std::optional<CommandAnswer> answered;
    bench.set_script([&](const HeardEvent& event) {
      if (event.name != "automation-plain-text-request") return;
      auto request = core::json::decode_text<PlainTextRequest>(event.payload);
      ASSERT_TRUE(request.has_value());
      EXPECT_EQ(request->text, "# Title\nbody");
      EXPECT_EQ(request->expires_at, 1'700'000'030'123u);
      answered = bench.relays().automation_plain_text_response({c.window, answer_args(request->request_id, c.outcome)});
    });
    EXPECT_EQ(bench.relays().request_plain_text("# Title\nbody"), c.result);
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(refusal_of(*answered), c.refusal.empty() ? std::string("answered: null") : c.refusal);
    EXPECT_EQ(bench.relays().pending_counts(), RendererRelays::PendingCounts{});
  }
}

TEST(RendererAnswers, RequestersGiveTheUnavailabilityErrorWithoutARenderer) {
  for (bool registered : {false, true}) {
    SCOPED_TRACE(registered ? "never ready" : "no renderer window");
    RelayBench bench({std::chrono::milliseconds(20), std::chrono::milliseconds(1)});
    bench.set_renderer_registered(registered);
    bench.set_ready(registered ? false : true);
    EXPECT_EQ(bench.relays().request_plain_text("x"), std::unexpected(renderer_unavailable_error()));
    EXPECT_TRUE(bench.heard().empty());
  }
}

}  // namespace
}  // namespace quillet::renderer_relay
