#include <gtest/gtest.h>

#include <string>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

constexpr const char* kBareConflictImpactText =
    R"({"conflict_id":"c","owner":{"kind":"memo","resource_id":"m"},"choice":"local","body_changes":false,)"
    R"("settings_changes":false,"related_data_changes":false,"creates_copy":false,"deletes_local":false,)"
    R"("writes_provider":true,"before_body_bytes":null,"after_body_bytes":null,"before_body_digest":null,)"
    R"("after_body_digest":null})";

std::string conflict_impact_with(const std::string& members) {
  return R"({"conflict_id":"c","owner":{"kind":"memo","resource_id":"m"},"choice":"local","body_changes":false,)"
         R"("settings_changes":false,"related_data_changes":false,"deletes_local":false,"writes_provider":true)" +
         members + "}";
}

// The sizes and digests hold nothing when absent or null and are then written as null; 0 is a present size.
TEST(ConflictPreviewCodec, ReadsImpactsAndPreviews) {
  test_support::expect_canonical_texts<ConflictImpact>({
      {conflict_impact_with(R"(,"creates_copy":false)"), kBareConflictImpactText},
      {conflict_impact_with(R"(,"creates_copy":false,"after_body_bytes":null,"after_body_digest":null)"), kBareConflictImpactText},
      {R"(["c",["memo","m"],{"local":null},false,false,false,false,false,true,null,null,null,null])",
       kBareConflictImpactText},
      {conflict_impact_with(R"(,"creates_copy":true,"before_body_bytes":18446744073709551615,"after_body_bytes":0,)"
                   R"("before_body_digest":"","after_body_digest":"a")"),
       R"({"conflict_id":"c","owner":{"kind":"memo","resource_id":"m"},"choice":"local","body_changes":false,)"
       R"("settings_changes":false,"related_data_changes":false,"creates_copy":true,"deletes_local":false,)"
       R"("writes_provider":true,"before_body_bytes":18446744073709551615,"after_body_bytes":0,)"
       R"("before_body_digest":"","after_body_digest":"a"})"},
  });
  const std::string preview_text = std::string(R"({"preview_token":"t","impacts":[)") + kBareConflictImpactText +
                                   R"(],"observed_conflicts":[{"conflict_id":"c","revision":"r1"}]})";
  test_support::expect_canonical_texts<ConflictPreview>({
      {preview_text, preview_text},
      {std::string(R"(["t",[)") + kBareConflictImpactText + R"(],[["c","r1"]]])", preview_text},
      {R"({"preview_token":"","impacts":[],"observed_conflicts":[]})",
       R"({"preview_token":"","impacts":[],"observed_conflicts":[]})"},
  });
  const auto impact = test_support::decode_case<ConflictImpact>(kBareConflictImpactText);
  EXPECT_EQ(json::write_compact(json::to_value(impact)),
            R"({"after_body_bytes":null,"after_body_digest":null,"before_body_bytes":null,)"
            R"("before_body_digest":null,"body_changes":false,"choice":"local","conflict_id":"c",)"
            R"("creates_copy":false,"deletes_local":false,"owner":{"kind":"memo","resource_id":"m"},)"
            R"("related_data_changes":false,"settings_changes":false,"writes_provider":true})");
}

TEST(ConflictPreviewCodec, RefusesImpactsAndPreviews) {
  test_support::expect_refusals<ConflictImpact>({
      {conflict_impact_with(""), "missing field `creates_copy`", "."},
      {conflict_impact_with(R"(,"creates_copy":false,"after_body_bytes":-1)"), "invalid value: integer `-1`, expected usize",
       "after_body_bytes"},
      {conflict_impact_with(R"(,"creates_copy":false,"after_body_bytes":2.5)"),
       "invalid type: floating point `2.5`, expected usize", "after_body_bytes"},
      {conflict_impact_with(R"(,"creates_copy":false,"after_body_digest":5)"), "invalid type: integer `5`, expected a string",
       "after_body_digest"},
      {conflict_impact_with(R"(,"creates_copy":false,"choice_kind":"local")"),
       "unknown field `choice_kind`, expected one of `conflict_id`, `owner`, `choice`, `body_changes`, "
       "`settings_changes`, `related_data_changes`, `creates_copy`, `deletes_local`, `writes_provider`, "
       "`before_body_bytes`, `after_body_bytes`, `before_body_digest`, `after_body_digest`",
       "choice_kind"},
      {R"(["c",["memo","m"],"local",false,false,false,false,false,true,null,null,null])",
       "invalid length 12, expected struct ConflictImpact with 13 elements", "."},
      {"null", "invalid type: null, expected struct ConflictImpact", "."},
  });
  test_support::expect_refusals<ConflictPreview>({
      {R"({"preview_token":"t","impacts":[],"observed_conflicts":[],"expires_at":"x"})",
       "unknown field `expires_at`, expected one of `preview_token`, `impacts`, `observed_conflicts`", "expires_at"},
      {R"({"preview_token":"t","impacts":null,"observed_conflicts":[]})", "invalid type: null, expected a sequence",
       "impacts"},
      {R"({"preview_token":"t","impacts":[]})", "missing field `observed_conflicts`", "."},
      {R"({"preview_token":"t","impacts":[],"observed_conflicts":[{"conflict_id":"c","revision":"r","at":1}]})",
       "unknown field `at`, expected `conflict_id` or `revision`", "observed_conflicts[0].at"},
      {R"({"preview_token":"t","impacts":[],"observed_conflicts":[["c"]]})",
       "invalid length 1, expected struct ConflictObservation with 2 elements", "observed_conflicts[0]"},
      {R"(["t",[]])", "invalid length 2, expected struct ConflictPreview with 3 elements", "."},
      {R"("t")", "invalid type: string \"t\", expected struct ConflictPreview", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
