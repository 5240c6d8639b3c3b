// The requests and pages of the view operations other than views.update: list the mounted view scopes, observe
// one, open a navigation target in a navigation scope. The target, the outcome of a view write and the rendered
// state have files of their own under state/.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/views/state/navigation_target.h"
#include "application_api_types/views/state/view_operation_result.h"
#include "application_api_types/views/state/view_state.h"
#include "application_api_types/views/view_summary.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The arguments of views.list; the handler bounds `limit` and checks the cursor.
struct ViewsListRequest {
  std::optional<std::string> cursor;
  std::optional<core::json::Size> limit;
  bool operator==(const ViewsListRequest&) const = default;
};
const core::json::RecordSpec& describe(const ViewsListRequest*);

// The arguments of views.get; a revision asserts that an earlier observation is still current.
struct ViewGetRequest {
  std::string scope_id;
  std::optional<std::string> expected_revision;
  bool operator==(const ViewGetRequest&) const = default;
};
const core::json::RecordSpec& describe(const ViewGetRequest*);

// The arguments of navigation.open.
struct NavigationOpenRequest {
  std::string scope_id;
  std::string expected_revision;
  NavigationTarget target;
  std::string idempotency_key;
  bool operator==(const NavigationOpenRequest&) const = default;
};
const core::json::RecordSpec& describe(const NavigationOpenRequest*);

// The answer of views.list.
struct ViewsPage {
  std::vector<ViewSummary> items;
  std::optional<std::string> next_cursor;
  bool operator==(const ViewsPage&) const = default;
};
const core::json::RecordSpec& describe(const ViewsPage*);

// The answer of views.get: the scope with its current revision, and the rendered state.
struct ViewSnapshot {
  ViewSummary scope;
  ViewState state;
  bool operator==(const ViewSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ViewSnapshot*);

}  // namespace quillet::application_api_types
