#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderer_relay/relays.h"
#include "renderer_relay/test_renderer.h"

namespace quillet::renderer_relay {
namespace {

using test_support::HeardEvent;
using test_support::refusal_of;
using test_support::RelayBench;

const std::string kRenderArgs = R"({"requestId":"p1","kind":"mermaid","source":"graph TD; A-->B","dark":true})";
const std::string kCancelArgs = R"({"requestId":"p1"})";

std::string preview_answer(std::string_view outcome) {
  return std::string(R"({"requestId":"p1","outcome":)") + std::string(outcome) + "}";
}

TEST(DiagramPreviewRelay, TheRenderCommandReturnsTheRenderersOutcomeAndAlwaysSendsTheCancelEvent) {
  struct Case {
    const char* name;
    std::string outcome;
    CommandAnswer expected;
  };
  const std::vector<Case> cases = {
      {"rendered text", R"({"Ok":"<svg/>"})", std::string(R"("<svg/>")")},
      {"empty text", R"({"Ok":""})", std::string(R"("")")},
      {"renderer failure", R"({"Err":"Parse error on line 1"})", std::unexpected(std::string("Parse error on line 1"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayBench bench;
    bench.set_script([&](const HeardEvent& event) {
      if (event.name != "diagram-preview-request") return;
      EXPECT_EQ(bench.answer(&RendererRelays::diagram_preview_response, preview_answer(c.outcome)), "null");
      // A second answer for the same id finds nothing.
      EXPECT_EQ(bench.answer(&RendererRelays::diagram_preview_response, preview_answer(R"({"Ok":"late"})")), "null");
    });
    EXPECT_EQ(bench.relays().render_diagram_preview({kMainWindow, kRenderArgs}), c.expected);
    EXPECT_EQ(bench.heard(),
              (std::vector<HeardEvent>{
                  {"diagram-preview-request", R"({"requestId":"p1","kind":"mermaid","source":"graph TD; A-->B","dark":true})"},
                  {"diagram-preview-cancel", R"("p1")"},
              }));
    EXPECT_EQ(bench.relays().pending_counts(), RendererRelays::PendingCounts{});
  }
}

TEST(DiagramPreviewRelay, RefusalsBeforeRegistrationTouchNoTableAndSendNothing) {
  struct Case {
    const char* name;
    std::string_view window;
    std::string arguments;
    bool renderer;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"renderer window", kRendererWindow, kRenderArgs, true, "Wrong preview window"},
      {"no renderer", kMainWindow, kRenderArgs, false, "Document renderer is unavailable"},
      {"unknown kind", kMainWindow, R"({"requestId":"p1","kind":"plantuml","source":"","dark":false})", true,
       "invalid args `kind` for command `render_diagram_preview`: unknown variant `plantuml`, expected `mermaid` or "
       "`excalidraw` at line 1 column 35"},
      {"dark not a boolean", kMainWindow, R"({"requestId":"p1","kind":"mermaid","source":"","dark":1})", true,
       "invalid args `dark` for command `render_diagram_preview`: invalid type: integer `1`, expected a boolean at "
       "line 1 column 55"},
      {"source missing", kMainWindow, R"({"requestId":"p1","kind":"mermaid","dark":false})", true,
       "invalid args `source` for command `render_diagram_preview`: command render_diagram_preview missing required "
       "key source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayBench bench;
    bench.set_renderer_registered(c.renderer);
    EXPECT_EQ(refusal_of(bench.relays().render_diagram_preview({c.window, c.arguments})), c.refusal);
    EXPECT_EQ(bench.relays().pending_counts(), RendererRelays::PendingCounts{});
    EXPECT_TRUE(bench.heard().empty());
  }
}

TEST(DiagramPreviewRelay, ADuplicateIdIsRefusedWhileTheFirstRequestGoesOnAndIsFreeAfterwards) {
  RelayBench bench;
  bench.set_script([&](const HeardEvent& event) {
    if (event.name != "diagram-preview-request") return;
    EXPECT_EQ(refusal_of(bench.relays().render_diagram_preview({kMainWindow, kRenderArgs})),
              "Duplicate preview request");
    // An answer from the main window is refused and leaves the request waiting.
    EXPECT_EQ(refusal_of(bench.relays().diagram_preview_response({kMainWindow, preview_answer(R"({"Ok":"x"})")})),
              "Wrong renderer window");
    EXPECT_EQ(bench.relays().pending_counts().diagram, 1u);
    (void)bench.answer(&RendererRelays::diagram_preview_response, preview_answer(R"({"Ok":"first"})"));
  });
  EXPECT_EQ(bench.relays().render_diagram_preview({kMainWindow, kRenderArgs}), R"("first")");
  EXPECT_EQ(bench.relays().render_diagram_preview({kMainWindow, kRenderArgs}), R"("first")");
  EXPECT_EQ(bench.heard_names(), (std::vector<std::string>{"diagram-preview-request", "diagram-preview-cancel",
                                                           "diagram-preview-request", "diagram-preview-cancel"}));
}

TEST(DiagramPreviewRelay, WithdrawalsAndTimeOuts) {
  {
    SCOPED_TRACE("withdrawn after it was sent");
    RelayBench bench;
    bench.set_script([&](const HeardEvent& event) {
      if (event.name != "diagram-preview-request") return;
      EXPECT_EQ(bench.relays().cancel_diagram_preview({kMainWindow, kCancelArgs}), "null");
    });
    EXPECT_EQ(refusal_of(bench.relays().render_diagram_preview({kMainWindow, kRenderArgs})),
              "Diagram preview was cancelled");
    EXPECT_EQ(bench.answer(&RendererRelays::diagram_preview_response, preview_answer(R"({"Ok":"late"})")), "null");
    EXPECT_EQ(bench.heard_names(), (std::vector<std::string>{"diagram-preview-request", "diagram-preview-cancel",
                                                             "diagram-preview-cancel"}));
  }
  {
    SCOPED_TRACE("withdrawn before the renderer was ready");
    RelayBench bench;
    bench.set_ready(false);
    auto render = std::async(std::launch::async,
                             [&] { return bench.relays().render_diagram_preview({kMainWindow, kRenderArgs}); });
    RelayBench::wait_until([&] { return bench.relays().pending_counts().diagram == 1; });
    EXPECT_EQ(bench.relays().cancel_diagram_preview({kMainWindow, kCancelArgs}), "null");
    EXPECT_EQ(render.get(), R"("")");
    EXPECT_EQ(bench.heard_names(), (std::vector<std::string>{"diagram-preview-cancel", "diagram-preview-cancel"}));
  }
  {
    SCOPED_TRACE("a renderer that never becomes ready");
    RelayBench bench({std::chrono::milliseconds(20), std::chrono::milliseconds(1)});
    bench.set_ready(false);
    EXPECT_EQ(refusal_of(bench.relays().render_diagram_preview({kMainWindow, kRenderArgs})),
              "Diagram preview timed out. Retry the preview.");
    EXPECT_EQ(bench.heard_names(), std::vector<std::string>{"diagram-preview-cancel"});
    EXPECT_EQ(bench.relays().pending_counts(), RendererRelays::PendingCounts{});
  }
  {
    SCOPED_TRACE("a renderer that never answers");
    RelayBench bench({std::chrono::milliseconds(20), std::chrono::milliseconds(1)});
    EXPECT_EQ(refusal_of(bench.relays().render_diagram_preview({kMainWindow, kRenderArgs})),
              "Diagram preview timed out. Retry the preview.");
    EXPECT_EQ(bench.heard_names(), (std::vector<std::string>{"diagram-preview-request", "diagram-preview-cancel"}));
  }
  {
    SCOPED_TRACE("cancel from the renderer window and for unknown ids");
    RelayBench bench;
    EXPECT_EQ(refusal_of(bench.relays().cancel_diagram_preview({kRendererWindow, kCancelArgs})),
              "Wrong preview window");
    EXPECT_EQ(bench.relays().cancel_diagram_preview({kMainWindow, kCancelArgs}), "null");
    bench.set_renderer_registered(false);
    EXPECT_EQ(bench.relays().cancel_diagram_preview({kMainWindow, kCancelArgs}), "null");
    EXPECT_EQ(bench.heard_names(), std::vector<std::string>{"diagram-preview-cancel"});
  }
}

TEST(DiagramPreviewRelay, MalformedAnswersAreArgumentErrors) {
  struct Case {
    const char* name;
    std::string outcome;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"text not a string", R"({"Ok":5})",
       "invalid args `outcome` for command `diagram_preview_response`: invalid type: integer `5`, expected a string "
       "at line 1 column 35"},
      {"bare variant name", R"("Ok")",
       "invalid args `outcome` for command `diagram_preview_response`: invalid type: unit variant, expected newtype "
       "variant at line 1 column 32"},
      {"other member", R"({"Done":"x"})",
       "invalid args `outcome` for command `diagram_preview_response`: unknown variant `Done`, expected `Ok` or `Err` "
       "at line 1 column 36"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayBench bench;
    EXPECT_EQ(refusal_of(bench.answer(&RendererRelays::diagram_preview_response, preview_answer(c.outcome))),
              c.refusal);
  }
}

}  // namespace
}  // namespace quillet::renderer_relay
