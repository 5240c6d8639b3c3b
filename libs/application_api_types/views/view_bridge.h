// What the web front end answers to a view request ("automation-view"): the acknowledgement that carries the
// outcome, and the result union whose variant answers the request's kind (a frozen context capture, a page of
// captured text, the release of a capture, the current context, a page of the visible document, the view's
// snapshot, or the outcome of a view operation).
#pragma once

#include <string>
#include <variant>

#include "application_api_types/app_context/app_context.h"
#include "application_api_types/bridge/outcome.h"
#include "application_api_types/request_context/context_capture.h"
#include "application_api_types/screen/screen_contracts.h"
#include "application_api_types/views/state/view_operation_result.h"
#include "application_api_types/views/state/view_state.h"
#include "application_api_types/views/view_summary.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One mounted view as the front end reports it: label ids of a filters state are the application's own 64-bit
// ids, which publishing turns into portable ids.
struct FrontEndViewSnapshot {
  ViewSummary scope;
  InternalViewState state;
  bool operator==(const FrontEndViewSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const FrontEndViewSnapshot*);

struct ContextCaptureReply {
  FrozenContextCapture capture;
  bool operator==(const ContextCaptureReply&) const = default;
};
const core::json::RecordSpec& describe(const ContextCaptureReply*);

struct ContextCapturePageReply {
  ContextCapturePage page;
  bool operator==(const ContextCapturePageReply&) const = default;
};
const core::json::RecordSpec& describe(const ContextCapturePageReply*);

// Read, then dropped: the back end does not act on it.
struct ContextCaptureReleasedReply {
  bool released = false;
  bool operator==(const ContextCaptureReleasedReply&) const = default;
};
const core::json::RecordSpec& describe(const ContextCaptureReleasedReply*);

struct ContextReply {
  AppContextSnapshot context;
  bool operator==(const ContextReply&) const = default;
};
const core::json::RecordSpec& describe(const ContextReply*);

struct DocumentReply {
  VisibleMarkdownPage document;
  bool operator==(const DocumentReply&) const = default;
};
const core::json::RecordSpec& describe(const DocumentReply*);

struct ViewGetReply {
  FrontEndViewSnapshot view;
  bool operator==(const ViewGetReply&) const = default;
};
const core::json::RecordSpec& describe(const ViewGetReply*);

// Answers "update", "navigate" and "lookup".
struct ViewUpdateReply {
  ViewOperationResult result;
  bool operator==(const ViewUpdateReply&) const = default;
};
const core::json::RecordSpec& describe(const ViewUpdateReply*);

// Tagged by `kind`, given only as a string.
using ViewBridgeResult = std::variant<ContextCaptureReply, ContextCapturePageReply, ContextCaptureReleasedReply,
                                      ContextReply, DocumentReply, ViewGetReply, ViewUpdateReply>;
const core::json::TaggedSpec& describe(const ViewBridgeResult*);

using ViewBridgeOutcome = BridgeOutcome<ViewBridgeResult>;
const core::json::SingleKeySpec& describe(const ViewBridgeOutcome*);

using ViewBridgeAcknowledgement = BridgeAcknowledgement<ViewBridgeResult>;
const core::json::RecordSpec& describe(const ViewBridgeAcknowledgement*);

}  // namespace quillet::application_api_types
