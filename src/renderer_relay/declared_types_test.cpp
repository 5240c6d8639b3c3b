// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/test_support/codec_check.h"
#include "renderer_relay/call_args.h"
#include "renderer_relay/records.h"

namespace quillet::renderer_relay {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  using quillet::test_support::expect_round_trip;
  const core::ApiError error = core::ApiError::make(core::ErrorCode::CapabilityUnavailable, "gone", true);
  expect_round_trip(MarkdownParseRequest{"r", "# m", 30'001});
  expect_round_trip(Parsed{"d", "{}"});
  expect_round_trip(ParseOutcome(Parsed{"d", "[]"}));
  expect_round_trip(ParseOutcome(FailureText{"failed"}));
  expect_round_trip(DiagramPreviewRequest{"r", DiagramKind::Excalidraw, "{}", true});
  expect_round_trip(TextOutcome(RenderedText{"<svg/>"}));
  expect_round_trip(TextOutcome(FailureText{"failed"}));
  expect_round_trip(ExportRenderResult{"d", "# out"});
  expect_round_trip(ExportRenderOutcome(ExportRenderResult{"d", "# out"}));
  expect_round_trip(ExportRenderOutcome(error));
  expect_round_trip(DialectCheckRequest{"r", "a", "b", 30'002});
  expect_round_trip(PlainTextRequest{"r", "t", 30'003});
  expect_round_trip(PlainTextOutcome(PlainText{"text"}));
  expect_round_trip(DialectOutcome(error));
  expect_round_trip(RequestIdArgs{"r"});
  expect_round_trip(StartMarkdownParseArgs{"r", "m"});
  expect_round_trip(RenderDiagramPreviewArgs{"r", DiagramKind::Excalidraw, "s", true});
  expect_round_trip(PreviewAnswerArgs{"r", RenderedText{"x"}});
  quillet::test_support::expect_names_round_trip<DiagramKind>();
}

}  // namespace
}  // namespace quillet::renderer_relay
