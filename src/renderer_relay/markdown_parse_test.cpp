#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "renderer_relay/relays.h"
#include "renderer_relay/test_renderer.h"

namespace quillet::renderer_relay {
namespace {

using test_support::HeardEvent;
using test_support::RelayBench;
using test_support::ResultInbox;

constexpr std::string_view kParseId = "6f1c2a4e-8d3b-4c5a-9e7f-0a1b2c3d4e5f";

std::string start_args(std::string_view id, std::string_view markdown) {
  return std::string(R"({"requestId":")") + std::string(id) + R"(","markdown":")" + std::string(markdown) + R"("})";
}

std::string parse_answer(std::string_view id, std::string_view outcome) {
  return std::string(R"({"requestId":")") + std::string(id) + R"(","outcome":)" + std::string(outcome) + "}";
}

std::string ok_outcome(std::string_view digest, std::string_view node_json) {
  return std::string(R"({"Ok":{"sourceDigest":")") + std::string(digest) + R"(","nodeJson":")" +
         std::string(node_json) + R"("}})";
}

TEST(MarkdownParseRelay, AnswersReachTheMainWindowOnceAndTheCancelEventFollows) {
  const std::string digest = core::sha256_hex("# Title");
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* name;
    std::string outcome;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"matching digest", ok_outcome(digest, "{}"), R"({"Ok":"{}"})"},
      {"array form", std::string(R"({"Ok":[")") + digest + R"(","[1]"]})", R"({"Ok":"[1]"})"},
      {"upper-case digest", ok_outcome(upper, "{}"), R"({"Err":"Document parser returned a different source"})"},
      {"other digest", ok_outcome(core::sha256_hex(""), "{}"),
       R"({"Err":"Document parser returned a different source"})"},
      {"renderer failure", R"({"Err":"parser crashed"})", R"({"Err":"parser crashed"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayBench bench;
    ResultInbox inbox;
    bench.set_script([&](const HeardEvent& event) {
      if (event.name != "markdown-parse-request") return;
      EXPECT_EQ(bench.answer(&RendererRelays::markdown_parse_response, parse_answer(kParseId, c.outcome)), "null");
      // A repeated answer finds nothing.
      EXPECT_EQ(bench.answer(&RendererRelays::markdown_parse_response, parse_answer(kParseId, c.outcome)), "null");
    });
    EXPECT_EQ(bench.relays().start_markdown_parse({kMainWindow, start_args(kParseId, "# Title")}, inbox.channel()),
              "null");
    bench.relays().wait_for_markdown_tasks();
    EXPECT_EQ(inbox.taken(), std::vector<std::string>{c.message});
    EXPECT_EQ(bench.heard(),
              (std::vector<HeardEvent>{
                  {"markdown-parse-request",
                   std::string(R"({"requestId":")") + std::string(kParseId) +
                       R"(","markdown":"# Title","expiresAt":1700000030123})"},
                  {"markdown-parse-cancel", std::string("\"") + std::string(kParseId) + "\""},
              }));
    EXPECT_EQ(bench.relays().pending_counts(), RendererRelays::PendingCounts{});
  }
}

TEST(MarkdownParseRelay, StartRefusalsLeaveTheTableUnchanged) {
  struct Case {
    const char* name;
    std::string_view window;
    std::string arguments;
    bool renderer;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"renderer window", kRendererWindow, start_args(kParseId, "x"), true, "Wrong parser client window"},
      {"other window", "notch-overlay", start_args(kParseId, "x"), true, "Wrong parser client window"},
      {"id not a UUID", kMainWindow, start_args("memo-1", "x"), true, "Invalid parser request"},
      {"no renderer", kMainWindow, start_args(kParseId, "x"), false, "Document parser is unavailable"},
      {"markdown missing", kMainWindow, R"({"requestId":"6f1c2a4e-8d3b-4c5a-9e7f-0a1b2c3d4e5f"})", true,
       "invalid args `markdown` for command `start_markdown_parse`: command start_markdown_parse missing required "
       "key markdown"},
      {"markdown not a text", kMainWindow, R"({"requestId":"6f1c2a4e-8d3b-4c5a-9e7f-0a1b2c3d4e5f","markdown":5})",
       true,
       "invalid args `markdown` for command `start_markdown_parse`: invalid type: integer `5`, expected a string at "
       "line 1 column 64"},
      {"argument given twice", kMainWindow,
       R"({"requestId":"6f1c2a4e-8d3b-4c5a-9e7f-0a1b2c3d4e5f","markdown":"a","markdown":"b"})", true,
       "invalid args `markdown` for command `start_markdown_parse`: duplicate field `markdown` at line 1 column 78"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayBench bench;
    bench.set_renderer_registered(c.renderer);
    ResultInbox inbox;
    EXPECT_EQ(test_support::refusal_of(bench.relays().start_markdown_parse({c.window, c.arguments}, inbox.channel())),
              c.refusal);
    bench.relays().wait_for_markdown_tasks();
    EXPECT_EQ(bench.relays().pending_counts(), RendererRelays::PendingCounts{});
    EXPECT_TRUE(inbox.taken().empty());
    EXPECT_TRUE(bench.heard().empty());
  }
}

TEST(MarkdownParseRelay, UuidFormsAreAccepted) {
  for (std::string_view id : {"6F1C2A4E8D3B4C5A9E7F0A1B2C3D4E5F", "{6f1c2a4e-8d3b-4c5a-9e7f-0a1b2c3d4e5f}",
                              "urn:uuid:6f1c2a4e-8d3b-4c5a-9e7f-0a1b2c3d4e5f"}) {
    SCOPED_TRACE(id);
    RelayBench bench;
    bench.set_ready(false);
    ResultInbox inbox;
    EXPECT_EQ(bench.relays().start_markdown_parse({kMainWindow, start_args(id, "")}, inbox.channel()), "null");
    EXPECT_EQ(bench.relays().cancel_markdown_parse({kMainWindow, std::string(R"({"requestId":")") +
                                                                     std::string(id) + R"("})"}),
              "null");
    bench.relays().wait_for_markdown_tasks();
    EXPECT_EQ(inbox.taken(), std::vector<std::string>{R"({"Err":"Document loading was superseded"})"});
  }
}

TEST(MarkdownParseRelay, SecondStartWithAPendingIdIsRefusedAndTheFirstGoesOn) {
  RelayBench bench;
  bench.set_ready(false);
  ResultInbox first;
  ResultInbox second;
  ASSERT_EQ(bench.relays().start_markdown_parse({kMainWindow, start_args(kParseId, "a")}, first.channel()), "null");
  EXPECT_EQ(bench.relays().start_markdown_parse({kMainWindow, start_args(kParseId, "b")}, second.channel()),
            std::unexpected(std::string("Duplicate parser request")));
  // The first request records its digest, then the renderer becomes ready and answers it.
  bench.set_script([&](const HeardEvent& event) {
    if (event.name == "markdown-parse-request")
      (void)bench.answer(&RendererRelays::markdown_parse_response,
                         parse_answer(kParseId, ok_outcome(core::sha256_hex("a"), "tree")));
  });
  bench.set_ready(true);
  bench.relays().wait_for_markdown_tasks();
  EXPECT_EQ(first.taken(), std::vector<std::string>{R"({"Ok":"tree"})"});
  EXPECT_TRUE(second.taken().empty());
}

TEST(MarkdownParseRelay, MalformedOrMisdirectedAnswersLeaveTheRequestPending) {
  struct Case {
    const char* name;
    std::string_view window;
    std::string arguments;
    std::string refusal;
  };
  const std::string digest = core::sha256_hex("x");
  const std::vector<Case> cases = {
      {"answer from the main window", kMainWindow, parse_answer(kParseId, ok_outcome(digest, "{}")),
       "Wrong parser renderer window"},
      {"a third key in Parsed", kRendererWindow,
       parse_answer(kParseId, std::string(R"({"Ok":{"sourceDigest":")") + digest + R"(","nodeJson":"{}","x":1}})"),
       "invalid args `outcome` for command `markdown_parse_response`: unknown field `x`, expected `sourceDigest` or "
       "`nodeJson` at line 1 column 171"},
      {"a member twice", kRendererWindow,
       parse_answer(kParseId, std::string(R"({"Ok":{"sourceDigest":"a","sourceDigest":"b","nodeJson":"{}"}})")),
       "invalid args `outcome` for command `markdown_parse_response`: duplicate field `sourceDigest` at line 1 "
       "column 103"},
      {"both variants", kRendererWindow, parse_answer(kParseId, R"({"Ok":["a","b"],"Err":"x"})"),
       "invalid args `outcome` for command `markdown_parse_response`: expected value at line 1 column 77"},
      {"unknown variant", kRendererWindow, parse_answer(kParseId, R"({"Maybe":"x"})"),
       "invalid args `outcome` for command `markdown_parse_response`: unknown variant `Maybe`, expected `Ok` or "
       "`Err` at line 1 column 71"},
      {"array of three", kRendererWindow, parse_answer(kParseId, R"({"Ok":["a","b","c"]})"),
       "invalid args `outcome` for command `markdown_parse_response`: trailing characters at line 1 column 78"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayBench bench;
    ResultInbox inbox;
    std::vector<CommandAnswer> answers;
    bench.set_script([&](const HeardEvent& event) {
      if (event.name != "markdown-parse-request") return;
      answers.push_back(bench.relays().markdown_parse_response({c.window, c.arguments}));
      EXPECT_EQ(bench.relays().pending_counts().markdown, 1u) << "the request stays pending";
      (void)bench.relays().cancel_markdown_parse(
          {kMainWindow, std::string(R"({"requestId":")") + std::string(kParseId) + R"("})"});
    });
    ASSERT_EQ(bench.relays().start_markdown_parse({kMainWindow, start_args(kParseId, "x")}, inbox.channel()), "null");
    bench.relays().wait_for_markdown_tasks();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(test_support::refusal_of(answers[0]), c.refusal);
    EXPECT_EQ(inbox.taken(), std::vector<std::string>{R"({"Err":"Document loading was superseded"})"});
  }
}

TEST(MarkdownParseRelay, WithdrawalsTimeOutsAndUnknownIds) {
  const std::string cancel_args = std::string(R"({"requestId":")") + std::string(kParseId) + R"("})";
  {
    SCOPED_TRACE("an answer after the cancel is dropped");
    RelayBench bench;
    ResultInbox inbox;
    bench.set_script([&](const HeardEvent& event) {
      if (event.name != "markdown-parse-request") return;
      EXPECT_EQ(bench.relays().cancel_markdown_parse({kMainWindow, cancel_args}), "null");
      EXPECT_EQ(bench.answer(&RendererRelays::markdown_parse_response,
                             parse_answer(kParseId, ok_outcome(core::sha256_hex("x"), "{}"))),
                "null");
    });
    ASSERT_EQ(bench.relays().start_markdown_parse({kMainWindow, start_args(kParseId, "x")}, inbox.channel()), "null");
    bench.relays().wait_for_markdown_tasks();
    EXPECT_EQ(inbox.taken(), std::vector<std::string>{R"({"Err":"Document loading was superseded"})"});
    EXPECT_EQ(bench.heard_names(), (std::vector<std::string>{"markdown-parse-request", "markdown-parse-cancel",
                                                             "markdown-parse-cancel"}));
  }
  {
    SCOPED_TRACE("a renderer that never becomes ready");
    RelayBench bench({std::chrono::milliseconds(20), std::chrono::milliseconds(1)});
    bench.set_ready(false);
    ResultInbox inbox;
    ASSERT_EQ(bench.relays().start_markdown_parse({kMainWindow, start_args(kParseId, "x")}, inbox.channel()), "null");
    bench.relays().wait_for_markdown_tasks();
    EXPECT_EQ(inbox.taken(),
              std::vector<std::string>{R"({"Err":"Document parsing timed out. Retry loading the memo."})"});
    EXPECT_EQ(bench.heard_names(), std::vector<std::string>{"markdown-parse-cancel"});
  }
  {
    SCOPED_TRACE("a renderer that never answers");
    RelayBench bench({std::chrono::milliseconds(20), std::chrono::milliseconds(1)});
    ResultInbox inbox;
    ASSERT_EQ(bench.relays().start_markdown_parse({kMainWindow, start_args(kParseId, "x")}, inbox.channel()), "null");
    bench.relays().wait_for_markdown_tasks();
    EXPECT_EQ(inbox.taken(),
              std::vector<std::string>{R"({"Err":"Document parsing timed out. Retry loading the memo."})"});
    EXPECT_EQ(bench.heard_names(), (std::vector<std::string>{"markdown-parse-request", "markdown-parse-cancel"}));
  }
  {
    SCOPED_TRACE("cancelling an id never registered");
    RelayBench bench;
    EXPECT_EQ(bench.relays().cancel_markdown_parse({kMainWindow, cancel_args}), "null");
    EXPECT_EQ(bench.relays().cancel_markdown_parse({kRendererWindow, cancel_args}),
              std::unexpected(std::string("Wrong parser client window")));
    bench.set_renderer_registered(false);
    EXPECT_EQ(bench.relays().cancel_markdown_parse({kMainWindow, cancel_args}), "null");
    EXPECT_EQ(bench.heard_names(), std::vector<std::string>{"markdown-parse-cancel"});
  }
}

TEST(MarkdownParseRelay, ExpiresAtCountsAClockBeforeTheEpochAsZero) {
  EXPECT_EQ(expires_at_millis(std::chrono::system_clock::time_point(std::chrono::milliseconds(-5'000))), 30'000u);
  EXPECT_EQ(expires_at_millis(std::chrono::system_clock::time_point(std::chrono::microseconds(1'500'999))),
            31'500u);

  RelayBench bench;
  bench.set_wall_clock(std::chrono::seconds(-10));
  ResultInbox inbox;
  bench.set_script([&](const HeardEvent& event) {
    if (event.name == "markdown-parse-request")
      (void)bench.answer(&RendererRelays::markdown_parse_response,
                         parse_answer(kParseId, ok_outcome(core::sha256_hex(""), "{}")));
  });
  ASSERT_EQ(bench.relays().start_markdown_parse({kMainWindow, start_args(kParseId, "")}, inbox.channel()), "null");
  bench.relays().wait_for_markdown_tasks();
  ASSERT_FALSE(bench.heard().empty());
  EXPECT_EQ(bench.heard()[0].payload,
            std::string(R"({"requestId":")") + std::string(kParseId) + R"(","markdown":"","expiresAt":30000})");
  EXPECT_EQ(inbox.taken(), std::vector<std::string>{R"({"Ok":"{}"})"});
}

}  // namespace
}  // namespace quillet::renderer_relay
