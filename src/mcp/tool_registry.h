// The MCP tool registry: one tool per operation of the application's operation catalogue, keyed by tool name.
#pragma once

#include <string>
#include <unordered_map>

namespace quillet::mcp {

struct McpTool {
  std::string name;          // the MCP tool name
  std::string operation_id;  // the catalogue operation it calls ("memos.list")

  bool operator==(const McpTool&) const = default;
};

using McpToolRegistry = std::unordered_map<std::string, McpTool>;

// Registers one tool per catalogue operation into `tools` (given empty) and returns it. The program has no
// operation catalogue, so no tool is registered.
McpToolRegistry build_mcp_tool_registry(McpToolRegistry tools);

}  // namespace quillet::mcp
