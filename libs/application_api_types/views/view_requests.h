// The requests and results of the view operations other than views.update: list the mounted view scopes, observe
// one, open a navigation target in a navigation scope, and the outcome of a view write.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/text_layer.h"
#include "application_api_types/views/view_state_stand_in.h"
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

// Where navigation.open goes, tagged by "kind". "back", "forward" and "close" ignore any member they are given.
struct NavigationReportTarget {
  std::string report_id;
  std::string expected_revision;
  bool operator==(const NavigationReportTarget&) const = default;
};
const core::json::RecordSpec& describe(const NavigationReportTarget*);
struct NavigationSelectionTarget {
  std::string memo_id;
  std::string selection_id;
  std::string expected_revision;
  TextLayer text_layer = TextLayer::Source;
  bool operator==(const NavigationSelectionTarget&) const = default;
};
const core::json::RecordSpec& describe(const NavigationSelectionTarget*);
struct NavigationMemoTarget {
  std::string memo_id;
  std::optional<std::string> plan_id;  // with `instance_date`: one instance of a plan of the memo
  std::optional<std::string> instance_date;
  bool operator==(const NavigationMemoTarget&) const = default;
};
const core::json::RecordSpec& describe(const NavigationMemoTarget*);
struct NavigationNotificationTarget {
  std::string notification_id;
  std::string expected_revision;
  bool operator==(const NavigationNotificationTarget&) const = default;
};
const core::json::RecordSpec& describe(const NavigationNotificationTarget*);
struct NavigationHistoryTarget {
  std::string choice_id;
  bool operator==(const NavigationHistoryTarget&) const = default;
};
const core::json::RecordSpec& describe(const NavigationHistoryTarget*);
struct NavigationBackTarget {
  bool operator==(const NavigationBackTarget&) const = default;
};
const core::json::RecordSpec& describe(const NavigationBackTarget*);
struct NavigationForwardTarget {
  bool operator==(const NavigationForwardTarget&) const = default;
};
const core::json::RecordSpec& describe(const NavigationForwardTarget*);
struct NavigationCloseTarget {
  bool operator==(const NavigationCloseTarget&) const = default;
};
const core::json::RecordSpec& describe(const NavigationCloseTarget*);

using NavigationTarget =
    std::variant<NavigationReportTarget, NavigationSelectionTarget, NavigationMemoTarget, NavigationNotificationTarget,
                 NavigationHistoryTarget, NavigationBackTarget, NavigationForwardTarget, NavigationCloseTarget>;
const core::json::TaggedSpec& describe(const NavigationTarget*);

// The arguments of navigation.open.
struct NavigationOpenRequest {
  std::string scope_id;
  std::string expected_revision;
  NavigationTarget target;
  std::string idempotency_key;
  bool operator==(const NavigationOpenRequest&) const = default;
};
const core::json::RecordSpec& describe(const NavigationOpenRequest*);

// The outcome of a view write; the only value confirms the rendered state.
enum class ViewOperationStatus { AppliedToView };
const core::json::UnitEnumSpec& describe(const ViewOperationStatus*);

// The answer of views.update and navigation.open.
struct ViewOperationResult {
  std::string operation_id;
  ViewOperationStatus status = ViewOperationStatus::AppliedToView;
  ViewSummary scope;
  bool operator==(const ViewOperationResult&) const = default;
};
const core::json::RecordSpec& describe(const ViewOperationResult*);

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
