// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "agent_task/task_context.h"
#include "core/test_support/codec_check.h"

namespace quillet::agent_task {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_names_round_trip<AgentTaskState>();
  quillet::test_support::expect_names_round_trip<ActivityPhase>();
  quillet::test_support::expect_names_round_trip<ErrorReason>();
  // A stored context always holds its scope, which is never null.
  AgentTaskContext context;
  context.scope.value = Json{{"kind", "memo"}};
  quillet::test_support::expect_round_trip(context);
}

}  // namespace
}  // namespace quillet::agent_task
