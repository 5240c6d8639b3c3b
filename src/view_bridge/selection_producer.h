// The selection-producer round trip: one event "automation-selection-producer" to every web view, asking the
// editor that holds a selection to capture it (begin), stage its replacement (prepare), learn how the save
// ended (finish) or let it go (release). The editor that holds the selection answers with a result, every
// other view with "not mine" (automation_selection_producer_response).
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/editor/editor_target.h"
#include "core/error.h"
#include "view_bridge/selection_records.h"
#include "view_bridge/view_registry.h"

namespace quillet::view_bridge {

// One round trip. The capture of the one view that holds the selection, or none when every view answered that
// it does not. Failures are ApiErrors: DRAFT_CAPABILITY_UNAVAILABLE (retryable) for no handle ("The editor
// runtime is unavailable"), views not connected in time, the event not delivered ("The editor could not
// receive the selection request"), an answer missing at the deadline ("Selection editor response is unknown;
// recover the original request") and two captures ("Selection editor identity is ambiguous"); an error a view
// answered with, unchanged; a view detached during the wait (DRAFT_SESSION_EXPIRED). Each of the two waits
// (views connecting, then answers) lasts at most `timeout`.
core::Result<std::optional<SelectionProducerCapture>> request_selection_producer(
    std::string_view selection_id, const application_api_types::EditorMutationTarget& target,
    SelectionProducerAction action, Clock::duration timeout = kFrontEndDeadline);

// The answer of the window `calling_label` (argument `ack`, a SelectionProducerAcknowledgement). Fails,
// delivering nothing, when `ack` does not decode or the window's current view is not `viewId` ("Editor view
// expired"). A capture that does not fit the request is delivered as REVISION_CONFLICT "Selection capture does
// not match its originating editor". Answers to no pending request, or from a window that no longer owes one,
// are dropped.
core::Result<void> automation_selection_producer_response(std::string_view calling_label, const nlohmann::json& ack);

// Fails every pending round trip that expects the view `view_id` ("Selection editor detached during capture").
void fail_selection_producers_of_view(std::string_view view_id);
bool selection_producer_pending(std::string_view request_id);

}  // namespace quillet::view_bridge
