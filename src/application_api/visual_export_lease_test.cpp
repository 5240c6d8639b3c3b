#include "application_api/visual_export_lease.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/api_error.h"

namespace quillet::application_api {
namespace {

struct RecordedCall {
  automation_access::ApiRequestContext context;
  std::string operation;
  nlohmann::json arguments;
};

TEST(VisualExportRelease, EveryReadingEndReleasesOnceWhateverTheOutcome) {
  const automation_access::ApiRequestContext context{"internal:report-7", std::nullopt, std::nullopt, false, true};
  struct Row {
    const char* name;
    bool reading_fails;
    bool release_fails;
  };
  const std::vector<Row> rows = {
      {"reading succeeds, release succeeds", false, false},
      {"reading fails", true, false},
      {"release refused", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<RecordedCall> calls;
    ApiOperationCall call = [&](const automation_access::ApiRequestContext& c, std::string_view operation,
                                nlohmann::json arguments) -> core::Result<nlohmann::json> {
      calls.push_back({c, std::string(operation), std::move(arguments)});
      if (row.release_fails) return core::api_failure(core::ErrorCode::NotFound, "Export not found");
      return nlohmann::json{{"released", true}};
    };
    try {
      VisualExportReleaseGuard guard({"exp-1", context}, call);
      if (row.reading_fails) throw std::runtime_error("reading failed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].context, context);
    EXPECT_EQ(calls[0].operation, "exports.release");
    EXPECT_EQ(calls[0].arguments, (nlohmann::json{{"export_id", "exp-1"}}));
  }
}

}  // namespace
}  // namespace quillet::application_api
