#include "application_api/conflicts/conflict_decisions.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/write.h"

namespace quillet::application_api {
namespace {

using namespace application_api_types;
using nlohmann::json;

const json kDecision = {{"conflict_id", "c1"}, {"expected_revision", "r1"}, {"choice", {{"kind", "later"}}}};

TEST(ConflictPreviewRequestDecoding, AcceptedForms) {
  auto plain = decode_conflict_preview_request({{"decision", kDecision}});
  ASSERT_TRUE(plain.has_value()) << plain.error().message;
  EXPECT_TRUE(plain->related.empty());
  EXPECT_EQ(plain->decision.conflict_id, "c1");
  EXPECT_EQ(plain->decision.reviewed_variant_id, std::nullopt);
  EXPECT_EQ(choice_kind(plain->decision.choice), ConflictChoiceKind::Later);
  EXPECT_EQ(decode_conflict_preview_request({{"decision", kDecision}, {"related", json::array()}}).value(), *plain);
  EXPECT_EQ(decode_conflict_preview_request(json::array({kDecision})).value(), *plain);
  EXPECT_EQ(decode_conflict_preview_request(
                {{"decision", json::array({nullptr, "c1", "r1", {{"kind", "later"}}})}})
                .value(),
            *plain);

  auto merge = decode_conflict_preview_request(
      {{"decision",
        {{"conflict_id", "c1"},
         {"expected_revision", "r1"},
         {"reviewed_variant_id", "v0"},
         {"choice", {{"kind", "merge"}, {"variant_id", "v"}, {"markdown", "m"}, {"metadata_source", "remote"}}}}},
       {"related", json::array({kDecision})}});
  ASSERT_TRUE(merge.has_value()) << merge.error().message;
  const auto& choice = std::get<MergeChoice>(merge->decision.choice);
  EXPECT_EQ(choice.metadata_source, ConflictSide::Remote);
  EXPECT_EQ(choice.related_source, std::nullopt);
  EXPECT_FALSE(choice.automatic);
  EXPECT_EQ(merge->related.size(), 1u);

  auto later = decode_conflict_choice({{"kind", "later"}, {"note", 1}});
  ASSERT_TRUE(later.has_value()) << later.error().message;
  EXPECT_EQ(choice_kind(*later), ConflictChoiceKind::Later);
  auto positional = decode_conflict_choice(json::array({"remote", "v9"}));
  ASSERT_TRUE(positional.has_value()) << positional.error().message;
  EXPECT_EQ(std::get<TakeRemoteChoice>(*positional).variant_id, "v9");
}

TEST(ConflictPreviewRequestDecoding, Refusals) {
  const auto with_choice = [](json choice) {
    json d = kDecision;
    d["choice"] = std::move(choice);
    return json{{"decision", d}};
  };
  json bad_related = {{"decision", kDecision}, {"related", json::array({kDecision, {{"conflict_id", "c2"}}})}};
  struct Case {
    const char* name;
    json arguments;
    const char* path;
    const char* error_part;
  };
  const Case cases[] = {
      {"null related", {{"decision", kDecision}, {"related", nullptr}}, "related", "null"},
      {"unknown key", {{"decision", kDecision}, {"extra", 1}}, "extra", "extra"},
      {"missing decision", json::object(), ".", "decision"},
      {"empty array", json::array(), ".", "0"},
      {"three elements", json::array({kDecision, json::array(), 1}), ".", "3"},
      {"string arguments", "x", ".", "string"},
      {"merge without metadata_source",
       with_choice({{"kind", "merge"}, {"variant_id", "v"}, {"markdown", "m"}}), "decision.choice", "metadata_source"},
      {"remote without variant", with_choice({{"kind", "remote"}}), "decision.choice", "variant_id"},
      {"remote with unknown key", with_choice({{"kind", "remote"}, {"variant_id", "v"}, {"note", 1}}),
       "decision.choice", "note"},
      {"capital kind", with_choice({{"kind", "Local"}}), "decision.choice.kind", "Local"},
      {"missing kind", with_choice({{"variant_id", "v"}}), "decision.choice", "kind"},
      {"related element", bad_related, "related[1]", "expected_revision"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = decode_conflict_preview_request(c.arguments);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().code, core::ErrorCode::InvalidArgument);
    EXPECT_EQ(got.error().message, "Arguments do not match the operation schema");
    EXPECT_FALSE(got.error().retryable);
    EXPECT_EQ(got.error().details["argument_path"], c.path);
    const std::string text = got.error().details["argument_error"].get<std::string>();
    EXPECT_NE(text.find(c.error_part), std::string::npos) << text;
  }
}

TEST(ConflictDecisionDecoding, PathsArePrefixed) {
  auto one = decode_conflict_decision({{"conflict_id", "c"}}, "decision");
  ASSERT_FALSE(one.has_value());
  EXPECT_EQ(one.error().path, "decision");
  auto nested = decode_conflict_decision({{"conflict_id", "c"}, {"expected_revision", 5}, {"choice", {{"kind", "local"}}}}, "related[1]");
  ASSERT_FALSE(nested.has_value());
  EXPECT_EQ(nested.error().path, "related[1].expected_revision");
  auto list = decode_conflict_decisions(json::array({kDecision, {{"conflict_id", 1}}}), "related");
  ASSERT_FALSE(list.has_value());
  EXPECT_EQ(list.error().path, "related[1].conflict_id");
}

ConflictImpact impact_of(const char* conflict_id) {
  ConflictImpact impact;
  impact.conflict_id = conflict_id;
  impact.owner = {ConflictDocumentKind::Category, "cat-1"};
  impact.choice = ConflictChoiceKind::Merge;
  impact.body_changes = true;
  impact.before_body_bytes = 3;
  impact.before_body_digest = core::sha256_hex("abc");
  return impact;
}

TEST(ConflictPreviewWriting, ObjectsAndToken) {
  const ConflictDecision decision = decode_conflict_decision(kDecision, "decision").value();
  EXPECT_EQ(core::json::write_compact(serialize_conflict_decision(decision)),
            R"({"choice":{"kind":"later"},"conflict_id":"c1","expected_revision":"r1"})");
  EXPECT_EQ(conflict_choice_kind_name(ConflictChoiceKind::Delete), "delete");

  ConflictPreview preview;
  preview.impacts = {impact_of("c1")};
  preview.observed_conflicts = {{"c1", "r1"}};
  preview.preview_token = conflict_preview_token("client", decision, {}, preview.impacts, preview.observed_conflicts);
  EXPECT_EQ(
      core::json::write_compact(serialize_conflict_preview(preview)),
      R"({"impacts":[{"after_body_bytes":null,"after_body_digest":null,"before_body_bytes":3,"before_body_digest":")" +
          core::sha256_hex("abc") +
          R"(","body_changes":true,"choice":"merge","conflict_id":"c1","creates_copy":false,"deletes_local":false,)"
          R"("owner":{"kind":"category","resource_id":"cat-1"},"related_data_changes":false,)"
          R"("settings_changes":false,"writes_provider":false}],"observed_conflicts":[{"conflict_id":"c1",)"
          R"("revision":"r1"}],"preview_token":")" +
          preview.preview_token + R"("})");

  const std::string expected_token =
      "resolution:" +
      core::sha256_hex(core::json::write_compact(json::array(
          {"client", serialize_conflict_decision_pair(decision, {}), serialize_conflict_impacts(preview.impacts),
           serialize_conflict_observations(preview.observed_conflicts)})));
  EXPECT_EQ(preview.preview_token, expected_token);
  EXPECT_EQ(preview.preview_token.size(), 11u + 64u);

  // The token changes with the client, any decision field, any impact and any observed revision.
  ConflictDecision other_variant = decision;
  other_variant.reviewed_variant_id = "v1";
  ConflictImpact other_impact = impact_of("c1");
  other_impact.settings_changes = true;
  const std::string tokens[] = {
      conflict_preview_token("client-2", decision, {}, preview.impacts, preview.observed_conflicts),
      conflict_preview_token("client", other_variant, {}, preview.impacts, preview.observed_conflicts),
      conflict_preview_token("client", decision, {decision}, preview.impacts, preview.observed_conflicts),
      conflict_preview_token("client", decision, {}, {other_impact}, preview.observed_conflicts),
      conflict_preview_token("client", decision, {}, preview.impacts, {{"c1", "r2"}}),
  };
  for (const std::string& token : tokens) EXPECT_NE(token, preview.preview_token);
  EXPECT_EQ(conflict_preview_token("client", decision, {}, preview.impacts, preview.observed_conflicts),
            preview.preview_token);
}

}  // namespace
}  // namespace quillet::application_api
