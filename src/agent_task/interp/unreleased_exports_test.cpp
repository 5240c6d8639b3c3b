#include "agent_task/interp/unreleased_exports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::agent_task::interp {
namespace {

struct ObservedExportEntry {
  Json owner_arguments = Json::object();
  std::string label;
};

// The release calls the history acknowledges, and every call asked about.
struct AcknowledgedReleases {
  std::vector<ExportReleaseCall> acknowledged;
  std::vector<ExportReleaseCall> asked;
  AcknowledgedCallCheck check() {
    return [this](std::string_view tool, const Json& arguments) {
      asked.push_back({tool, arguments});
      for (const auto& call : acknowledged)
        if (call.tool_name == tool && call.arguments == arguments) return true;
      return false;
    };
  }
};

std::vector<std::string> walk_identities(UnreleasedExportWalk<ObservedExportEntry>& walk) {
  std::vector<std::string> identities;
  while (auto entry = walk.next()) identities.push_back(entry->first);
  return identities;
}

TEST(UnreleasedExports, ReleaseCallNamesTheOwner) {
  EXPECT_EQ(export_release_call("e1", Json::object()),
            (ExportReleaseCall{"exports_release", Json{{"export_id", "e1"}}}));
  EXPECT_EQ(export_release_call("e1", Json{{"chat_id", "c"}, {"message_id", "m"}, {"export_id", "old"}}),
            (ExportReleaseCall{"assistant_export_release",
                               Json{{"chat_id", "c"}, {"export_id", "e1"}, {"message_id", "m"}}}));
}

TEST(UnreleasedExports, PassesOverExcludedAndReleased) {
  AcknowledgedReleases history;
  history.acknowledged = {{"exports_release", Json{{"export_id", "e1"}}}};
  const std::set<std::string, std::less<>> excluded = {"x9"};
  std::map<std::string, ObservedExportEntry> observed;
  observed["e1"] = {};
  observed["E2"] = {};
  observed["x9"] = {};
  observed["a3"] = {Json{{"chat_id", "c"}, {"message_id", "m"}}, "reply"};
  UnreleasedExportWalk<ObservedExportEntry> walk(observed, excluded, history.check());
  EXPECT_EQ(walk_identities(walk), (std::vector<std::string>{"E2", "a3"}));
  // The excluded identity is never asked about; the assistant's export is asked about through its own tool.
  ASSERT_EQ(history.asked.size(), 3U);
  EXPECT_EQ(history.asked[1], (ExportReleaseCall{"assistant_export_release",
                                                 Json{{"chat_id", "c"}, {"export_id", "a3"}, {"message_id", "m"}}}));

  AcknowledgedReleases none;
  UnreleasedExportWalk<ObservedExportEntry> unreleased(observed, excluded, none.check());
  EXPECT_EQ(walk_identities(unreleased), (std::vector<std::string>{"E2", "a3", "e1"}));
}

}  // namespace
}  // namespace quillet::agent_task::interp
