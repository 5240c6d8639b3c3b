// The catalogue builder of the screen domain: observe the application context, read the Markdown a window shows,
// and capture a window.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The three descriptors, in this order: app.context, screen.read_document, screen.capture.
std::vector<OperationDescriptor> build_screen_operations();

}  // namespace quillet::application_api_types
