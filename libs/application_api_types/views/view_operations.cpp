#include "application_api_types/views/view_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/views/view_actions.h"
#include "application_api_types/views/view_requests.h"

namespace quillet::application_api_types {

std::vector<OperationDescriptor> build_view_operations() {
  constexpr std::string_view kOpen =
      "Open an actual live memo, plan instance, observed notification or presented history choice, or go "
      "back/forward/close through the shared native navigation queue. Requires its mounted navigation scope and "
      "observed revision. Waits for the normal outgoing flush and requested load; a refused save never reports "
      "opened. Settings/Trash/arbitrary routes are excluded. Original outcomes expire with the scope; reread after "
      "closure/reload.";
  constexpr std::string_view kList =
      "Discover actual mounted list/filter contexts in the native windows. Settings, Trash and pickers are excluded. "
      "Scopes expire on closure/reload, not by inactivity.";
  constexpr std::string_view kGet =
      "Read the current rendered filter or nested-list presentation. Label IDs are portable tag/category identities. "
      "Periods use the UI's rolling day/week/30-day ranges. This reads UI state, not unsaved document content or a "
      "guarantee that asynchronous search has finished.";
  constexpr std::string_view kUpdate =
      "Apply one closed action through the actual mounted UI controller. Requires its observed revision and original "
      "request key. Unsupported controls refuse without effects. Applied-to-view confirms the rendered state; "
      "existing preference persistence/search may finish separately. Original outcome remains recoverable until this "
      "scope closes/reloads; never replay after session loss.";

  // Every view operation addresses a mounted view scope; the writes bind its id and observed revision.
  const auto view_spec = [](std::string_view id, std::string_view description, Effect effect, ResultKind result) {
    return uncited_operation(id, description, "view_scope", effect, result, ResourceKind::ViewScope);
  };
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(4);
  descriptors.push_back(
      describe_operation(view_spec("navigation.open", kOpen, Effect::Write, ResultKind::ViewOperation),
                         request_contract<NavigationOpenRequest>(), result_contract<ViewOperationResult>()));
  descriptors.push_back(describe_operation(view_spec("views.list", kList, Effect::Read, ResultKind::Views),
                                           request_contract<ViewsListRequest>(), result_contract<ViewsPage>()));
  descriptors.push_back(describe_operation(view_spec("views.get", kGet, Effect::Read, ResultKind::View),
                                           request_contract<ViewGetRequest>(), result_contract<ViewSnapshot>()));
  descriptors.push_back(describe_operation(view_spec("views.update", kUpdate, Effect::Write, ResultKind::ViewOperation),
                                           request_contract<ViewUpdateRequest>(),
                                           result_contract<ViewOperationResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
