#include "mcp/tool_registry.h"

namespace quillet::mcp {

McpToolRegistry build_mcp_tool_registry(McpToolRegistry tools) { return tools; }

}  // namespace quillet::mcp
