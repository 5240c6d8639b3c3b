// The diagram preview relay: the main window's preview command waits itself for the renderer window's rendered
// text, with the one-shot answer slot in the table as the only link between the answer and the waiting command.
#include <utility>

#include "core/json/codec_io.h"
#include "platform/shell.h"
#include "renderer_relay/call_args.h"
#include "renderer_relay/relays.h"

namespace quillet::renderer_relay {

namespace json = core::json;

namespace {

constexpr std::string_view kPreviewCancelEvent = "diagram-preview-cancel";
constexpr std::string_view kWrongPreviewWindow = "Wrong preview window";

}  // namespace

CommandAnswer RendererRelays::render_diagram_preview(FrontEndCall call) {
  auto args = decode_call_arguments<RenderDiagramPreviewArgs>(call.arguments, "render_diagram_preview");
  if (!args) return std::unexpected(std::move(args).error());
  if (call.window != kMainWindow) return std::unexpected(std::string(kWrongPreviewWindow));
  auto renderer = port_.renderer_app();
  if (!renderer) return std::unexpected(std::string("Document renderer is unavailable"));

  Mailbox<TextOutcome> slot;
  if (!diagrams_.insert(args->request_id, slot.sender()))
    return std::unexpected(std::string("Duplicate preview request"));
  const auto deadline = SteadyClock::now() + timing_.limit;
  const std::string& id = args->request_id;

  TextOutcome outcome = [&]() -> TextOutcome {
    const FailureText timed_out{"Diagram preview timed out. Retry the preview."};
    // A cancel takes the entry out, which closes the slot and ends the pause at once.
    const auto pause = [&](SteadyClock::time_point wake) {
      slot.wait_ready_until(wake);
      return !diagrams_.contains(id);
    };
    if (!wait_for_readiness(deadline, pause)) {
      if (!diagrams_.contains(id)) return RenderedText{};  // withdrawn before it was sent
      return timed_out;
    }
    if (!diagrams_.contains(id)) return RenderedText{};

    const DiagramPreviewRequest request{id, args->kind, std::move(args->source), args->dark};
    if (!emit_to_renderer(*renderer, "diagram-preview-request", json::to_text(request)))
      return FailureText{"Could not request diagram preview"};
    auto received = slot.receive_until(deadline);
    if (received.message) return std::move(*received.message);
    if (received.status == Mailbox<TextOutcome>::Status::Closed) return FailureText{"Diagram preview was cancelled"};
    return timed_out;
  }();

  (void)diagrams_.take(id);
  emit_ignoring_failure(*renderer, kPreviewCancelEvent, json::to_text(id));
  if (auto* failure = std::get_if<FailureText>(&outcome)) return std::unexpected(std::move(failure->text));
  return json::to_text(std::get<RenderedText>(outcome).text);
}

CommandAnswer RendererRelays::diagram_preview_response(FrontEndCall call) {
  auto args = decode_call_arguments<PreviewAnswerArgs>(call.arguments, "diagram_preview_response");
  if (!args) return std::unexpected(std::move(args).error());
  if (call.window != kRendererWindow) return std::unexpected(std::string("Wrong renderer window"));
  if (auto sender = diagrams_.take(args->request_id)) sender->send(std::move(args->outcome));
  return std::string("null");
}

CommandAnswer RendererRelays::cancel_diagram_preview(FrontEndCall call) {
  auto args = decode_call_arguments<RequestIdArgs>(call.arguments, "cancel_diagram_preview");
  if (!args) return std::unexpected(std::move(args).error());
  if (call.window != kMainWindow) return std::unexpected(std::string(kWrongPreviewWindow));
  (void)diagrams_.take(args->request_id);
  emit_cancel_if_renderer(kPreviewCancelEvent, args->request_id);
  return std::string("null");
}

}  // namespace quillet::renderer_relay
