// The Markdown parse relay: the main window hands a Markdown text to the back end, the renderer page parses it
// and the node tree comes back to the main window on its result channel, checked against the digest of the text
// that was sent.
#include <utility>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/uuid.h"
#include "platform/shell.h"
#include "renderer_relay/call_args.h"
#include "renderer_relay/relays.h"

namespace quillet::renderer_relay {

namespace json = core::json;

namespace {

constexpr std::string_view kParseRequestEvent = "markdown-parse-request";
constexpr std::string_view kParseCancelEvent = "markdown-parse-cancel";
constexpr std::string_view kWrongParserClientWindow = "Wrong parser client window";

std::string parse_result_message(TextOutcome outcome) { return json::to_text(outcome); }

}  // namespace

CommandAnswer RendererRelays::start_markdown_parse(FrontEndCall call, ResultChannel on_result) {
  auto args = decode_call_arguments<StartMarkdownParseArgs>(call.arguments, "start_markdown_parse");
  if (!args) return std::unexpected(std::move(args).error());
  if (call.window != kMainWindow) return std::unexpected(std::string(kWrongParserClientWindow));
  if (!core::Uuid::parse_lenient(args->request_id)) return std::unexpected(std::string("Invalid parser request"));
  auto renderer = port_.renderer_app();
  if (!renderer) return std::unexpected(std::string("Document parser is unavailable"));
  const std::uint64_t expires_at = expires_at_millis(port_.wall_clock());
  const auto deadline = SteadyClock::now() + timing_.limit;

  auto completion = std::make_unique<Mailbox<std::monostate>>();
  if (!markdown_.insert(args->request_id, PendingParse{std::nullopt, std::move(on_result), completion->sender()}))
    return std::unexpected(std::string("Duplicate parser request"));

  MarkdownTask task{renderer, args->request_id, std::move(args->markdown), expires_at, std::move(completion),
                    deadline};
  if (auto spawned = spawn_markdown_task(std::move(task)); !spawned) {
    finish_pending_parse(args->request_id, "Document parser stopped");
    emit_ignoring_failure(*renderer, kParseCancelEvent, json::to_text(args->request_id));
  }
  return std::string("null");
}

void RendererRelays::run_markdown_parse_request(MarkdownTask task) {
  Mailbox<std::monostate>& completion = *task.completion;
  bool timed_out = false;
  [&] {
    // The digest of the text, recorded before the request goes out.
    std::string digest = core::sha256_hex(task.markdown);
    if (!markdown_.update(task.request_id, [&](PendingParse& entry) { entry.source_digest = std::move(digest); }))
      return;

    const auto pause = [&](SteadyClock::time_point wake) { return completion.wait_ready_until(wake); };
    if (!wait_for_readiness(task.deadline, pause)) {
      timed_out = !completion.ready();
      return;
    }
    if (!markdown_.contains(task.request_id)) return;

    const MarkdownParseRequest request{task.request_id, task.markdown, task.expires_at};
    if (!emit_to_renderer(*task.renderer, kParseRequestEvent, json::to_text(request))) {
      finish_pending_parse(task.request_id, "Could not request document parsing");
      return;
    }
    timed_out = !completion.wait_ready_until(task.deadline);
  }();
  if (timed_out) finish_pending_parse(task.request_id, "Document parsing timed out. Retry loading the memo.");
  emit_ignoring_failure(*task.renderer, kParseCancelEvent, json::to_text(task.request_id));
}

CommandAnswer RendererRelays::markdown_parse_response(FrontEndCall call) {
  auto args = decode_call_arguments<ParseAnswerArgs>(call.arguments, "markdown_parse_response");
  if (!args) return std::unexpected(std::move(args).error());
  if (call.window != kRendererWindow) return std::unexpected(std::string("Wrong parser renderer window"));

  std::optional<PendingParse> entry = markdown_.take(args->request_id);
  if (!entry) return std::string("null");
  TextOutcome message = FailureText{"Document parser returned a different source"};
  if (auto* parsed = std::get_if<Parsed>(&args->outcome)) {
    if (entry->source_digest && *entry->source_digest == parsed->source_digest)
      message = RenderedText{std::move(parsed->node_json)};
  } else {
    message = std::get<FailureText>(std::move(args->outcome));
  }
  if (entry->on_result) (void)entry->on_result(parse_result_message(std::move(message)));
  // Dropping the entry closes its completion signal, which ends the request thread's wait.
  entry.reset();
  return std::string("null");
}

CommandAnswer RendererRelays::cancel_markdown_parse(FrontEndCall call) {
  auto args = decode_call_arguments<RequestIdArgs>(call.arguments, "cancel_markdown_parse");
  if (!args) return std::unexpected(std::move(args).error());
  if (call.window != kMainWindow) return std::unexpected(std::string(kWrongParserClientWindow));
  finish_pending_parse(args->request_id, "Document loading was superseded");
  emit_cancel_if_renderer(kParseCancelEvent, args->request_id);
  return std::string("null");
}

void RendererRelays::finish_pending_parse(std::string_view request_id, std::string_view message) {
  std::optional<PendingParse> entry = markdown_.take(request_id);
  if (!entry) return;
  if (entry->on_result) (void)entry->on_result(parse_result_message(FailureText{std::string(message)}));
}

core::Result<void> RendererRelays::spawn_markdown_task(MarkdownTask task) {
  reap_markdown_tasks();
  std::lock_guard guard(tasks_mutex_);
  const std::uint64_t serial = next_task_++;
  auto thread = core::spawn_named_thread("markdown-parse", [this, serial, task = std::move(task)]() mutable {
    run_markdown_parse_request(std::move(task));
    std::lock_guard done(tasks_mutex_);
    finished_tasks_.push_back(serial);
    --running_tasks_;
    tasks_changed_.notify_all();
  });
  if (!thread) return core::fail(std::move(thread).error());
  ++running_tasks_;
  tasks_.emplace(serial, std::move(*thread));
  return {};
}

void RendererRelays::reap_markdown_tasks() {
  std::vector<core::NamedThread> ended;
  {
    std::lock_guard guard(tasks_mutex_);
    for (std::uint64_t serial : std::exchange(finished_tasks_, {})) {
      if (auto found = tasks_.find(serial); found != tasks_.end()) {
        ended.push_back(std::move(found->second));
        tasks_.erase(found);
      }
    }
  }
  for (auto& thread : ended) thread.join();
}

void RendererRelays::wait_for_markdown_tasks() {
  std::unique_lock lock(tasks_mutex_);
  tasks_changed_.wait(lock, [&] { return running_tasks_ == 0; });
}

}  // namespace quillet::renderer_relay
