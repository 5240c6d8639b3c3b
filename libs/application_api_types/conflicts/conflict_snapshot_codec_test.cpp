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

constexpr const char* kPresentConflictVariantText =
    R"({"variant_id":"v1","source":"local","label":"Local","version":"1","verified":true,"truncated":false,)"
    R"("mergeable":true,"body_bytes":10,"body_digest":"d","metadata_bytes":null,"metadata_digest":null,)"
    R"("attachment_count":0})";

// `missing` stands first, reads as false when absent and is written only when true; the array form may end
// before it only at its own position.
TEST(ConflictSnapshotCodec, ReadsVariantsAndOwners) {
  test_support::expect_canonical_texts<ConflictVariant>({
      {kPresentConflictVariantText, kPresentConflictVariantText},
      {R"({"missing":false,"variant_id":"v1","source":{"local":null},"label":"Local","version":"1",)"
       R"("verified":true,"truncated":false,"mergeable":true,"body_bytes":10,"body_digest":"d",)"
       R"("attachment_count":0})",
       kPresentConflictVariantText},
      {R"([false,"v1","local","Local","1",true,false,true,10,"d",null,null,0])", kPresentConflictVariantText},
      {R"([true,"v2","provider","Cloud","",false,false,false,0,"",4,"md",2])",
       R"({"missing":true,"variant_id":"v2","source":"provider","label":"Cloud","version":"","verified":false,)"
       R"("truncated":false,"mergeable":false,"body_bytes":0,"body_digest":"","metadata_bytes":4,)"
       R"("metadata_digest":"md","attachment_count":2})"},
  });
  test_support::expect_canonical_texts<ConflictOwner>({
      {R"({"kind":{"tag":null},"resource_id":"t"})", R"({"kind":"tag","resource_id":"t"})"},
      {R"(["category","c"])", R"({"kind":"category","resource_id":"c"})"},
  });
  EXPECT_EQ(json::write_compact(json::to_value(ConflictOwner{ConflictDocumentKind::Category, "c"})),
            R"({"kind":"category","resource_id":"c"})");
  auto none = json::decode_value<std::vector<ConflictVariant>>(test_support::parse_case("[]"));
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  test_support::expect_names_round_trip<ConflictDocumentKind>();
  test_support::expect_names_round_trip<ConflictVariantSource>();
  test_support::expect_names_round_trip<ConflictSource>();
  test_support::expect_names_round_trip<ConflictKind>();
  test_support::expect_names_round_trip<ConflictChoiceKind>();
}

TEST(ConflictSnapshotCodec, RefusesVariantsAndOwners) {
  const auto variant_with = [](const std::string& missing) {
    return R"({"missing":)" + missing +
           R"(,"variant_id":"v1","source":"local","label":"L","version":"1","verified":true,"truncated":false,)"
           R"("mergeable":true,"body_bytes":10,"body_digest":"d","attachment_count":0})";
  };
  test_support::expect_refusals<ConflictVariant>({
      {variant_with("null"), "invalid type: null, expected a boolean", "missing"},
      {variant_with("false").substr(0, variant_with("false").size() - 1) + R"(,"note":1})",
       "unknown field `note`, expected one of `missing`, `variant_id`, `source`, `label`, `version`, `verified`, "
       "`truncated`, `mergeable`, `body_bytes`, `body_digest`, `metadata_bytes`, `metadata_digest`, "
       "`attachment_count`",
       "note"},
      {R"({"source":"remote"})",
       "unknown variant `remote`, expected one of `local`, `previous`, `provider`, `base`, `agent`, `saved`",
       "source"},
      {"[]", "invalid length 1, expected struct ConflictVariant with 13 elements", "."},
      {R"([false,"v1","local","Local","1",true,false,true,10,"d",null,null])",
       "invalid length 12, expected struct ConflictVariant with 13 elements", "."},
      {"null", "invalid type: null, expected struct ConflictVariant", "."},
  });
  test_support::expect_refusals<std::vector<ConflictVariant>>({
      {"{}", "invalid type: map, expected a sequence", "."},
      {"[[]]", "invalid length 1, expected struct ConflictVariant with 13 elements", "[0]"},
  });
  test_support::expect_refusals<ConflictOwner>({
      {R"({"kind":"note","resource_id":"n"})",
       "unknown variant `note`, expected one of `memo`, `folder`, `tag`, `category`, `report`", "kind"},
      {R"({"kind":{"tag":null,"memo":null},"resource_id":"n"})",
       "invalid value: map, expected map with a single key", "kind"},
      {R"({"kind":"memo","resource_id":"m","title":""})", "unknown field `title`, expected `kind` or `resource_id`",
       "title"},
  });
}

constexpr const char* kConflictSnapshotText =
    R"({"conflict_id":"c","revision":"r","source":"sync","kind":"previous","owner":{"kind":"memo","resource_id":"m"},)"
    R"("title":"T","local_available":true,"available_choices":[],"variants":[],"base_variant_id":null,)"
    R"("automatic_merge_available":false,"related_deletions":[]})";

std::string conflict_snapshot_without(const std::string& dropped_key, const std::string& extra = "") {
  json::Json value = test_support::parse_case(kConflictSnapshotText);
  value.erase(dropped_key);
  std::string text = json::write_compact(value);
  if (!extra.empty()) text = text.substr(0, text.size() - 1) + "," + extra + "}";
  return text;
}

TEST(ConflictSnapshotCodec, ReadsSnapshots) {
  test_support::expect_canonical_texts<ConflictSnapshot>({
      {kConflictSnapshotText, kConflictSnapshotText},
      {conflict_snapshot_without("base_variant_id"), kConflictSnapshotText},
      {conflict_snapshot_without("kind", R"("kind":{"previous":null})"), kConflictSnapshotText},
      {R"(["c","r","sync","previous",["memo","m"],"T",true,[],[],null,false,[]])", kConflictSnapshotText},
      {R"(["c","r","editing","invalid_copy",["report","p"],"",false,["local",{"merge":null}],)"
       R"([[true,"v","agent","A","2",true,true,true,1,"b",null,null,0]],"v",true,[["d",["o1","o1"]]]])",
       R"({"conflict_id":"c","revision":"r","source":"editing","kind":"invalid_copy",)"
       R"("owner":{"kind":"report","resource_id":"p"},"title":"","local_available":false,)"
       R"("available_choices":["local","merge"],"variants":[{"missing":true,"variant_id":"v","source":"agent",)"
       R"("label":"A","version":"2","verified":true,"truncated":true,"mergeable":true,"body_bytes":1,)"
       R"("body_digest":"b","metadata_bytes":null,"metadata_digest":null,"attachment_count":0}],)"
       R"("base_variant_id":"v","automatic_merge_available":true,)"
       R"("related_deletions":[{"dependency_conflict_id":"d","owner_conflict_ids":["o1","o1"]}]})"},
  });
  const auto snapshot = test_support::decode_case<ConflictSnapshot>(kConflictSnapshotText);
  EXPECT_EQ(json::write_compact(json::to_value(snapshot)),
            R"({"automatic_merge_available":false,"available_choices":[],"base_variant_id":null,)"
            R"("conflict_id":"c","kind":"previous","local_available":true,"owner":{"kind":"memo","resource_id":"m"},)"
            R"("related_deletions":[],"revision":"r","source":"sync","title":"T","variants":[]})");
}

TEST(ConflictSnapshotCodec, RefusesSnapshots) {
  const std::string kinds =
      "expected one of `previous`, `changed_copies`, `missing_local`, `missing_remote`, `provider_copies`, "
      "`invalid_copy`";
  test_support::expect_refusals<ConflictSnapshot>({
      {conflict_snapshot_without("title", R"("zz":1)"),
       "unknown field `zz`, expected one of `conflict_id`, `revision`, `source`, `kind`, `owner`, `title`, "
       "`local_available`, `available_choices`, `variants`, `base_variant_id`, `automatic_merge_available`, "
       "`related_deletions`",
       "zz"},
      {conflict_snapshot_without("local_available"), "missing field `local_available`", "."},
      {conflict_snapshot_without("local_available", R"("local_available":1)"), "invalid type: integer `1`, expected a boolean",
       "local_available"},
      {conflict_snapshot_without("local_available", R"("local_available":"yes")"),
       "invalid type: string \"yes\", expected a boolean", "local_available"},
      {conflict_snapshot_without("kind", R"("kind":{"previous":1})"), "invalid type: integer `1`, expected unit",
       "kind.previous"},
      {conflict_snapshot_without("kind", R"("kind":"Previous")"), "unknown variant `Previous`, " + kinds, "kind"},
      {conflict_snapshot_without("available_choices", R"("available_choices":"local")"),
       "invalid type: string \"local\", expected a sequence", "available_choices"},
      {conflict_snapshot_without("available_choices", R"("available_choices":["Local"])"),
       "unknown variant `Local`, expected one of `local`, `remote`, `both`, `later`, `delete`, `merge`",
       "available_choices[0]"},
      {conflict_snapshot_without("owner", R"("owner":{"kind":"memo","resource_id":"m","x":1})"),
       "unknown field `x`, expected `kind` or `resource_id`", "owner.x"},
      {conflict_snapshot_without("related_deletions", R"("related_deletions":[{"dependency_conflict_id":"d"}])"),
       "missing field `owner_conflict_ids`", "related_deletions[0]"},
      {conflict_snapshot_without("related_deletions", R"("related_deletions":[["d"]])"),
       "invalid length 1, expected struct ConflictDeletionGroup with 2 elements", "related_deletions[0]"},
      {R"(["c","r","sync","previous",["memo","m"],"T",true,[],[],null,false])",
       "invalid length 11, expected struct ConflictSnapshot with 12 elements", "."},
      {R"(["c","r","sync","previous",["memo","m"],"T",true,[],[],null,false,[],null])",
       "invalid length 13, expected fewer elements in array", "."},
      {R"("c")", "invalid type: string \"c\", expected struct ConflictSnapshot", "."},
  });
  // Both `revision` and `title` absent: the earlier one is named.
  json::Json neither = test_support::parse_case(kConflictSnapshotText);
  neither.erase("revision");
  neither.erase("title");
  test_support::expect_refusals<ConflictSnapshot>({{json::write_compact(neither), "missing field `revision`", "."}});
}

}  // namespace
}  // namespace quillet::application_api_types
