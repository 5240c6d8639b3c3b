// Test support: a table of the descriptors a domain builder returns, in order, and the published constants each
// must carry, for the tests of the domains' builders.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "application_api_types/catalogue.h"
#include "application_api_types/descriptor_rows.h"
#include "application_api_types/operation_descriptor.h"

namespace quillet::test_support {

struct DescriptorCase {
  const char* id;
  const char* target;
  application_api_types::Effect effect;
  application_api_types::ResultKind result_kind;
  std::optional<application_api_types::ResourceKind> result_resource_kind;
  application_api_types::MemoCitationEffect citation;
  bool requires_revision;
  bool requires_idempotency;
  std::size_t preconditions;
  const char* input_title;
  const char* output_title;
};

// Checks each descriptor against its case, in order (the constants of expect_descriptor, the precondition count),
// and that the catalogue holds it. Every request contract is closed and both contracts are objects.
inline void expect_descriptor_cases(const std::vector<application_api_types::OperationDescriptor>& descriptors,
                                    std::initializer_list<DescriptorCase> cases) {
  ASSERT_EQ(descriptors.size(), cases.size());
  std::size_t i = 0;
  for (const DescriptorCase& c : cases) {
    const application_api_types::OperationDescriptor& d = descriptors[i++];
    SCOPED_TRACE(c.id);
    expect_descriptor(d, DescriptorRow{c.id, nullptr, nullptr, c.target, c.effect, c.result_kind,
                                       c.result_resource_kind, c.citation, c.requires_revision,
                                       c.requires_idempotency, c.input_title, c.output_title});
    EXPECT_EQ(d.preconditions.size(), c.preconditions);
    EXPECT_EQ(d.input_schema["type"], "object");
    EXPECT_EQ(d.output_schema["type"], "object");
    EXPECT_EQ(d.input_schema["additionalProperties"], false);
    EXPECT_NE(application_api_types::search_operation_table(c.id), nullptr);
  }
}

}  // namespace quillet::test_support
