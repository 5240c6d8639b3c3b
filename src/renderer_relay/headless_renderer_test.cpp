#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "renderer_relay/headless_renderer.h"
#include "renderer_relay/test_renderer.h"

namespace quillet::renderer_relay {
namespace {

using test_support::refusal_of;
using test_support::RelayBench;

TEST(HeadlessRenderer, PlainTextOfMarkdown) {
  struct Case {
    const char* name;
    std::string markdown;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"heading and paragraph", "# Title\n\nSome words here.", "Title\nSome words here."},
      // The scanner leaves emphasis to the text, as it moves no boundary.
      {"emphasis markers stay", "*a* and __b__", "*a* and __b__"},
      {"soft and hard breaks", "one\ntwo  \nthree", "one\ntwo\nthree"},
      {"escapes and entities", "a \\*b\\* &amp; c", "a *b* & c"},
      {"code span", "use `x = 1` and `` a`b ``", "use x = 1 and a`b"},
      {"fenced code block", "```js\nlet a;\nlet b;\n```\nafter", "let a;\nlet b;\nafter"},
      {"link text kept, destination dropped", "see [the docs](https://example.com)", "see the docs"},
      {"list items", "- first\n- second", "first\nsecond"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markdown_plain_text(c.markdown), c.text);
  }
}

TEST(HeadlessRenderer, NodeTreeNestsElementsAndKeepsLeafSource) {
  EXPECT_EQ(markdown_node_json(""), R"({"content":[],"type":"doc"})");
  EXPECT_EQ(markdown_node_json("## Hi\n\n- [x] done"),
            R"({"content":[{"attrs":{"level":2},"content":[{"text":"Hi","type":"text"}],"type":"heading"},)"
            R"({"attrs":{"ordered":false},"content":[{"content":[{"content":[{"checked":true,"type":"task_marker"},)"
            R"({"text":" done","type":"text"}],"type":"paragraph"}],"type":"list_item"}],"type":"list"}],)"
            R"("type":"doc"})");
}

TEST(HeadlessRenderer, AnswersRendererRequestsThroughTheRelays) {
  RelayBench bench;
  attach_headless_renderer(bench.relays());

  test_support::ResultInbox results;
  ASSERT_EQ(bench.relays().start_markdown_parse(
                {kMainWindow, R"({"requestId":"6f1c2a4e-8d3b-4c5a-9e7f-0a1b2c3d4e5f","markdown":"# T"})"},
                results.channel()),
            "null");
  bench.relays().wait_for_markdown_tasks();
  EXPECT_EQ(results.taken(),
            std::vector<std::string>{std::string(R"({"Ok":)") +
                                     core::json::to_text(markdown_node_json("# T")) + "}"});

  EXPECT_EQ(bench.relays().request_plain_text("[bold](x) `text`"), std::string("bold text"));
  EXPECT_EQ(refusal_of(bench.relays().render_diagram_preview(
                {kMainWindow, R"({"requestId":"p","kind":"excalidraw","source":"{}","dark":false})"})),
            "Document renderer is unavailable");
  EXPECT_EQ(bench.relays().request_dialect_check("a", "b"), std::unexpected(renderer_unavailable_error()));

  auto export_render = bench.relays().register_export_render("e1");
  ASSERT_TRUE(bench.relays()
                  .emit_to_renderer(bench.app(), "automation-export-request", R"({"requestId":"e1","markdown":"x"})")
                  .has_value());
  auto received = export_render->receive_until(SteadyClock::now());
  ASSERT_TRUE(received.message.has_value());
  EXPECT_EQ(*received.message, ExportRenderOutcome(renderer_unavailable_error()));
  EXPECT_EQ(bench.relays().pending_counts(), RendererRelays::PendingCounts{});
}

}  // namespace
}  // namespace quillet::renderer_relay
