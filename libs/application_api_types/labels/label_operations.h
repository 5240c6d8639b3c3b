// The catalogue builder of the labels domain: for tags and then categories, list, read, create, update and delete
// the labels, then add, remove or replace a memo's labels of that kind.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The sixteen descriptors: tags.list, tags.get, tags.create, tags.update, tags.delete, memos.tags.add,
// memos.tags.remove, memos.tags.replace, then the same eight for categories.
std::vector<OperationDescriptor> build_label_operations();

}  // namespace quillet::application_api_types
