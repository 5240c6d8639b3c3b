#include "agent_task/interp/resource_events.h"

#include <gtest/gtest.h>

namespace quillet::agent_task::interp {
namespace {

using application_api_types::ResourceVersion;
using Events = std::vector<AcknowledgedResourceEvent>;

TEST(ResourceEvents, DeletedResourcesOfKnownKinds) {
  EXPECT_EQ(acknowledge_deleted_resources({{"m1", "deleted", "memo"}, {"t1", "r2", "tag"}, {"w1", "deleted", "widget"}}),
            (Events{{"memo", "m1", "/resources/0/resource_id", std::nullopt, "deleted"}}));
  // Positions count every entry, skipped ones included.
  EXPECT_EQ(acknowledge_deleted_resources({{"m1", "Deleted", "memo"},
                                           {"", "deleted", "memo"},
                                           {"c1", "deleted", "conflict"},
                                           {"f1", "deleted", "shared_folder_move"}}),
            (Events{{"conflict", "c1", "/resources/2/resource_id", std::nullopt, "deleted"},
                    {"shared_folder_move", "f1", "/resources/3/resource_id", std::nullopt, "deleted"}}));
  EXPECT_TRUE(acknowledge_deleted_resources({{"m1", "deleted", "Memo"}}).empty());
}

TEST(ResourceEvents, ResolvedConflictsSkipEmptyIds) {
  EXPECT_EQ(acknowledge_resolved_conflicts({"c1", "", "c3"}),
            (Events{{"conflict", "c1", "/resolved_conflict_ids/0", std::nullopt, "resolved"},
                    {"conflict", "c3", "/resolved_conflict_ids/2", std::nullopt, "resolved"}}));
  EXPECT_TRUE(acknowledge_resolved_conflicts({}).empty());
}

}  // namespace
}  // namespace quillet::agent_task::interp
