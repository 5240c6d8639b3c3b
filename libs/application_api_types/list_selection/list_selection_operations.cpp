#include "application_api_types/list_selection/list_selection_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/list_selection/list_selection.h"

namespace quillet::application_api_types {

std::vector<OperationDescriptor> build_list_selection_operations() {
  constexpr std::string_view kScopes =
      "Discover mounted selectable memo lists and their ephemeral window/session scopes. Pickers, Settings and Trash "
      "are excluded. Page through every scope; reread the chosen scope before changing checks.";
  constexpr std::string_view kGet =
      "Read an ordered page of presented or checked memos with live repository source preconditions. selected_only "
      "follows the native bulk-export order. Continue with the exact scope revision; reads never save or change "
      "selection. Header selection may exclude related search rows.";
  constexpr std::string_view kChoices =
      "Read the folder or displayed section's native tag/category checkbox choices, including exact target IDs, full "
      "matching memo counts and explicit checked marks. Names are explicit previews; choosing a target always "
      "applies its complete current set. folder_origin addresses its tree checkbox.";
  constexpr std::string_view kUpdate =
      "Change list checkboxes through the native selection owner: explicit memo IDs, a tree occurrence, the header "
      "set, a metadata choice or clear. Requires the observed scope revision and stable request key. Preserves native "
      "occurrence destinations and overlapping-label semantics. Does not edit documents, labels or folder "
      "membership. Original outcomes are recoverable with operations.get until the scope closes/reloads; never retry "
      "with a new key after session loss.";

  const auto list_scope_spec = [](std::string_view id, std::string_view description, Effect effect, ResultKind result) {
    return uncited_operation(id, description, "list_scope", effect, result, ResourceKind::ListScope);
  };
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(4);
  descriptors.push_back(
      describe_operation(list_scope_spec("list_selection.scopes", kScopes, Effect::Read, ResultKind::ListScopes),
                         request_contract<ListSelectionScopesRequest>(), result_contract<ListSelectionScopesPage>()));
  descriptors.push_back(
      describe_operation(list_scope_spec("list_selection.get", kGet, Effect::Read, ResultKind::ListRows),
                         request_contract<ListSelectionGetRequest>(), result_contract<ListSelectionPage>()));
  descriptors.push_back(
      describe_operation(list_scope_spec("list_selection.choices", kChoices, Effect::Read, ResultKind::ListChoices),
                         request_contract<ListSelectionChoicesRequest>(), result_contract<ListSelectionChoicesPage>()));
  descriptors.push_back(describe_operation(
      list_scope_spec("list_selection.update", kUpdate, Effect::Write, ResultKind::ListSelectionOperation),
      request_contract<ListSelectionUpdateRequest>(), result_contract<ListSelectionOperationResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
