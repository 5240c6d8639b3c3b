// The catalogue builder of the assistant domain: the export files of a reply, voice inputs, and the chats with
// their messages.
#pragma once

#include <string_view>
#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The sixteen descriptors, in this order: assistant.exports, export_get, export_release, voice_list,
// voice_start, voice_get, voice_read, voice_stop, voice_cancel, list, get, messages, read, create, send, delete.
std::vector<OperationDescriptor> build_assistant_operations();

// The descriptor of a voice control that takes an AssistantVoiceControlRequest and answers an
// AssistantVoiceAcceptance (assistant.voice_stop and assistant.voice_cancel).
OperationDescriptor assistant_voice_control_operation(std::string_view id, std::string_view description);

}  // namespace quillet::application_api_types
