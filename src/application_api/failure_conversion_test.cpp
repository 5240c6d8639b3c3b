#include "application_api/failure_conversion.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/log.h"
#include "llm_provider/model_failures.h"
#include "application_api/test_support/api_refusals.h"

namespace quillet::application_api {
namespace {

using core::ApiError;
using core::ErrorCode;
using llm_provider::ModelFailure;
using llm_provider::ModelFailureKind;
using llm_provider::OutputLimitExceeded;

const ApiError kOutputLimit = ApiError::make(
    ErrorCode::LimitExceeded,
    "The model could not complete its response within the output allowance. Partial output was discarded.", false,
    {{"kind", "model_output_limit"}});
const ApiError kForbiddenDeep =
    ApiError::make(ErrorCode::Forbidden, "Receipt belongs to another client", false, {{"owner", "other"}});

core::Error model_failure(ModelFailureKind kind) { return core::Error("model failed", ModelFailure{kind}); }

TEST(ApiErrorFromError, ConvertsByTheFirstMatchingRow) {
  struct Case {
    const char* name;
    core::Error error;
    ApiError expected;
    bool logged;
  };
  const std::vector<Case> cases = {
      {"model returned an action", model_failure(ModelFailureKind::InvalidResult),
       ApiError::make(ErrorCode::ValidationFailed,
                      "The analysis returned an action instead of its JSON result. Keep the analysis goal focused on "
                      "the supplied evidence; application operations belong to the caller. No analysis result was "
                      "committed.",
                      false, {{"kind", "model_invalid_response"}}),
       false},
      {"model output limit", model_failure(ModelFailureKind::OutputLimit), kOutputLimit, false},
      {"output allowance failure of the provider layer",
       core::Error(llm_provider::kOutputLimitExceededText, OutputLimitExceeded{}), kOutputLimit, false},
      {"output allowance failure under a wrapper",
       core::Error(llm_provider::kOutputLimitExceededText, OutputLimitExceeded{}).wrap("Summary failed"),
       kOutputLimit, false},
      {"model context limit", model_failure(ModelFailureKind::ContextLimit),
       ApiError::make(ErrorCode::LimitExceeded,
                      "The model context cannot fit this request even after partitioning. Shorten the instructions "
                      "or choose a model with a larger context.",
                      false, {{"kind", "model_context_limit"}}),
       false},
      {"model unavailable", model_failure(ModelFailureKind::Unavailable),
       ApiError::make(ErrorCode::CapabilityUnavailable,
                      "The model is unavailable. Check its setup or connection before resuming.", true,
                      {{"kind", "model_unavailable"}}),
       false},
      {"model failure wins over a carried ApiError beneath it",
       core::into_error(kForbiddenDeep).wrap("outer", ModelFailure{ModelFailureKind::Unavailable}),
       ApiError::make(ErrorCode::CapabilityUnavailable,
                      "The model is unavailable. Check its setup or connection before resuming.", true,
                      {{"kind", "model_unavailable"}}),
       false},
      {"carried ApiError", core::into_error(kForbiddenDeep), kForbiddenDeep, false},
      {"ApiError carried deep in a storage routine", core::into_error(kForbiddenDeep).wrap("load").wrap("store"),
       kForbiddenDeep, false},
      {"file not found", core::Error::os(ENOENT, "/data/missing.json"), test_support::generic_failure(), true},
      {"storage guard", core::Error("Document storage is not initialized; access is blocked to protect your data"),
       test_support::generic_failure(), true},
      {"database not open", core::Error("App database not initialized. Call db::init() first."), test_support::generic_failure(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    core::log::Logger logger("info", "1", [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(api_error_from_error_with(&logger, c.error), c.expected);
    if (c.logged) {
      ASSERT_EQ(lines.size(), 1u);
      // The level, the target and the fixed message, with no field after it.
      const std::string& line = lines[0];
      EXPECT_NE(line.find(" WARN quillet::application_api: Application API operation failed\n"), std::string::npos)
          << line;
      EXPECT_EQ(line.find("missing"), std::string::npos) << line;
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

TEST(ApiErrorFromError, TheTwoOutputLimitFailuresGiveTheSameError) {
  EXPECT_EQ(api_error_from_error_with(nullptr, model_failure(ModelFailureKind::OutputLimit)),
            api_error_from_error_with(nullptr, core::Error("x", OutputLimitExceeded{})));
}

TEST(ApiErrorFromError, TheFailureFormCarriesTheConvertedError) {
  auto failure = api_failure_from_error(core::Error("internal detail"));
  const ApiError* carried = core::find_api_error(failure.error());
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(*carried, test_support::generic_failure());
  EXPECT_EQ(failure.error().full_text().find("internal detail"), std::string::npos);
}

}  // namespace
}  // namespace quillet::application_api
