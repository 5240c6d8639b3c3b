#include <gtest/gtest.h>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/contract.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

constexpr const char* kLater = R"({"conflict_id":"c","expected_revision":"r","choice":{"kind":"later"}})";

std::string decision_with_choice(const std::string& choice) {
  return R"({"conflict_id":"c","expected_revision":"r","choice":)" + choice + "}";
}

TEST(ConflictDecisions, ReadAndWritten) {
  // No reviewed variant: none when read, left out when written.
  const auto later = test_support::decode_case<ConflictDecision>(kLater);
  EXPECT_EQ(later.reviewed_variant_id, std::nullopt);
  EXPECT_EQ(json::to_value(later).dump(), R"({"choice":{"kind":"later"},"conflict_id":"c","expected_revision":"r"})");
  // Extra members of a choice without fields are ignored; a "remote" takes its variant.
  const auto local =
      test_support::decode_case<ConflictDecision>(decision_with_choice(R"({"kind":"local","variant_id":"v"})"));
  EXPECT_EQ(local.choice, ConflictChoice{KeepLocalChoice{}});
  const auto remote =
      test_support::decode_case<ConflictDecision>(decision_with_choice(R"({"kind":"remote","variant_id":"v"})"));
  EXPECT_EQ(remote.choice, ConflictChoice{TakeRemoteChoice{"v"}});
  // A merge with only its required members takes the defaults, and is written with all six.
  const auto merge = test_support::decode_case<ConflictDecision>(
      decision_with_choice(R"({"kind":"merge","variant_id":"v","markdown":"","metadata_source":"local"})"));
  EXPECT_EQ(merge.choice,
            (ConflictChoice{MergeChoice{"v", "", ConflictSide::Local, std::nullopt, false, std::nullopt}}));
  EXPECT_EQ(json::to_value(merge)["choice"].dump(),
            R"({"automatic":false,"expected_base_version":null,"kind":"merge","markdown":"","metadata_source":"local",)"
            R"("related_source":null,"variant_id":"v"})");
  const auto nulls = test_support::decode_case<ConflictDecision>(decision_with_choice(
      R"({"kind":"merge","variant_id":"v","markdown":"m","metadata_source":{"remote":null},"related_source":null,)"
      R"("expected_base_version":null})"));
  EXPECT_EQ(std::get<MergeChoice>(nulls.choice).metadata_source, ConflictSide::Remote);
  // The array forms: the reviewed variant first, then the choice's kind and members.
  const auto positional = test_support::decode_case<ConflictDecision>(R"([null,"c","r",{"kind":"later"}])");
  EXPECT_EQ(positional, later);
  const auto merge_array = test_support::decode_case<ConflictDecision>(R"(["p","c","r",["merge","v","t","remote"]])");
  EXPECT_EQ(merge_array.reviewed_variant_id, "p");
  EXPECT_EQ(merge_array.choice,
            (ConflictChoice{MergeChoice{"v", "t", ConflictSide::Remote, std::nullopt, false, std::nullopt}}));
  test_support::expect_round_trip(merge_array);
  test_support::expect_names_round_trip<ConflictSide>();
}

TEST(ConflictDecisions, Refusals) {
  test_support::expect_refusals<ConflictDecision>({
      {R"({"conflict_id":"c","expected_revision":"r","choice":{"kind":"later"},"note":1})",
       "unknown field `note`, expected one of `reviewed_variant_id`, `conflict_id`, `expected_revision`, `choice`",
       "note"},
      {R"({"conflict_id":"c","choice":{"kind":"later"}})", "missing field `expected_revision`", "."},
      {"[]", "invalid length 1, expected struct ConflictDecision with 4 elements", "."},
      {R"(["c","r"])", "invalid length 2, expected struct ConflictDecision with 4 elements", "."},
      {R"([null,"c","r",{"kind":"later"},1])", "invalid length 5, expected fewer elements in array", "."},
      {"7", "invalid type: integer `7`, expected struct ConflictDecision", "."},
      {decision_with_choice(R"("local")"),
       "invalid type: string \"local\", expected internally tagged enum ConflictChoice", "choice"},
      {decision_with_choice(R"({"kind":"Local"})"),
       "unknown variant `Local`, expected one of `local`, `remote`, `both`, `later`, `delete`, `merge`", "choice.kind"},
      {decision_with_choice(R"({"kind":1})"), "invalid type: integer `1`, expected variant identifier", "choice.kind"},
      {decision_with_choice(R"({"variant_id":"v"})"), "missing field `kind`", "choice"},
      {decision_with_choice("[]"), "missing field `kind`", "choice"},
      {decision_with_choice(R"({"kind":"remote"})"), "missing field `variant_id`", "choice"},
      {decision_with_choice(R"({"kind":"both","variant_id":"v","note":1})"),
       "unknown field `note`, expected `variant_id`", "choice"},
      {decision_with_choice(R"(["remote"])"),
       "invalid length 0, expected struct variant ConflictChoice::Remote with 1 element", "choice"},
      {decision_with_choice(R"(["both","v","w"])"), "invalid length 2, expected 1 element in sequence", "choice"},
      {decision_with_choice(R"(["later","x"])"), "invalid length 1, expected 0 elements in sequence", "choice"},
      {decision_with_choice(R"({"kind":"merge","variant_id":"v","markdown":"m"})"), "missing field `metadata_source`",
       "choice"},
      {decision_with_choice(
           R"({"kind":"merge","variant_id":"v","markdown":"m","metadata_source":"local","automatic":null})"),
       "invalid type: null, expected a boolean", "choice"},
      {decision_with_choice(R"({"kind":"merge","variant_id":"v","markdown":"m","metadata_source":"left"})"),
       "unknown variant `left`, expected `local` or `remote`", "choice"},
      {decision_with_choice(R"({"kind":"merge","variant_id":"v","markdown":"m","metadata_source":"local","x":1})"),
       "unknown field `x`, expected one of `variant_id`, `markdown`, `metadata_source`, `related_source`, "
       "`automatic`, `expected_base_version`",
       "choice"},
      {decision_with_choice(R"(["merge","v"])"),
       "invalid length 1, expected struct variant ConflictChoice::Merge with 6 elements", "choice"},
  });
}

TEST(ConflictResolution, PreviewAndResolveRequests) {
  const std::string later = kLater;
  expect_normaliser_cases(
      &normalise_request<ConflictPreviewRequest>,
      {
          {(R"({"decision":)" + later + "}").c_str(),
           R"({"decision":{"choice":{"kind":"later"},"conflict_id":"c","expected_revision":"r"},"related":[]})"},
          {("[" + later + "]").c_str(),
           R"({"decision":{"choice":{"kind":"later"},"conflict_id":"c","expected_revision":"r"},"related":[]})"},
          {(R"({"decision":)" + later + R"(,"related":null})").c_str(), nullptr,
           "invalid type: null, expected a sequence", "related"},
          {(R"({"decision":)" + later + R"(,"x":1})").c_str(), nullptr,
           "unknown field `x`, expected `decision` or `related`", "x"},
          {"{}", nullptr, "missing field `decision`"},
          {"[]", nullptr, "invalid length 0, expected struct ConflictPreviewRequest with 2 elements"},
          {("[" + later + ",[],1]").c_str(), nullptr, "invalid length 3, expected fewer elements in array"},
          {"1", nullptr, "invalid type: integer `1`, expected struct ConflictPreviewRequest"},
          // An error inside the merge choice of the third related decision stops at that choice.
          {(R"({"decision":)" + later + R"(,"related":[)" + later + "," + later + "," +
            decision_with_choice(R"({"kind":"merge","variant_id":"v"})") + "]}")
               .c_str(),
           nullptr, "missing field `markdown`", "related[2].choice"},
          {(R"({"decision":)" + later + R"(,"related":[{"conflict_id":1}]})").c_str(), nullptr,
           "invalid type: integer `1`, expected a string", "related[0].conflict_id"},
      });
  expect_normaliser_cases(
      &normalise_request<ConflictResolveRequest>,
      {
          {(R"({"decision":)" + later + R"(,"preview_token":"","idempotency_key":""})").c_str(),
           R"({"decision":{"choice":{"kind":"later"},"conflict_id":"c","expected_revision":"r"},)"
           R"("idempotency_key":"","preview_token":"","related":[]})"},
          {(R"({"decision":)" + later + R"(,"preview_token":"t"})").c_str(), nullptr,
           "missing field `idempotency_key`"},
          {(R"({"decision":)" + later + "}").c_str(), nullptr, "missing field `preview_token`"},
          {(R"({"decision":)" + later + R"(,"preview_token":"t","idempotency_key":"k","x":1})").c_str(), nullptr,
           "unknown field `x`, expected one of `decision`, `related`, `preview_token`, `idempotency_key`", "x"},
          {("[" + later + R"(,[],"t"])").c_str(), nullptr,
           "invalid length 3, expected struct ConflictResolveRequest with 4 elements"},
          {("[" + later + R"(,[],"t","k",1])").c_str(), nullptr, "invalid length 5, expected fewer elements in array"},
      });
}

TEST(ConflictResolution, ResultsWritten) {
  ConflictResolveResult result;
  const json::Json plain = json::to_value(result);
  EXPECT_FALSE(plain.contains("saved_memo_bodies"));
  EXPECT_TRUE(plain["error"].is_null());
  EXPECT_EQ(plain["status"], "unresolved");
  EXPECT_EQ(plain["provider_write_state"], "not_required");
  result.saved_memo_bodies = {ConflictSavedMemoBody{"m", BodyCommitProof{1, TextLayer::Source, "r", "d", 3}}};
  result.status = ConflictResolutionState::PartiallyApplied;
  EXPECT_EQ(json::to_value(result)["saved_memo_bodies"].size(), 1u);
  EXPECT_EQ(json::to_value(result)["status"], "partially_applied");
  const json::Json impact = json::to_value(ConflictImpact{});
  for (const char* key : {"before_body_bytes", "after_body_bytes", "before_body_digest", "after_body_digest"}) {
    EXPECT_TRUE(impact.contains(key) && impact[key].is_null()) << key;
  }
  EXPECT_EQ(impact.size(), 13u);
  test_support::expect_names_round_trip<ConflictResolutionState>();
  test_support::expect_names_round_trip<ConflictProviderWriteState>();
}

TEST(ConflictResolution, Schemas) {
  const json::Json result = json::root_schema<ConflictResolveResult>();
  EXPECT_EQ(result["required"],
            *json::parse(R"(["operation_id","status","resolved_conflict_ids","deferred_conflict_ids",)"
                         R"("unresolved_conflict_ids","resources","affected_ids","provider_write_state"])"));
  EXPECT_EQ(result["properties"]["saved_memo_bodies"]["description"],
            "Exact source bytes of saved memos in this operation's local commit.\n"
            "These proofs contain no Markdown and do not certify metadata or a later state.");
  EXPECT_EQ(result["properties"]["error"], *json::parse(R"({"anyOf":[{"$ref":"#/$defs/ApiError"},{"type":"null"}]})"));
  for (const char* name : {"ConflictSavedMemoBody", "BodyCommitProof", "TextLayer", "ResourceVersion", "ApiError",
                           "ErrorCode", "ConflictResolutionState", "ConflictProviderWriteState"}) {
    EXPECT_TRUE(result["$defs"].contains(name)) << name;
  }
  EXPECT_EQ(result["$defs"]["ConflictProviderWriteState"],
            *json::parse(R"({"type":"string","enum":["not_required","verified","pending","unknown"]})"));
  EXPECT_EQ(result["$defs"]["BodyCommitProof"]["required"].size(), 5u);

  const json::Json preview = json::root_schema<ConflictPreview>();
  EXPECT_EQ(preview["required"], *json::parse(R"(["preview_token","impacts","observed_conflicts"])"));
  const json::Json& impact = preview["$defs"]["ConflictImpact"];
  EXPECT_EQ(impact["required"].size(), 9u);
  EXPECT_EQ(impact["properties"]["before_body_bytes"],
            *json::parse(R"({"type":["integer","null"],"format":"uint","minimum":0})"));

  const json::Json request = json::root_schema<ConflictResolveRequest>();
  EXPECT_EQ(request["required"], *json::parse(R"(["decision","preview_token","idempotency_key"])"));
  EXPECT_EQ(request["properties"]["related"],
            *json::parse(R"({"type":"array","items":{"$ref":"#/$defs/ConflictDecision"},"default":[]})"));
  const json::Json& decision = request["$defs"]["ConflictDecision"];
  EXPECT_EQ(decision["required"], *json::parse(R"(["conflict_id","expected_revision","choice"])"));
  const json::Json& reviewed = decision["properties"]["reviewed_variant_id"];
  EXPECT_EQ(reviewed["type"], (json::Json{"string", "null"}));
  EXPECT_FALSE(reviewed.contains("default"));
  EXPECT_EQ(reviewed["description"].get<std::string>().size(), 141u);
  const json::Json& alternatives = request["$defs"]["ConflictChoice"]["oneOf"];
  ASSERT_EQ(alternatives.size(), 6u);
  EXPECT_EQ(alternatives[0]["required"], *json::parse(R"(["kind"])"));
  EXPECT_EQ(alternatives[1]["required"], *json::parse(R"(["kind","variant_id"])"));
  const json::Json& merge = alternatives[5];
  EXPECT_EQ(merge["required"], *json::parse(R"(["kind","variant_id","markdown","metadata_source"])"));
  EXPECT_EQ(merge["properties"]["kind"], *json::parse(R"({"type":"string","const":"merge"})"));
  EXPECT_EQ(merge["properties"]["automatic"], *json::parse(R"({"type":"boolean","default":false})"));
  EXPECT_EQ(merge["properties"]["related_source"],
            *json::parse(R"({"anyOf":[{"$ref":"#/$defs/ConflictSide"},{"type":"null"}]})"));
  EXPECT_EQ(merge["properties"]["expected_base_version"], *json::parse(R"({"type":["string","null"]})"));
  EXPECT_EQ(request["$defs"]["ConflictSide"], *json::parse(R"({"type":"string","enum":["local","remote"]})"));
}

}  // namespace
}  // namespace quillet::application_api_types
