// The back end's half of the renderer window's bridge: the relays through which the main window has the hidden
// renderer window ("automation-renderer") parse Markdown and render diagram previews, and the commands through
// which the renderer window answers export renders, dialect checks and plain-text conversions.
//
// Each relay kind keeps its own table of pending requests keyed by request id; an entry is taken out exactly
// once, by whichever of the answer, the cancel command or the requester's own end comes first, and a late,
// repeated or unknown answer is dropped without a word. Requests go out as events to the web views; answers come
// back as front-end commands.
//
//   auto& relays = renderer_relay::process_renderer_relays();
//   auto answer = relays.render_diagram_preview({.window = caller_label, .arguments = arguments_text});
//
// Callers: every front-end command takes a FrontEndCall. Its `window` is the label of the web view that made the
// call, as the desktop shell records it for the call; it is never read from the arguments, which the page
// controls. The arguments are the call's JSON text, decoded strictly (a repeated member is refused at any depth).
// A command answers with the compact JSON text of its result or with the one error text that refuses the call;
// an argument that does not decode is refused as "invalid args `<key>` for command `<command>`: <reason>" before
// any table is touched.
//
// Threads: every command may be called from any thread. render_diagram_preview and the two requesters block the
// calling thread until their outcome (at most the time limit); start_markdown_parse returns at once and runs the
// request on a thread of its own. No table lock is held while waiting, while an event is emitted or while a
// result is delivered, and never two at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/api_error.h"
#include "core/error.h"
#include "core/thread.h"
#include "renderer_relay/pending.h"
#include "renderer_relay/records.h"

namespace quillet::platform {
class App;
}

namespace quillet::renderer_relay {

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kRendererWindow = "automation-renderer";

// One call of a front-end command.
struct FrontEndCall {
  std::string_view window;     // label of the calling web view, from the shell's own record of the call
  std::string_view arguments;  // the call's JSON arguments
};

// The compact JSON text of a command's result, or the error text that refuses the call.
using CommandAnswer = std::expected<std::string, std::string>;

// The main window's result channel of a Markdown parse: takes one compact JSON message. A failure to deliver is
// ignored by the relay.
using ResultChannel = std::function<core::Result<void>(std::string message)>;

// The time limit of a request, counted from its registration, and the pause between readiness checks.
struct RelayTiming {
  std::chrono::milliseconds limit{30'000};
  std::chrono::milliseconds readiness_poll{25};
};

// How the relays reach the renderer window.
struct RendererPort {
  // The application whose window "automation-renderer" is open; null when no application handle is registered
  // for the renderer or the window does not exist.
  std::function<std::shared_ptr<platform::App>()> renderer_app;
  // Whether the renderer page is ready to take requests.
  std::function<bool()> is_ready;
  // The wall clock, for the "expiresAt" of requests.
  std::function<std::chrono::system_clock::time_point()> wall_clock;
};

// The process's renderer: the handle and readiness flag of the renderer bridge (automation_ipc) and the shell's
// window lookup.
RendererPort process_renderer_port();

// True only when the readiness flag is set, an application handle is registered for the renderer and its
// window "automation-renderer" exists. Never fails; the flag's lock and the handle's lock are never held together.
bool is_document_renderer_ready();

// "expiresAt" of a request registered at `now`: milliseconds since the Unix epoch plus the 30-second limit; a
// clock before the epoch counts as 0.
std::uint64_t expires_at_millis(std::chrono::system_clock::time_point now);

// The renderer page's side of the events: called, after the event went out to the web views, with every event the
// relays send to the renderer (requests and cancels). A listener may answer at once through the answer commands.
using RendererListener = std::function<void(std::string_view name, std::string_view payload)>;

// The unavailability of the renderer for dialect checks, plain text and export renders: CAPABILITY_UNAVAILABLE,
// retryable, "Installed document renderer is unavailable or did not respond".
core::ApiError renderer_unavailable_error();

// The relay tables and commands. One per process (process_renderer_relays); tests build their own with a fake
// port and short limits.
class RendererRelays {
 public:
  explicit RendererRelays(RendererPort port, RelayTiming timing = {});
  // Ends every pending Markdown request (its requester gets "Document loading was superseded") and waits for the
  // request threads.
  ~RendererRelays();
  RendererRelays(const RendererRelays&) = delete;
  RendererRelays& operator=(const RendererRelays&) = delete;

  // Replaces the listener (none: events reach only the web views).
  void set_listener(RendererListener listener);

  // Sends `name` with `payload` (one JSON text, sent as it is) to the web views of `app`, then to the listener.
  // For requesters of other modules whose events the renderer page answers.
  core::Result<void> emit_to_renderer(platform::App& app, std::string_view name, std::string_view payload);

  // --- Markdown parsing ---

  // Arguments requestId (a UUID in any standard text form) and markdown. Registers the request, starts its request
  // thread and answers null; the outcome reaches `on_result` later as one message {"Ok": nodeJson text} or
  // {"Err": text}. Refusals: "Wrong parser client window", "Invalid parser request", "Document parser is
  // unavailable", "Duplicate parser request".
  CommandAnswer start_markdown_parse(FrontEndCall call, ResultChannel on_result);
  // Arguments requestId and outcome ({"Ok": Parsed} or {"Err": text}). Refusal: "Wrong parser renderer window".
  CommandAnswer markdown_parse_response(FrontEndCall call);
  // Argument requestId. Refusal: "Wrong parser client window".
  CommandAnswer cancel_markdown_parse(FrontEndCall call);

  // --- Diagram previews ---

  // Arguments requestId, kind ("mermaid" or "excalidraw"), source and dark. Waits for the outcome and answers the
  // rendered text as a JSON string, or its failure as the error. Refusals and failures: "Wrong preview window",
  // "Document renderer is unavailable", "Duplicate preview request", "Could not request diagram preview",
  // "Diagram preview was cancelled", "Diagram preview timed out. Retry the preview.", the renderer's own text.
  CommandAnswer render_diagram_preview(FrontEndCall call);
  // Arguments requestId and outcome ({"Ok": text} or {"Err": text}). Refusal: "Wrong renderer window".
  CommandAnswer diagram_preview_response(FrontEndCall call);
  // Argument requestId. Refusal: "Wrong preview window".
  CommandAnswer cancel_diagram_preview(FrontEndCall call);

  // --- Renderer answers ---

  // Arguments requestId and outcome ({"Ok": ExportRenderResult} or {"Err": ApiError}). Refusal: "Wrong renderer
  // window".
  CommandAnswer automation_export_response(FrontEndCall call);
  // Arguments requestId and outcome ({"Ok": DialectReport} or {"Err": ApiError}). Refusal: "Wrong renderer window".
  CommandAnswer automation_renderer_response(FrontEndCall call);
  // Arguments requestId and outcome ({"Ok": text} or {"Err": ApiError}). Refusal: "Wrong renderer window".
  CommandAnswer automation_plain_text_response(FrontEndCall call);

  // --- Requesters ---

  // Registers an export render under `request_id` and gives the mailbox its answer arrives in; null when the id is
  // pending already. The requester withdraws its entry (withdraw_export_render) when it stops waiting.
  std::unique_ptr<Mailbox<ExportRenderOutcome>> register_export_render(std::string request_id);
  void withdraw_export_render(std::string_view request_id);

  // Asks the renderer for the dialect report of `candidate` (replacing `before`) or for the plain text of
  // `markdown`: waits for readiness, sends the request event and waits for the answer, all within the time limit.
  // Any failure to get an answer is renderer_unavailable_error(); an "Err" answer is returned unchanged.
  std::expected<application_api_types::DialectReport, core::ApiError> request_dialect_check(std::string before,
                                                                                            std::string candidate);
  std::expected<std::string, core::ApiError> request_plain_text(std::string markdown);

  // The number of requests pending in each table (for tests and diagnostics).
  struct PendingCounts {
    std::size_t markdown = 0, diagram = 0, exports = 0, dialect = 0, plain_text = 0;
    bool operator==(const PendingCounts&) const = default;
  };
  PendingCounts pending_counts() const;

  // Waits until every Markdown request thread has ended.
  void wait_for_markdown_tasks();

 private:
  struct PendingParse {
    std::optional<std::string> source_digest;
    ResultChannel on_result;
    Mailbox<std::monostate>::Sender completion;
  };

  struct MarkdownTask {
    std::shared_ptr<platform::App> renderer;
    std::string request_id;
    std::string markdown;
    std::uint64_t expires_at = 0;
    std::unique_ptr<Mailbox<std::monostate>> completion;
    SteadyClock::time_point deadline;
  };

  void run_markdown_parse_request(MarkdownTask task);
  void finish_pending_parse(std::string_view request_id, std::string_view message);
  void emit_ignoring_failure(platform::App& app, std::string_view name, std::string_view payload);
  void emit_cancel_if_renderer(std::string_view name, std::string_view request_id);
  core::Result<void> spawn_markdown_task(MarkdownTask task);
  void reap_markdown_tasks();

  // Checks readiness every poll interval until the renderer is ready (true), `deadline` passes or `pause` (which
  // waits at most until the time it is given) reports that the request is over (false).
  bool wait_for_readiness(SteadyClock::time_point deadline,
                          const std::function<bool(SteadyClock::time_point wake)>& pause);

  template <class Outcome, class Request>
  std::expected<Outcome, core::ApiError> request_renderer(PendingRequestTable<typename Mailbox<Outcome>::Sender>& table,
                                                          std::string_view event, Request request);

  const RendererPort port_;
  const RelayTiming timing_;

  mutable std::mutex listener_mutex_;
  RendererListener listener_;

  PendingRequestTable<PendingParse> markdown_;
  PendingRequestTable<Mailbox<TextOutcome>::Sender> diagrams_;
  PendingRequestTable<Mailbox<ExportRenderOutcome>::Sender> exports_;
  PendingRequestTable<Mailbox<DialectOutcome>::Sender> dialect_;
  PendingRequestTable<Mailbox<PlainTextOutcome>::Sender> plain_text_;

  std::mutex tasks_mutex_;
  std::condition_variable tasks_changed_;
  std::uint64_t next_task_ = 0;
  std::map<std::uint64_t, core::NamedThread> tasks_;
  std::vector<std::uint64_t> finished_tasks_;
  std::size_t running_tasks_ = 0;
};

// The relays of the process, over process_renderer_port(), made on first use and kept for the process's life.
RendererRelays& process_renderer_relays();

}  // namespace quillet::renderer_relay
