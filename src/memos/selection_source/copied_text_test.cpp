#include "memos/selection_source/copied_text.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/parse.h"
#include "core/json/write.h"

namespace quillet::memos {
namespace {

using ::testing::StartsWith;
using Json = nlohmann::json;

const IdMap kSelections = {{"s1", "n1"}, {"s2", "n2"}, {"s3", "n3"}};
const IdMap kPlans = {{"p1", "q1"}};

// Renames "a.png" wherever it stands; the memo files' renaming stands behind this hook in the application.
std::string fake_rename(std::string_view text, const IdMap& renames) {
  std::string out(text);
  for (const auto& [from, to] : renames) {
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
      out.replace(at, from.size(), to);
  }
  return out;
}

TEST(RemapAnnotationIds, CarriesTheCopysIdsAndDropsLinks) {
  struct Case {
    const char* name;
    std::string text;
    IdMap plans;
    std::string expected;
  };
  const Case cases[] = {
      {"all attribute kinds",
       "A [x]{#s1 .memo-annotation data-linked-memo=\"m\" data-plan=\"p1\" data-comment=\"c}\" "
       "data-linked-annotation=\"z\"} B",
       kPlans, "A [x]{#n1 .memo-annotation data-plan=\"q1\" data-comment=\"c}\"} B"},
      {"a plan the copy does not have", "[x]{#s1 .memo-annotation data-plan=\"p9\"}", kPlans,
       "[x]{#n1 .memo-annotation}"},
      {"a draft copy has no plans", "[x]{#s1 .memo-annotation data-plan=\"p1\" data-comments=\"[]\"}", {},
       "[x]{#n1 .memo-annotation data-comments=\"[]\"}"},
      {"a plan written with an escape is found and written canonically",
       "[x]{#s1 .memo-annotation\tdata-plan=\"\\u0070\\u0031\"}", kPlans, "[x]{#n1 .memo-annotation data-plan=\"q1\"}"},
      {"a new plan id that needs escaping", "[x]{#s1 .memo-annotation data-plan=\"p1\"}", {{"p1", "q\"1"}},
       "[x]{#n1 .memo-annotation data-plan=\"q\\\"1\"}"},
      {"nested spans and several blocks",
       "[a [b]{#s2 .memo-annotation data-linked-memo=\"m\"} c]{#s1 .memo-annotation}\n\n[d]{#s1 .memo-annotation}",
       kPlans, "[a [b]{#n2 .memo-annotation} c]{#n1 .memo-annotation}\n\n[d]{#n1 .memo-annotation}"},
      {"code is not touched", "`[x]{#zz .memo-annotation}` [y]{#s3 .memo-annotation}", kPlans,
       "`[x]{#zz .memo-annotation}` [y]{#n3 .memo-annotation}"},
      {"spans side by side, the links of one removed one after the other",
       "[a]{#s1 .memo-annotation data-linked-memo=\"m\" data-linked-annotation=\"z\"}[b]{#s2 .memo-annotation "
       "data-plan=\"p1\"}",
       kPlans, "[a]{#n1 .memo-annotation}[b]{#n2 .memo-annotation data-plan=\"q1\"}"},
      {"no spans", "plain", kPlans, "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto remapped = remap_annotation_ids(c.text, kSelections, c.plans);
    ASSERT_TRUE(remapped.has_value()) << remapped.error().message();
    EXPECT_EQ(*remapped, c.expected);
  }

  auto missing = remap_annotation_ids("[x]{#s1 .memo-annotation} [y]{#s9 .memo-annotation}", kSelections, kPlans);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "Selection mapping missing");
  auto malformed = remap_annotation_ids("[x]{#s1 .memo-annotation data-plan='p1'}", kSelections, kPlans);
  ASSERT_FALSE(malformed.has_value());
  EXPECT_EQ(malformed.error().message(), "Annotation attributes require JSON strings");
}

// A thousand pieces of text whose ids and plans get longer, shorter or removed: the long text comes out as its
// pieces remapped one by one, one after the other.
TEST(RemapAnnotationIds, ALongTextIsRemappedPieceByPiece) {
  constexpr int kPieces = 1000;
  IdMap selections;
  const IdMap plans = {{"p0", "plan-zero"}, {"p1", "q"}};  // p2 is not copied
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < kPieces; ++i) {
    selections[fmt::format("s{}", i)] = fmt::format("selection-{}", i);
    selections[fmt::format("s{}-inner", i)] = fmt::format("t{}", i);
    text += fmt::format(
        "{0} \u00e9 [a [b]{{#s{0}-inner .memo-annotation data-linked-memo=\"m\"}} c]{{#s{0} .memo-annotation "
        "data-plan=\"p{1}\" data-comment=\"}}\"}} d\n\n",
        i, i % 3);
    const std::string plan = i % 3 == 2 ? "" : fmt::format(" data-plan=\"{}\"", plans.at(fmt::format("p{}", i % 3)));
    expected.push_back(
        fmt::format("{0} \u00e9 [a [b]{{#t{0} .memo-annotation}} c]{{#selection-{0} .memo-annotation{1} "
                    "data-comment=\"}}\"}} d\n\n",
                    i, plan));
  }
  auto remapped = remap_annotation_ids(text, selections, plans);
  ASSERT_TRUE(remapped.has_value()) << remapped.error().message();
  std::size_t at = 0;
  for (int i = 0; i < kPieces; ++i) {
    ASSERT_EQ(remapped->substr(at, expected[i].size()), expected[i]) << "piece " << i;
    at += expected[i].size();
  }
  EXPECT_EQ(at, remapped->size());
}

TEST(UnwrapBareAnnotations, KeepsSelectionsWithAPlanOrANonBlankComment) {
  const std::string text =
      "[plain]{#a .memo-annotation} [commented]{#b .memo-annotation data-comment=\"note\"} "
      "[blank]{#c .memo-annotation data-comment=\" \\t\"} [planned]{#d .memo-annotation} "
      "[talk]{#e .memo-annotation data-comments=\"[{\\\"id\\\":\\\"m\\\",\\\"text\\\":\\\"hi\\\"}]\"}\n\n"
      "[plain again]{#a .memo-annotation}";
  auto unwrapped = unwrap_bare_annotations(text, {"d"});
  ASSERT_TRUE(unwrapped.has_value()) << unwrapped.error().message();
  EXPECT_EQ(*unwrapped,
            "plain [commented]{#b .memo-annotation data-comment=\"note\"} blank [planned]{#d .memo-annotation} "
            "[talk]{#e .memo-annotation data-comments=\"[{\\\"id\\\":\\\"m\\\",\\\"text\\\":\\\"hi\\\"}]\"}\n\n"
            "plain again");

  auto inconsistent = unwrap_bare_annotations("[x]{#a .memo-annotation data-comment=\"c\"} [y]{#a .memo-annotation}", {});
  ASSERT_FALSE(inconsistent.has_value());
  EXPECT_EQ(inconsistent.error().message(), "Logical selection has conflicting comments across blocks");
}

// Selections are unwrapped one after another: unwrapping one can turn the text around a later one into raw HTML or
// code, where that one's markup is no span any more and stays. Unwrapping all of them in one pass would remove it.
TEST(UnwrapBareAnnotations, EachSelectionIsUnwrappedInTheTextTheEarlierOnesLeave) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"the first unwrapped opens an HTML tag around the second",
       "[<]{#a .memo-annotation}b title=\"[q]{#b .memo-annotation}\">", "<b title=\"[q]{#b .memo-annotation}\">"},
      {"the same, the other way round", "[<]{#b .memo-annotation}b title=\"[q]{#a .memo-annotation}\">",
       "<b title=\"q\">"},
      {"the first unwrapped takes a backtick away, and the next two pair around the second",
       "[p]{#a .memo-annotation data-plan=\"`\"} `y [q]{#b .memo-annotation} `", "p `y [q]{#b .memo-annotation} `"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto unwrapped = unwrap_bare_annotations(c.text, {});
    ASSERT_TRUE(unwrapped.has_value()) << unwrapped.error().message();
    EXPECT_EQ(*unwrapped, c.expected);
  }
}

TEST(RewriteCopiedText, RemapsThenUnwrapsThenRenamesAttachments) {
  const std::string text =
      "![p](a.png) [kept]{#s1 .memo-annotation data-plan=\"p1\"} [gone]{#s2 .memo-annotation data-plan=\"p9\"}";
  auto rewritten = rewrite_copied_text(text, kSelections, kPlans, {"n1"}, {{"a.png", "b.png"}}, &fake_rename);
  ASSERT_TRUE(rewritten.has_value()) << rewritten.error().message();
  EXPECT_EQ(*rewritten, "![p](b.png) [kept]{#n1 .memo-annotation data-plan=\"q1\"} gone");

  // Without spans only the references change; without renames the renaming is never asked for.
  auto plain = rewrite_copied_text("see [f](a.png)", kSelections, kPlans, {}, {{"a.png", "b.png"}}, &fake_rename);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(*plain, "see [f](b.png)");
  RenameAttachmentReferences never = [](std::string_view, const IdMap&) -> std::string {
    ADD_FAILURE() << "renaming asked for without renames";
    return {};
  };
  auto unrenamed = rewrite_copied_text("see [f](a.png)", kSelections, kPlans, {}, {}, never);
  ASSERT_TRUE(unrenamed.has_value());
  EXPECT_EQ(*unrenamed, "see [f](a.png)");
}

TEST(PlanSelectionIds, MapsTheSelectionsThatPlansPointTo) {
  auto plans = *core::json::parse(
      R"([{"id":"p1","selection_id":"s2"},{"id":"p2","selection_id":null},{"id":"p3"},"odd",{"selection_id":5},)"
      R"({"id":"p4","selection_id":"s1"}])");
  auto ids = plan_selection_ids(plans, kSelections);
  ASSERT_TRUE(ids.has_value());
  EXPECT_EQ(*ids, (std::set<std::string>{"n1", "n2"}));

  auto missing = plan_selection_ids(*core::json::parse(R"([{"selection_id":"s9"}])"), kSelections);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "Plan selection mapping missing");
}

TEST(AnchoredSelectionIds, CollectsSpanIdsOfAllTexts) {
  EXPECT_EQ(anchored_selection_ids({"[x]{#a .memo-annotation} `[y]{#b .memo-annotation}`", "",
                                    "[z]{#c .memo-annotation data-plan='bad'} [w]{#a .memo-annotation}"}),
            (std::set<std::string>{"a", "c"}));
}

TEST(CopySelectionMetadata, KeepsAnchoredSelectionsAndReidentifiesPlans) {
  const CopiedSelectionMaps maps{kSelections, {{"p1", "q1"}, {"p2", "q2"}}, {"n1"}, {{"a.png", "b.png"}}};
  Json metadata = *core::json::parse(R"j({
    "memo": {"id": "m1", "source_text": "[y]{#n2 .memo-annotation data-comment=\"c\"}", "processed_text": null},
    "selections": [
      {"id": "s1", "memo_id": "m1", "selected_text": "see ![p](a.png)", "created_at": "old", "updated_at": "old",
       "extra": 1},
      {"id": "s2", "memo_id": "m1", "selected_text": "y", "created_at": "old", "updated_at": "old"},
      {"id": "s3", "memo_id": "m1", "selected_text": "gone", "created_at": "old", "updated_at": "old"}
    ],
    "plans": [
      {"id": "p1", "owner_memo_id": "m1", "selection_id": "s1", "due_date": "2024-05-01", "created_at": "old",
       "updated_at": "old", "completions": ["2024-05-01"]},
      {"id": "p2", "owner_memo_id": "m1", "selection_id": null, "created_at": "old", "updated_at": "old",
       "completions": []}
    ],
    "links": [{"memo": "m9"}],
    "selectionLinks": [{"a": "s1", "b": "t1"}],
    "tags": ["keep"]
  })j");
  auto done = copy_selection_metadata(metadata, "[x]{#n1 .memo-annotation data-plan=\"q1\"}", maps, "copy-m", "now",
                                      &fake_rename);
  ASSERT_TRUE(done.has_value()) << done.error().message();
  EXPECT_EQ(core::json::write_compact(metadata),
            R"({"links":[],"memo":{"id":"m1","processed_text":null,)"
            R"("source_text":"[y]{#n2 .memo-annotation data-comment=\"c\"}"},)"
            R"("plans":[{"completions":[],"created_at":"now","due_date":"2024-05-01","id":"q1",)"
            R"("owner_memo_id":"copy-m","selection_id":"n1","updated_at":"now"},)"
            R"({"completions":[],"created_at":"now","id":"q2","owner_memo_id":"copy-m","selection_id":null,)"
            R"("updated_at":"now"}],)"
            R"("selectionLinks":[],)"
            R"("selections":[{"created_at":"now","extra":1,"id":"n1","memo_id":"copy-m",)"
            R"j("selected_text":"see ![p](b.png)","updated_at":"now"},)j"
            R"({"created_at":"now","id":"n2","memo_id":"copy-m","selected_text":"y","updated_at":"now"}],)"
            R"("tags":["keep"]})");
}

TEST(CopySelectionMetadata, FailsWithoutChangingTheMetadata) {
  const CopiedSelectionMaps maps{kSelections, kPlans, {}, {}};
  struct Case {
    const char* metadata;
    const char* message;
  };
  const Case cases[] = {
      {R"({"selections":[{"id":"s1","selected_text":5}],"plans":[]})", "Invalid selected text"},
      {R"({"selections":[{"id":"s1"}],"plans":[]})", "Invalid selected text"},
      {R"({"selections":[],"plans":[{"id":"p1","selection_id":"s9"}]})", "Plan selection mapping missing"},
      {R"({"selections":[{"id":"s1","selected_text":"[x]{#s9 .memo-annotation}"}],"plans":[]})",
       "Selection mapping missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Json metadata = *core::json::parse(c.metadata);
    const Json before = metadata;
    auto done = copy_selection_metadata(metadata, "[x]{#n1 .memo-annotation}", maps, "copy-m", "now", &fake_rename);
    ASSERT_FALSE(done.has_value());
    EXPECT_THAT(done.error().message(), StartsWith(c.message));
    EXPECT_TRUE(core::json::json_equal(metadata, before));
  }
}

}  // namespace
}  // namespace quillet::memos
