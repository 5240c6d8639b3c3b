#include "view_bridge/selection_producer.h"

#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "view_bridge/app_handle.h"
#include "view_bridge/front_end.h"
#include "view_bridge/pending_table.h"

namespace quillet::view_bridge {

namespace types = application_api_types;
using core::ErrorCode;

namespace {

struct SelectionRequestFacts {
  types::EditorMutationTarget target;
  bool begin = false;
};

using SelectionProducerTable = PendingTable<SelectionProducerOutcome, SelectionRequestFacts>;

SelectionProducerTable& pending_selection_producers() {
  static SelectionProducerTable table;
  return table;
}

std::unexpected<core::Error> selection_unavailable(std::string message) {
  return core::api_failure(ErrorCode::DraftCapabilityUnavailable, std::move(message), true);
}

std::string selection_payload(const std::string& request_id, std::string_view selection_id,
                              const types::EditorMutationTarget& target, const SelectionProducerAction& action) {
  core::json::TextWriter w;
  w.begin_object();
  w.key("requestId");
  w.string(request_id);
  w.key("selectionId");
  w.string(selection_id);
  w.key("target");
  w.raw(core::json::to_text(target));
  w.key("action");
  w.raw(core::json::to_text(action));
  w.key("expiresAt");
  w.number(expires_at_millis(Clock::now() + kFrontEndDeadline));
  w.end_object();
  return w.take();
}

// Whether a capture comes from the editor the request addressed.
bool capture_fits(const SelectionProducerCapture& capture, std::string_view view_id,
                  const SelectionRequestFacts& facts) {
  const NativeMemoSaveOrigin& origin = capture.origin;
  if (origin.view_id != view_id || origin.editor_session_id != facts.target.editor_session_id) return false;
  if (!origin.expected_draft_revision.starts_with("draft:") || !capture.base_revision.starts_with("doc:")) {
    return false;
  }
  if (facts.begin) {
    return origin.expected_draft_revision == facts.target.expected_draft_revision &&
           capture.base_revision == facts.target.expected_revision;
  }
  return true;
}

}  // namespace

core::Result<std::optional<SelectionProducerCapture>> request_selection_producer(
    std::string_view selection_id, const types::EditorMutationTarget& target, SelectionProducerAction action,
    Clock::duration timeout) {
  auto app = global_app_handle();
  if (!app) return selection_unavailable("The editor runtime is unavailable");
  ConnectedWindows windows =
      QUILLET_TRY(wait_for_connected_windows(ErrorCode::DraftCapabilityUnavailable, Clock::now() + timeout));

  auto request_id = new_request_id();
  if (!request_id) return selection_unavailable("The editor could not receive the selection request");
  const std::size_t expected = windows.size();
  const bool begin = std::holds_alternative<SelectionBegin>(action);
  auto registration =
      pending_selection_producers().insert(*request_id, std::move(windows), SelectionRequestFacts{target, begin});

  std::string payload = selection_payload(*request_id, selection_id, target, action);
  if (!emit_request_event(*app, "automation-selection-producer", payload)) {
    return selection_unavailable("The editor could not receive the selection request");
  }

  const Clock::time_point answer_deadline = Clock::now() + timeout;
  std::optional<SelectionProducerCapture> held;
  for (std::size_t answered = 0; answered < expected; ++answered) {
    auto outcome = registration.receive_until(answer_deadline);
    if (!outcome) return selection_unavailable("Selection editor response is unknown; recover the original request");
    if (auto* error = std::get_if<core::ApiError>(&*outcome)) return std::unexpected(core::into_error(*error));
    auto& capture = std::get<std::optional<SelectionProducerCapture>>(*outcome);
    if (!capture) continue;
    if (held) return selection_unavailable("Selection editor identity is ambiguous");
    held = std::move(capture);
  }
  return held;
}

core::Result<void> automation_selection_producer_response(std::string_view calling_label, const nlohmann::json& ack) {
  auto decoded = core::json::decode_value<SelectionProducerAcknowledgement>(ack);
  if (!decoded) return core::fail(decoded.error().message);
  if (attached_view_id(calling_label) != decoded->view_id) return core::fail("Editor view expired");
  auto delivered = pending_selection_producers().deliver(
      decoded->request_id, calling_label, decoded->view_id,
      [&](const SelectionProducerTable::Entry& entry) -> core::Result<SelectionProducerOutcome> {
        auto* capture = std::get_if<std::optional<SelectionProducerCapture>>(&decoded->outcome);
        if (capture != nullptr && *capture && !capture_fits(**capture, decoded->view_id, entry.extra)) {
          return core::ApiError::make(ErrorCode::RevisionConflict,
                                      "Selection capture does not match its originating editor", false);
        }
        return decoded->outcome;
      });
  if (!delivered) return std::unexpected(std::move(delivered).error());
  return {};
}

void fail_selection_producers_of_view(std::string_view view_id) {
  pending_selection_producers().fail_view(
      view_id, core::ApiError::make(ErrorCode::DraftSessionExpired, "Selection editor detached during capture", false),
      /*remove_entry=*/false);
}

bool selection_producer_pending(std::string_view request_id) {
  return pending_selection_producers().contains(request_id);
}

}  // namespace quillet::view_bridge
