// The application view that a screen or context operation targets: chosen among the registered view scopes of
// the application screen (the window with the keyboard focus first), and confirmed with a fresh get before and
// after the operation's own request to it.
//
// Thread use: any thread; the registry locks are taken and released inside each call, and no lock is held while
// a request waits for its answer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "application_api_types/views/view_summary.h"
#include "core/api_error.h"
#include "core/error.h"
#include "view_bridge/view_registry.h"

namespace quillet::platform {
class Window;
}

namespace quillet::view_bridge {

// The text of both refusals of the view choice.
inline constexpr std::string_view kChooseApplicationViewMessage =
    "Choose a live eligible application view with views.list; Settings and Trash are excluded";

// NOT_FOUND "The eligible application context closed or changed", not retryable.
core::ApiError application_context_changed();

// The window that shows the scope `scope_id`: the first open window, by label, bound to the scope's view. Fails
// with CAPABILITY_UNAVAILABLE (retryable) "The view is unavailable; reopen or wait for the application view"
// when the scope, a window of its view or the application handle is missing.
core::Result<std::shared_ptr<platform::Window>> view_scope_window(std::string_view scope_id);

// Among the registered application-screen scopes of attached views, in scope id order (only those of the view
// `view_id` when given, compared byte for byte): the first whose window has the keyboard focus, else the only
// one. A window that cannot be found or whose focus cannot be read counts as not focused. No candidate:
// NOT_FOUND; several and none focused: INVALID_ARGUMENT; both not retryable with kChooseApplicationViewMessage.
core::Result<application_api_types::ViewSummary> choose_eligible_view(const std::optional<std::string>& view_id);

// Sends a get of the chosen scope at its registered revision and accepts only a get reply whose view is still an
// application screen of the same view. A failed round trip comes back unchanged; any other reply gives
// application_context_changed().
core::Result<void> check_view_still_eligible(const application_api_types::ViewSummary& chosen,
                                             Clock::duration timeout = kFrontEndDeadline);

}  // namespace quillet::view_bridge
