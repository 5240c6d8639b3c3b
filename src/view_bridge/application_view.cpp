#include "view_bridge/application_view.h"

#include <utility>
#include <variant>
#include <vector>

#include "platform/shell.h"
#include "view_bridge/app_handle.h"
#include "view_bridge/view_requests.h"
#include "view_bridge/view_scopes.h"

namespace quillet::view_bridge {

namespace types = application_api_types;
using core::ErrorCode;

core::ApiError application_context_changed() {
  return core::ApiError::make(ErrorCode::NotFound, "The eligible application context closed or changed", false);
}

core::Result<std::shared_ptr<platform::Window>> view_scope_window(std::string_view scope_id) {
  auto unavailable = [] { return std::unexpected(core::into_error(view_unavailable_error())); };
  auto scope = find_view_scope(scope_id);
  auto app = global_app_handle();
  if (!scope || !app) return unavailable();
  for (const auto& [label, view_id] : windows_of_view(scope->view_id)) {
    if (auto window = app->get_window(label)) return window;
  }
  return unavailable();
}

namespace {

bool scope_window_has_focus(std::string_view scope_id) {
  auto window = view_scope_window(scope_id);
  if (!window) return false;
  return (*window)->is_focused().value_or(false);
}

}  // namespace

core::Result<types::ViewSummary> choose_eligible_view(const std::optional<std::string>& view_id) {
  std::vector<types::ViewSummary> candidates;
  for (auto& summary : list_view_summaries()) {
    if (summary.screen != types::ViewScreen::Application) continue;
    if (view_id && summary.view_id != *view_id) continue;
    candidates.push_back(std::move(summary));
  }
  for (const auto& candidate : candidates) {
    if (scope_window_has_focus(candidate.scope_id)) return candidate;
  }
  if (candidates.size() == 1) return std::move(candidates.front());
  const ErrorCode code = candidates.empty() ? ErrorCode::NotFound : ErrorCode::InvalidArgument;
  return core::api_failure(code, std::string(kChooseApplicationViewMessage));
}

core::Result<void> check_view_still_eligible(const types::ViewSummary& chosen, Clock::duration timeout) {
  auto reply =
      QUILLET_TRY(send_view_request(chosen.scope_id, view_get_action(chosen.scope_id, chosen.revision), timeout));
  const auto* get = std::get_if<types::ViewGetReply>(&reply);
  if (get == nullptr || get->view.scope.view_id != chosen.view_id ||
      !std::holds_alternative<types::ApplicationViewState>(get->view.state)) {
    return std::unexpected(core::into_error(application_context_changed()));
  }
  return {};
}

}  // namespace quillet::view_bridge
