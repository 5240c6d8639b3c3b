#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "application_api_types/catalogue.h"

namespace quillet::application_api_types {
namespace {

TEST(CatalogueLookup, ByToolNameExactly) {
  const OperationDescriptor* context = find_operation_descriptor("app_context");
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->id, "app.context");
  EXPECT_EQ(find_operation_descriptor("app_context"), context);  // the same descriptor each time
  for (const char* name : {"", "app.context", "App_context", " app_context", "app_context ", "app_"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(find_operation_descriptor(name), nullptr);
  }
  // Every catalogued operation is found under its tool name.
  for (const OperationDescriptor& d : operation_catalogue()) {
    const OperationDescriptor* found = find_operation_descriptor(d.tool_name);
    ASSERT_NE(found, nullptr) << d.tool_name;
    EXPECT_EQ(found->id, d.id);
  }
}

TEST(CatalogueLookup, FirstLookupsFromManyThreads) {
  std::vector<const OperationDescriptor*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = find_operation_descriptor("views_update"); });
  }
  for (std::thread& t : threads) t.join();
  for (const OperationDescriptor* d : seen) EXPECT_EQ(d, seen[0]);
  ASSERT_NE(seen[0], nullptr);
}

TEST(CatalogueLookup, LaterDescriptorWinsARepeatedToolName) {
  const auto named = [](std::string id, std::string tool_name) {
    OperationDescriptor d;
    d.id = std::move(id);
    d.tool_name = std::move(tool_name);
    return d;
  };
  std::vector<OperationDescriptor> list;
  list.push_back(named("a.b", "a_b"));
  list.push_back(named("a_b", "a_b"));
  list.push_back(named("c", "c"));
  const ToolNameIndex index = index_by_tool_name(list);
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index.at("a_b").id, "a_b");
  EXPECT_TRUE(index_by_tool_name({}).empty());
}

TEST(CatalogueLookup, CopiesAreIndependent) {
  std::vector<OperationDescriptor> copy = copy_operation_catalogue();
  ASSERT_EQ(copy.size(), operation_catalogue().size());
  const std::string id = operation_catalogue()[0].id;
  copy[0].id = "changed";
  copy.clear();
  EXPECT_EQ(operation_catalogue()[0].id, id);
  EXPECT_NE(find_operation_descriptor(operation_catalogue()[0].tool_name), nullptr);
}

}  // namespace
}  // namespace quillet::application_api_types
