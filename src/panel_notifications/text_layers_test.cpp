#include "panel_notifications/text_layers.h"

#include <string>

#include <gtest/gtest.h>

namespace quillet::panel_notifications {
namespace {

struct LayerCase {
  const char* name;
  bool agent;
  std::string content, source, processed, layer;
  std::string expected;
};

TEST(ContentForTextLayer, PicksTheShownLayer) {
  const LayerCase cases[] = {
      {"agent memo shows its trimmed content", true, "  body \n", "src", "proc", "processed", "body"},
      {"distinct processed layer shown when chosen", false, "c", "src", "  proc  ", "processed", "proc"},
      {"distinct processed layer, source chosen", false, "c", " src ", "proc", "source", "src"},
      {"processed equal to source is not a layer of its own", false, "c", "same", "same", "processed", "same"},
      {"blank processed text is no layer", false, "c", "src", " \t ", "processed", "src"},
      {"no source: processed equal to content apart from blanks", false, "  P  ", "", "P", "source", "P"},
      {"no source: processed differs from content", false, "content", "", "proc", "processed", "proc"},
      {"no source: processed differs, source chosen, content is the source", false, "content", "", "proc",
       "source", "content"},
      {"no layers at all: trimmed content", false, "\u3000text\u3000", "", "", "source", "text"},
      {"blank but non-empty source still differs from processed", false, "c", "  ", "proc", "processed", "proc"},
      {"layer name compares exactly", false, "c", "src", "proc", "Processed", "src"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(content_for_text_layer(c.agent, c.content, c.source, c.processed, c.layer), c.expected);
  }
}

TEST(SourceLayerText, EmptyWhenTheMemoShowsOnlyItsProcessedText) {
  EXPECT_EQ(source_layer_text("  P  ", "", "P"), "");
  EXPECT_EQ(source_layer_text("content", " src ", "P"), "src");
  EXPECT_EQ(source_layer_text(" content ", "", "other"), "content");
  EXPECT_EQ(source_layer_text(" content ", "", ""), "content");
}

}  // namespace
}  // namespace quillet::panel_notifications
