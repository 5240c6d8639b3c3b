#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::expect_refusals;
using test_support::parse_case;

const std::string kResolvedText =
    R"({"operation_id":"op","status":"committed","resolved_conflict_ids":["k1"],"deferred_conflict_ids":[],)"
    R"("unresolved_conflict_ids":[],"resources":[{"resource_id":"m1","revision":"r2","kind":"memo"}],)"
    R"("affected_ids":["m1"],"provider_write_state":"verified","error":null})";

// The result's keys with one set to `value` (JSON text), or left out when `value` is empty.
std::string resolved_with(const std::string& key, const std::string& value) {
  json::Json result = parse_case(kResolvedText);
  if (value.empty()) result.erase(key);
  else result[key] = parse_case(value);
  return result.dump();
}

// As test_support::expect_canonical_texts, comparing the value read back by its text: the error record the
// result holds has no equality.
void expect_resolve_result_texts(const std::vector<test_support::CanonicalText>& cases) {
  for (const test_support::CanonicalText& c : cases) {
    SCOPED_TRACE(c.input);
    const auto decoded = test_support::decode_case<ConflictResolveResult>(c.input);
    EXPECT_EQ(json::to_text(decoded), c.text);
    auto again = json::decode_value<ConflictResolveResult>(json::to_value(decoded));
    ASSERT_TRUE(again.has_value()) << again.error().message;
    EXPECT_EQ(json::to_text(*again), c.text);
  }
}

TEST(ConflictResolveResult, WritesNineKeysAndTheSavedBodiesOnlyWhenAny) {
  const std::string with_bodies =
      R"({"operation_id":"op","status":"partially_applied","resolved_conflict_ids":[],"deferred_conflict_ids":["k2"],)"
      R"("unresolved_conflict_ids":["k3"],"resources":[],"saved_memo_bodies":[{"memo_id":"m1","body_commit_proof":)"
      R"({"version":1,"text_layer":"source","revision":"r2","content_digest":"d","byte_count":3}}],)"
      R"("affected_ids":[],"provider_write_state":"pending","error":{"code":"REVISION_CONFLICT","message":"stale",)"
      R"("retryable":false,"details":null}})";
  expect_resolve_result_texts({
      {kResolvedText, kResolvedText},
      {resolved_with("error", ""), kResolvedText},
      {resolved_with("saved_memo_bodies", "[]"), kResolvedText},
      {resolved_with("status", R"({"committed":null})"), kResolvedText},
      {R"(["op","committed",["k1"],[],[],[{"resource_id":"m1","revision":"r2","kind":"memo"}],[],["m1"],"verified",null])",
       kResolvedText},
      {with_bodies, with_bodies},
  });
}

TEST(ConflictResolveResult, RefusesWhatTheResultDoesNotHold) {
  json::Json bare = parse_case(kResolvedText);
  bare.erase("status");
  bare.erase("affected_ids");
  expect_refusals<ConflictResolveResult>({
      {bare.dump(), "missing field `status`", "."},
      {resolved_with("saved_memo_bodies", "null"), "invalid type: null, expected a sequence", "saved_memo_bodies"},
      {resolved_with("editor_delivery", R"("applied")"),
       "unknown field `editor_delivery`, expected one of `operation_id`, `status`, `resolved_conflict_ids`, "
       "`deferred_conflict_ids`, `unresolved_conflict_ids`, `resources`, `saved_memo_bodies`, `affected_ids`, "
       "`provider_write_state`, `error`",
       "editor_delivery"},
      {resolved_with("status", R"("done")"),
       "unknown variant `done`, expected one of `unresolved`, `committed`, `partially_applied`, `interrupted`",
       "status"},
      {resolved_with("status", R"({"committed":{}})"), "invalid type: map, expected unit", "status.committed"},
      {resolved_with("provider_write_state", R"("written")"),
       "unknown variant `written`, expected one of `not_required`, `verified`, `pending`, `unknown`",
       "provider_write_state"},
      {resolved_with("provider_write_state", "{}"), "invalid value: map, expected map with a single key",
       "provider_write_state"},
      {resolved_with("provider_write_state", "1"), "invalid type: integer `1`, expected string or map",
       "provider_write_state"},
      {R"(["op","committed",[],[],[],[],[],[],"verified"])",
       "invalid length 9, expected struct ConflictResolveResult with 10 elements", "."},
      {R"(["op","committed",[],[],[],[],[],[],"verified",null,1])", "invalid length 11, expected fewer elements in array",
       "."},
      {"null", "invalid type: null, expected struct ConflictResolveResult", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
