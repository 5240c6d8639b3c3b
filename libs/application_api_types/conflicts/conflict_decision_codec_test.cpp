#include <gtest/gtest.h>

#include <string>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

std::string decided_with_choice(const std::string& choice) {
  return R"({"conflict_id":"c","expected_revision":"r","choice":)" + choice + "}";
}

std::string merge_choice_with(const std::string& members) {
  return decided_with_choice(R"({"kind":"merge","variant_id":"v","markdown":"m","metadata_source":"local")" +
                             members + "}");
}

std::string merged_decision_text(const std::string& related_source) {
  return R"({"conflict_id":"c","expected_revision":"r","choice":{"kind":"merge","variant_id":"v","markdown":"m",)"
         R"("metadata_source":"local","related_source":)" +
         related_source + R"(,"automatic":false,"expected_base_version":null}})";
}

// The tag may stand anywhere among a choice's members; a side may be named by a one-member map.
TEST(ConflictDecisionCodec, ReadsChoicesInEveryForm) {
  test_support::expect_canonical_texts<ConflictDecision>({
      {decided_with_choice(R"({"variant_id":"v","kind":"both"})"),
       R"({"conflict_id":"c","expected_revision":"r","choice":{"kind":"both","variant_id":"v"}})"},
      {decided_with_choice(R"({"kind":"delete","note":1})"),
       R"({"conflict_id":"c","expected_revision":"r","choice":{"kind":"delete"}})"},
      {merge_choice_with(R"(,"related_source":{"remote":null})"), merged_decision_text(R"("remote")")},
      {merge_choice_with(R"(,"related_source":{"local":{}})"), merged_decision_text(R"("local")")},
      {merge_choice_with(R"(,"related_source":null)"), merged_decision_text("null")},
      {merge_choice_with(""), merged_decision_text("null")},
      {R"([null,"c","r",{"kind":"later"}])",
       R"({"conflict_id":"c","expected_revision":"r","choice":{"kind":"later"}})"},
      {R"({"reviewed_variant_id":"p","conflict_id":"c","expected_revision":"r","choice":["remote","v"]})",
       R"({"reviewed_variant_id":"p","conflict_id":"c","expected_revision":"r",)"
       R"("choice":{"kind":"remote","variant_id":"v"}})"},
  });
}

TEST(ConflictDecisionCodec, RefusesChoicesAndRequests) {
  test_support::expect_refusals<ConflictDecision>({
      {decided_with_choice(R"({"kind":"remote","variant_id":"v","note":1})"),
       "unknown field `note`, expected `variant_id`", "choice"},
      {merge_choice_with(R"(,"related_source":{"remote":1})"), "invalid type: integer `1`, expected unit", "choice"},
      {merge_choice_with(R"(,"related_source":{})"), "invalid value: map, expected map with a single key", "choice"},
      {merge_choice_with(R"(,"related_source":7)"), "invalid type: integer `7`, expected string or map", "choice"},
      {decided_with_choice("null"), "invalid type: null, expected internally tagged enum ConflictChoice", "choice"},
      {R"({"conflict_id":null,"expected_revision":"r","choice":{"kind":"later"}})",
       "invalid type: null, expected a string", "conflict_id"},
      {R"({"conflict_id":"c","expected_revision":"r","choice":{"kind":"later"},"comment":""})",
       "unknown field `comment`, expected one of `reviewed_variant_id`, `conflict_id`, `expected_revision`, "
       "`choice`",
       "comment"},
  });
  const std::string later = R"({"conflict_id":"c","expected_revision":"r","choice":{"kind":"later"}})";
  test_support::expect_canonical_texts<ConflictResolveRequest>({
      {R"({"decision":)" + later + R"(,"preview_token":"t","idempotency_key":"k"})",
       R"({"decision":)" + later + R"(,"related":[],"preview_token":"t","idempotency_key":"k"})"},
  });
  test_support::expect_refusals<ConflictResolveRequest>({
      {R"({"decision":)" + later + R"(,"related":null,"preview_token":"t","idempotency_key":"k"})",
       "invalid type: null, expected a sequence", "related"},
      {"{}", "missing field `decision`", "."},
      {"true", "invalid type: boolean `true`, expected struct ConflictResolveRequest", "."},
  });
  test_support::expect_refusals<std::vector<ConflictDecision>>({
      {"{}", "invalid type: map, expected a sequence", "."},
  });
  // Read straight from text, a key given twice is refused, in the decision and inside a merge choice.
  test_support::expect_duplicate_key_in_text<ConflictDecision>(
      R"({"conflict_id":"c","conflict_id":"d","expected_revision":"r","choice":{"kind":"later"}})", "conflict_id");
  test_support::expect_duplicate_key_in_text<ConflictDecision>(
      decided_with_choice(R"({"kind":"merge","variant_id":"v","markdown":"a","markdown":"b","metadata_source":"local"})"),
      "markdown");
}

}  // namespace
}  // namespace quillet::application_api_types
