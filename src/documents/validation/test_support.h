// Test support for the validation of memo texts: comparing an error with the ApiError it must carry, printing
// media entries in failure messages, and the dialect report of an editor that agrees with the back end.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

#include "application_api_types/documents/dialect_report.h"
#include "core/api_error.h"
#include "core/crypto.h"
#include "core/error.h"
#include "documents/validation/media.h"
#include "memos/selection_source/logical_selections.h"

namespace quillet::documents {

inline void PrintTo(const MediaEntry& entry, std::ostream* out) {
  static constexpr const char* kNames[] = {"Image", "Drawing", "Html"};
  *out << kNames[static_cast<int>(entry.kind)] << "(" << ::testing::PrintToString(entry.text) << ")";
}

namespace validation_testing {

// The error carries exactly `expected` (code, message, retryable flag and details).
inline void expect_api_error(const core::Error& error, const core::ApiError& expected) {
  const core::ApiError* api = core::find_api_error(error);
  ASSERT_NE(api, nullptr) << "not an ApiError: " << error.full_text();
  EXPECT_EQ(core::api_error_debug(*api), core::api_error_debug(expected));
}

// The result is a failure that carries exactly `expected`.
inline void expect_api_error(const core::Result<void>& result, const core::ApiError& expected) {
  ASSERT_FALSE(result.has_value()) << "succeeded; expected " << core::api_error_debug(expected);
  expect_api_error(result.error(), expected);
}

// What an installed editor that agrees with the back end reports on `text`.
inline application_api_types::DialectReport agreeing_report(std::string_view text) {
  application_api_types::DialectReport report;
  report.content_digest = core::sha256_hex(text);
  report.dialect_version = "1";
  if (auto selections = memos::collect_logical_selections(text)) {
    for (const auto& [id, comment] : *selections) report.selections.push_back({id, comment});
  }
  return report;
}

}  // namespace validation_testing
}  // namespace quillet::documents
