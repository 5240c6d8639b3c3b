#include "renderer_relay/relays.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "automation_ipc/renderer_bridge.h"
#include "core/json/codec_io.h"
#include "core/uuid.h"
#include "platform/shell.h"
#include "renderer_relay/call_args.h"

namespace quillet::renderer_relay {

namespace json = core::json;

namespace {

constexpr std::string_view kWrongRendererWindow = "Wrong renderer window";
constexpr std::string_view kNullAnswer = "null";

std::shared_ptr<platform::App> open_renderer_app() {
  std::shared_ptr<platform::App> app = automation_ipc::renderer_bridge_handle();
  if (!app || !app->get_window(kRendererWindow)) return nullptr;
  return app;
}

// Decodes an answer, checks that it comes from the renderer window, takes its entry out of `table` and hands the
// outcome over; an answer whose request is no longer pending is dropped.
template <class Args, class Table>
CommandAnswer deliver_renderer_answer(const FrontEndCall& call, std::string_view command, Table& table) {
  auto args = decode_call_arguments<Args>(call.arguments, command);
  if (!args) return std::unexpected(std::move(args).error());
  if (call.window != kRendererWindow) return std::unexpected(std::string(kWrongRendererWindow));
  if (auto sender = table.take(args->request_id)) sender->send(std::move(args->outcome));
  return std::string(kNullAnswer);
}

}  // namespace

RendererPort process_renderer_port() {
  return RendererPort{
      .renderer_app = open_renderer_app,
      .is_ready = is_document_renderer_ready,
      .wall_clock = [] { return std::chrono::system_clock::now(); },
  };
}

bool is_document_renderer_ready() {
  if (!automation_ipc::renderer_ready()) return false;
  return open_renderer_app() != nullptr;
}

std::uint64_t expires_at_millis(std::chrono::system_clock::time_point now) {
  const auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::uint64_t millis = since_epoch > 0 ? static_cast<std::uint64_t>(since_epoch) : 0;
  return millis + 30'000;
}

core::ApiError renderer_unavailable_error() {
  return core::ApiError::make(core::ErrorCode::CapabilityUnavailable,
                              "Installed document renderer is unavailable or did not respond", true);
}

RendererRelays::RendererRelays(RendererPort port, RelayTiming timing) : port_(std::move(port)), timing_(timing) {}

RendererRelays::~RendererRelays() {
  for (auto& [id, entry] : markdown_.take_all()) {
    if (entry.on_result) (void)entry.on_result(json::to_text(TextOutcome{FailureText{"Document loading was superseded"}}));
  }
  wait_for_markdown_tasks();
  reap_markdown_tasks();
}

void RendererRelays::set_listener(RendererListener listener) {
  std::lock_guard guard(listener_mutex_);
  listener_ = std::move(listener);
}

core::Result<void> RendererRelays::emit_to_renderer(platform::App& app, std::string_view name,
                                                    std::string_view payload) {
  QUILLET_TRY(app.emit(name, payload));
  RendererListener listener;
  {
    std::lock_guard guard(listener_mutex_);
    listener = listener_;
  }
  if (listener) listener(name, payload);
  return {};
}

void RendererRelays::emit_ignoring_failure(platform::App& app, std::string_view name, std::string_view payload) {
  (void)emit_to_renderer(app, name, payload);
}

void RendererRelays::emit_cancel_if_renderer(std::string_view name, std::string_view request_id) {
  if (auto renderer = port_.renderer_app()) emit_ignoring_failure(*renderer, name, json::to_text(std::string(request_id)));
}

bool RendererRelays::wait_for_readiness(SteadyClock::time_point deadline,
                                        const std::function<bool(SteadyClock::time_point wake)>& pause) {
  for (;;) {
    if (port_.is_ready()) return true;
    const auto now = SteadyClock::now();
    if (now >= deadline) return false;
    if (pause(std::min(deadline, now + timing_.readiness_poll))) return false;
  }
}

RendererRelays::PendingCounts RendererRelays::pending_counts() const {
  return PendingCounts{markdown_.size(), diagrams_.size(), exports_.size(), dialect_.size(), plain_text_.size()};
}

// --- Renderer answers ---

CommandAnswer RendererRelays::automation_export_response(FrontEndCall call) {
  return deliver_renderer_answer<ExportAnswerArgs>(call, "automation_export_response", exports_);
}

CommandAnswer RendererRelays::automation_renderer_response(FrontEndCall call) {
  return deliver_renderer_answer<DialectAnswerArgs>(call, "automation_renderer_response", dialect_);
}

CommandAnswer RendererRelays::automation_plain_text_response(FrontEndCall call) {
  return deliver_renderer_answer<PlainTextAnswerArgs>(call, "automation_plain_text_response", plain_text_);
}

// --- Requesters ---

std::unique_ptr<Mailbox<ExportRenderOutcome>> RendererRelays::register_export_render(std::string request_id) {
  auto mailbox = std::make_unique<Mailbox<ExportRenderOutcome>>();
  if (!exports_.insert(std::move(request_id), mailbox->sender())) return nullptr;
  return mailbox;
}

void RendererRelays::withdraw_export_render(std::string_view request_id) { (void)exports_.take(request_id); }

template <class Outcome, class Request>
std::expected<Outcome, core::ApiError> RendererRelays::request_renderer(
    PendingRequestTable<typename Mailbox<Outcome>::Sender>& table, std::string_view event, Request request) {
  const auto deadline = SteadyClock::now() + timing_.limit;
  // A requester's wait ends only with its time.
  const auto sleep = [](SteadyClock::time_point wake) {
    std::this_thread::sleep_until(wake);
    return false;
  };
  if (!wait_for_readiness(deadline, sleep)) return std::unexpected(renderer_unavailable_error());
  auto renderer = port_.renderer_app();
  auto id = core::Uuid::new_v4();
  if (!renderer || !id) return std::unexpected(renderer_unavailable_error());
  request.request_id = id->to_string();
  request.expires_at = expires_at_millis(port_.wall_clock());

  Mailbox<Outcome> mailbox;
  if (!table.insert(request.request_id, mailbox.sender())) return std::unexpected(renderer_unavailable_error());
  struct Withdraw {
    PendingRequestTable<typename Mailbox<Outcome>::Sender>& table;
    const std::string& id;
    ~Withdraw() { (void)table.take(id); }
  } withdraw{table, request.request_id};

  if (!emit_to_renderer(*renderer, event, json::to_text(request))) return std::unexpected(renderer_unavailable_error());
  auto received = mailbox.receive_until(deadline);
  if (!received.message) return std::unexpected(renderer_unavailable_error());
  return std::move(*received.message);
}

std::expected<application_api_types::DialectReport, core::ApiError> RendererRelays::request_dialect_check(
    std::string before, std::string candidate) {
  auto outcome = request_renderer<DialectOutcome>(
      dialect_, "automation-dialect-request",
      DialectCheckRequest{.request_id = {}, .before = std::move(before), .candidate = std::move(candidate), .expires_at = 0});
  if (!outcome) return std::unexpected(std::move(outcome).error());
  if (auto* error = std::get_if<core::ApiError>(&*outcome)) return std::unexpected(std::move(*error));
  return std::get<application_api_types::DialectReport>(std::move(*outcome));
}

std::expected<std::string, core::ApiError> RendererRelays::request_plain_text(std::string markdown) {
  auto outcome = request_renderer<PlainTextOutcome>(plain_text_, "automation-plain-text-request",
                                                    PlainTextRequest{.request_id = {}, .text = std::move(markdown), .expires_at = 0});
  if (!outcome) return std::unexpected(std::move(outcome).error());
  if (auto* error = std::get_if<core::ApiError>(&*outcome)) return std::unexpected(std::move(*error));
  return std::get<PlainText>(std::move(*outcome)).text;
}

RendererRelays& process_renderer_relays() {
  // Kept for the process's life: request threads may still run while the process ends.
  static RendererRelays* relays = new RendererRelays(process_renderer_port());
  return *relays;
}

}  // namespace quillet::renderer_relay
