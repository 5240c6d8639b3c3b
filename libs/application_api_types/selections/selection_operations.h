// The catalogue builder of the selections and comments domain: the reads of selection pages and of one
// selection, the selection action and the anchor update and removals, and the three discussion writes.
#pragma once

#include <string_view>
#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The eleven descriptors: selections.list, selections.get, selections.create_action, selections.update,
// selections.remove, selections.remove_many, comments.list, comments.get, comments.add, comments.set,
// comments.remove.
std::vector<OperationDescriptor> build_selection_operations();

// A read of one page of a memo layer's selections (SelectionPageRequest to SelectionPage).
OperationDescriptor build_selection_page_operation(std::string_view id, std::string_view description);
// A read of one selection (SelectionRequest to SelectionSnapshot).
OperationDescriptor build_selection_lookup_operation(std::string_view id, std::string_view description);

}  // namespace quillet::application_api_types
