#include "agent_tools/resource_observation.h"

namespace quillet::agent_tools {

namespace {
// In the order of ResourceKind.
constexpr std::array<std::string_view, kResourceKindCount> kResourceKindNames = {
    "assistant_chat", "assistant_voice", "memo", "folder", "shared_folder", "shared_folder_move", "tag", "category",
    "selection", "comment_message", "plan", "link", "report", "editor_session", "job", "queue_task", "model_slot",
    "capture", "processing", "processing_input", "processing_output", "notification", "attachment", "upload",
    "task_input", "list_scope", "view_scope", "recovery", "conflict",
};
}  // namespace

std::string_view resource_kind_name(ResourceKind kind) { return kResourceKindNames[static_cast<std::size_t>(kind)]; }

}  // namespace quillet::agent_tools
