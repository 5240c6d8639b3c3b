// Test support: the constants a descriptor builder gives one operation, as a table row, and the check of a built
// descriptor against its row, with the names the id derives (tool name, test case id).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application_api_types/operation_descriptor.h"

namespace quillet::test_support {

// A row without a tool name and command line (nullptr) leaves the names derived from the id unchecked.
struct DescriptorRow {
  const char* id;
  const char* tool_name;
  const char* cli_command;
  const char* target;
  application_api_types::Effect effect;
  application_api_types::ResultKind result_kind;
  std::optional<application_api_types::ResourceKind> result_resource_kind;
  application_api_types::MemoCitationEffect memo_citation_effect;
  bool requires_revision;
  bool requires_idempotency;
  const char* input_title;
  const char* output_title;
};

inline void expect_descriptor(const application_api_types::OperationDescriptor& d, const DescriptorRow& row) {
  SCOPED_TRACE(row.id);
  EXPECT_EQ(d.id, row.id);
  if (row.tool_name != nullptr) {
    EXPECT_EQ(d.tool_name, row.tool_name);
  }
  if (row.cli_command != nullptr) {
    EXPECT_EQ(d.cli_command, row.cli_command);
  }
  EXPECT_EQ(d.e2e_case_ids, std::vector<std::string>{std::string("mcp.") + row.id});
  EXPECT_EQ(d.target, row.target);
  EXPECT_EQ(d.effect, row.effect);
  EXPECT_EQ(d.result_kind, row.result_kind);
  EXPECT_EQ(d.result_resource_kind, row.result_resource_kind);
  EXPECT_EQ(d.memo_citation_effect, row.memo_citation_effect);
  EXPECT_EQ(d.requires_revision, row.requires_revision);
  EXPECT_EQ(d.requires_idempotency, row.requires_idempotency);
  EXPECT_EQ(d.input_schema["title"], row.input_title);
  EXPECT_EQ(d.output_schema["title"], row.output_title);
  EXPECT_NE(d.normalise, nullptr);
}

}  // namespace quillet::test_support
