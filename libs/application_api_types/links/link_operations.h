// The catalogue builder of the links domain: the two reads of a memo's link graph and the five writes that
// connect memos or selections, connect text fragments, and remove links.
#pragma once

#include <string_view>
#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The seven descriptors: links.list, links.backlinks, links.create, links.create_many, links.create_fragments,
// links.remove, links.remove_many.
std::vector<OperationDescriptor> build_link_operations();

// A read of one page of links (LinkPageRequest to LinkPage).
OperationDescriptor build_link_page_operation(std::string_view id, std::string_view description);

}  // namespace quillet::application_api_types
