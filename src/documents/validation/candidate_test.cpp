#include "documents/validation/candidate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/sqlite.h"
#include "documents/projection/projection.h"
#include "documents/test_store.h"
#include "documents/validation/test_support.h"

namespace quillet::documents {
namespace {

using application_api_types::DialectReport;
using application_api_types::RenderedSelection;
using core::ErrorCode;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using validation_testing::agreeing_report;
using validation_testing::expect_api_error;

std::string span(std::string_view inner, std::string_view id, std::string_view attributes = "") {
  return "[" + std::string(inner) + "]{#" + std::string(id) + " .memo-annotation" + std::string(attributes) + "}";
}

core::ApiError api(ErrorCode code, const char* message, bool retryable = false) {
  return core::ApiError::make(code, message, retryable);
}

const core::ApiError kRemoved =
    api(ErrorCode::RelatedDataLoss, "Replacement would remove a selection. Use the selection lifecycle operation");
const core::ApiError kForeign = api(ErrorCode::ValidationFailed, "Selection belongs to another memo");
const core::ApiError kMalformed = api(ErrorCode::ValidationFailed, "New or changed annotation syntax is malformed");
const core::ApiError kInconsistent =
    api(ErrorCode::ValidationFailed, "Logical selection has malformed or inconsistent comment attributes");
const core::ApiError kNewSelection =
    api(ErrorCode::ValidationFailed,
        "A new selection requires a plan, nonempty comment or link. Create its concrete action atomically");
const core::ApiError kComment =
    api(ErrorCode::RelatedDataLoss, "Comment would change or disappear; use comments.set/remove");
const core::ApiError kEditor =
    api(ErrorCode::ValidationFailed, "Installed editor did not retain annotation identities and comments");
const core::ApiError kAttributes =
    api(ErrorCode::ValidationFailed, "Plan and link attributes are owned by their domain operations");

class CandidateValidation : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.memo({.id = "m1", .content = "memo one"});
    store_.memo({.id = "m2", .content = "memo two"});
    store_.exec(
        "INSERT INTO memo_selections (id, memo_id, created_at, updated_at) VALUES "
        "('foreign', 'm2', 't', 't'), ('planned', 'm1', 't', 't'), ('linked', 'm1', 't', 't'), "
        "('other-end', 'm2', 't', 't');"
        "INSERT INTO memo_plans (id, owner_memo_id, selection_id, kind, created_at, updated_at) "
        "VALUES ('p1', 'm1', 'planned', 'reminder', 't', 't');"
        "INSERT INTO memo_selection_connections (selection_a_id, selection_b_id) VALUES ('linked', 'other-end');");
  }

  core::Result<void> validate(std::string_view current, std::string_view candidate,
                              const CandidateAllowances& allowances = {},
                              std::optional<std::vector<DialectReport>> reports = std::nullopt,
                              const std::optional<Document>& reviewed = std::nullopt,
                              const std::vector<std::string>& extra = {}) {
    if (!reports) reports = std::vector<DialectReport>{agreeing_report(candidate)};
    return validate_memo_text_candidate(store_.db(), "m1", current, candidate, *reports, allowances, reviewed, extra);
  }

  test_support::TestStore store_;
};

TEST_F(CandidateValidation, InstalledEditorReportIsRequired) {
  const core::ApiError unavailable =
      api(ErrorCode::CapabilityUnavailable, "Installed dialect validation is unavailable", true);
  expect_api_error(validate("same", "same", {}, std::vector<DialectReport>{}), unavailable);
  expect_api_error(validate("old", "new", {}, std::vector<DialectReport>{agreeing_report("old")}), unavailable);
  // The first report with the candidate's digest is the one compared with the text.
  DialectReport stale = agreeing_report("new " + span("a", "s1", " data-comment=\"c\""));
  stale.selections.clear();
  const std::string candidate = "new " + span("a", "s1", " data-comment=\"c\"");
  expect_api_error(
      validate("", candidate, {}, std::vector<DialectReport>{agreeing_report("x"), stale, agreeing_report(candidate)}),
      kEditor);
  EXPECT_TRUE(validate("", candidate, {}, std::vector<DialectReport>{agreeing_report(candidate), stale}).has_value());
}

TEST(CandidateValidationWithoutStore, UnchangedTextRunsNoQuery) {
  // A connection without any table: any query would fail.
  core::Connection empty = core::Connection::open(":memory:").value();
  const std::string text = "text " + span("a", "s1") + " <div>x</div> ![a](a.png)";
  EXPECT_TRUE(
      validate_memo_text_candidate(empty, "m1", text, text, {agreeing_report(text)}, {}, std::nullopt, {}).has_value());
  const std::string changed = text + " more";
  auto result =
      validate_memo_text_candidate(empty, "m1", text, changed, {agreeing_report(changed)}, {}, std::nullopt, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(core::find_api_error(result.error()), nullptr);
  EXPECT_THAT(result.error().full_text(), ::testing::HasSubstr("no such table"));
}

TEST_F(CandidateValidation, EachStepRefusesItsOwnFault) {
  const std::string commented = span("a", "s1", " data-comment=\"c\"");
  const std::string conflict =
      span("a", "s1", " data-comment=\"one\"") + "\n\n" + span("b", "s1", " data-comment=\"two\"");
  const std::string stray = "x]{.memo-annotation}";  // annotation-like, but no span
  const std::string unknown_attribute = span("u", "s9", " data-bogus=\"1\"");
  // One fragment: the second block lies inside the first, which runs to the end of the line.
  const std::string folded = "a ]{#x .memo-annotation ]{#y .memo-annotation\nnext";

  struct Case {
    const char* name;
    std::string current;
    std::string candidate;
    core::ApiError expected;
    std::function<void(DialectReport&)> edit_report = nullptr;
  };
  const Case cases[] = {
      {"selections kept: a selection disappears", "keep " + commented, "keep a", kRemoved},
      {"selections kept: one of two disappears", commented + " " + span("b", "s2", " data-comment=\"d\""),
       commented + " b", kRemoved},
      {"selections of other memos: the id belongs to another memo, even when the current text has it",
       span("f", "foreign", " data-comment=\"c\""), span("f", "foreign", " data-comment=\"c\"") + " more", kForeign},
      {"annotation syntax: a malformed fragment is added", "plain", "plain " + unknown_attribute, kMalformed},
      {"annotation syntax: a kept malformed fragment may not be doubled", "a " + unknown_attribute,
       "a " + unknown_attribute + " " + unknown_attribute, kMalformed},
      {"annotation syntax: a comment conflict across blocks is a fragment", "plain", conflict, kMalformed},
      {"annotation syntax: an edit inside a folded fragment", folded,
       "a ]{#x .memo-annotation ]{#z .memo-annotation\nnext", kMalformed},
      {"annotation syntax: a folded fragment cut down to the block inside it", folded, "a ]{#y .memo-annotation\nnext",
       kMalformed},
      {"consistent selections: a conflict behind a kept fragment", stray, stray + "\n\n" + conflict, kInconsistent},
      {"new selections: one without anything", "", "new " + span("n", "n1"), kNewSelection},
      {"new selections: a comment of blanks is nothing", "", span("n", "n1", " data-comment=\" \\t\""), kNewSelection},
      {"new selections: an empty discussion is nothing", "", span("n", "n1", " data-comments=\"[]\""), kNewSelection},
      {"comments kept: a comment changes", "x " + commented, "x " + span("a", "s1", " data-comment=\"changed\""),
       kComment},
      {"comments kept: a comment disappears", "x " + commented, "x " + span("a", "s1"), kComment},
      {"editor report: a selection is missing", "x " + commented, "y " + commented, kEditor,
       [](DialectReport& r) { r.selections.clear(); }},
      {"editor report: another comment", "x " + commented, "y " + commented, kEditor,
       [](DialectReport& r) { r.selections[0].comment = "other"; }},
      {"editor report: no comment", "x " + commented, "y " + commented, kEditor,
       [](DialectReport& r) { r.selections[0].comment = std::nullopt; }},
      {"editor report: one selection more", "x " + commented, "y " + commented, kEditor,
       [](DialectReport& r) {
         r.selections.push_back({"s0", std::nullopt});
       }},
      {"plan and link attributes: a plan attribute is added", "x " + commented,
       "x " + span("a", "s1", " data-comment=\"c\" data-plan=\"p1\""), kAttributes},
      {"plan and link attributes: a plan attribute is removed",
       "x " + span("a", "s1", " data-comment=\"c\" data-plan=\"p1\""), "x " + commented, kAttributes},
      {"plan and link attributes: a linked memo changes",
       span("a", "s1", " data-comment=\"c\" data-linked-memo=\"m2\""),
       span("a", "s1", " data-comment=\"c\" data-linked-memo=\"m3\""), kAttributes},
      {"plan and link attributes: a second block drops its copy of the attribute",
       span("a", "s1", " data-comment=\"c\" data-plan=\"p1\"") + "\n\n" +
           span("b", "s1", " data-comment=\"c\" data-plan=\"p1\""),
       span("a", "s1", " data-comment=\"c\" data-plan=\"p1\"") + "\n\n" + span("b", "s1", " data-comment=\"c\""),
       kAttributes},
      {"media: a new image of no attachment", "![a](a.png)", "![a](a.png) ![b](b.png)",
       api(ErrorCode::NotFound, "Attachment does not belong to this live memo")},
      {"media: new raw HTML", "text", "text <b>x</b>",
       api(ErrorCode::CapabilityUnavailable, "Changed HTML requires the supported media service", true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialectReport report = agreeing_report(c.candidate);
    if (c.edit_report) c.edit_report(report);
    auto result = validate(c.current, c.candidate, {}, std::vector<DialectReport>{report});
    ASSERT_FALSE(result.has_value());
    expect_api_error(result, c.expected);
  }
}

TEST_F(CandidateValidation, AllowancesAndPermittedEdits) {
  const std::string commented = span("a", "s1", " data-comment=\"c\"");
  const std::string planned = span("a", "s1", " data-comment=\"c\" data-plan=\"p1\"");
  const std::string conflict =
      span("a", "s1", " data-comment=\"one\"") + "\n\n" + span("b", "s1", " data-comment=\"two\"");
  const std::string unknown_attribute = span("u", "s9", " data-bogus=\"1\"");

  struct Case {
    const char* name;
    std::string current;
    std::string candidate;
    CandidateAllowances allowances;
  };
  const Case cases[] = {
      {"words around and inside selections change",
       "x " + commented,
       "y " + span("b *c*", "s1", " data-comment=\"c\""),
       {}},
      {"a removed selection goes, comment and plan with it", "x " + planned, "x a", {.removed_selection_ids = {"s1"}}},
      {"a removed selection may keep its text but lose its plan",
       "x " + planned,
       "x " + commented,
       {.removed_selection_ids = {"s1"}}},
      {"a comment set by the operation",
       "x " + commented,
       "x " + span("a", "s1", " data-comment=\"d\""),
       {.comment_change_ids = {"s1"}}},
      {"a comment removed by the operation",
       "x " + commented,
       "x " + span("a", "s1", " data-plan=\"p1\""),
       {.comment_change_ids = {"s1"}, .added_link_attributes = {{"s1", "data-plan", "p1"}}}},
      {"a comment added where there was none", "x " + span("a", "s1"), "x " + commented, {}},
      {"a new selection with a comment", "", span("n", "n1", " data-comment=\"hi\""), {}},
      {"a new selection with a discussion",
       "",
       span("n", "n1", R"( data-comments="[{\"id\":\"c1\",\"text\":\"hi\"}]")"),
       {}},
      {"a new selection the operation acts on", "", span("n", "n1"), {.action_selection_ids = {"n1"}}},
      {"a new selection with a plan row", "", span("n", "planned"), {}},
      {"a new selection with a connection row", "", span("n", "linked"), {}},
      {"an allowed plan attribute",
       "x " + commented,
       "x " + planned,
       {.added_link_attributes = {{"s1", "data-plan", "p1"}}}},
      {"a kept malformed fragment", "a " + unknown_attribute, "b " + unknown_attribute, {}},
      {"a kept folded fragment", "a ]{#x .memo-annotation ]{#y .memo-annotation\nnext",
       "b ]{#x .memo-annotation ]{#y .memo-annotation\nnext line", {}},
      {"the same comment conflict stays", conflict, conflict + "\n\nmore", {}},
      {"renamed references",
       "![a](old.png) [f](./old.png?v=1)",
       "![a](new.png) [f](./new.png?v=1) more",
       {.attachment_renames = {{"old.png", "new.png"}}}},
      {"renamed references on block quote continuation lines",
       "> ![a](\n> old.png)\n>\n> [r]:\n> old.png",
       "> ![a](\n> new.png) more\n>\n> [r]:\n> new.png",
       {.attachment_renames = {{"old.png", "new.png"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = validate(c.current, c.candidate, c.allowances);
    EXPECT_TRUE(result.has_value()) << result.error().full_text();
  }
}

TEST_F(CandidateValidation, RefusedDespiteUnrelatedAllowances) {
  const std::string planned = span("a", "s1", " data-comment=\"c\" data-plan=\"p1\"");
  // An allowance names one exact triple.
  expect_api_error(validate("x " + span("a", "s1", " data-comment=\"c\""), "x " + planned,
                            {.added_link_attributes = {{"s1", "data-plan", "p2"}}}),
                   kAttributes);
  // Changing the comment of one selection does not excuse another.
  expect_api_error(validate(span("a", "s1", " data-comment=\"c\"") + " " + span("b", "s2", " data-comment=\"d\""),
                            span("a", "s1", " data-comment=\"x\"") + " " + span("b", "s2", " data-comment=\"y\""),
                            {.comment_change_ids = {"s1"}}),
                   kComment);
  // Removing a selection does not excuse a new one.
  expect_api_error(validate(span("a", "s1"), span("a", "s2"), {.removed_selection_ids = {"s1"}}), kNewSelection);
}

TEST_F(CandidateValidation, EditorReportTakesTheLastOfARepeatedSelection) {
  const std::string text = "y " + span("a", "s1", " data-comment=\"c\"");
  DialectReport report = agreeing_report(text);
  report.selections.insert(report.selections.begin(), RenderedSelection{"s1", "stale"});
  EXPECT_TRUE(validate("x " + span("a", "s1", " data-comment=\"c\""), text, {}, std::vector{report}).has_value());
  std::swap(report.selections[0], report.selections[1]);
  expect_api_error(validate("x " + span("a", "s1", " data-comment=\"c\""), text, {}, std::vector{report}), kEditor);
}

TEST_F(CandidateValidation, MediaBaseline) {
  store_.exec(
      "INSERT INTO memo_files (id, memo_id, filename, original_name, mime_type, created_at) VALUES "
      "('f-pic', 'm1', 'pic.png', 'pic.png', 'image/png', 't'), "
      "('f-late', 'm1', 'late.png', 'late.png', 'image/png', 't')");
  store_.attachment("pic.png", "PNG");

  EXPECT_TRUE(validate("text", "text ![p](pic.png)").has_value());
  // The image stays, but the operation removes its attachment: the remaining reference is new and checked.
  EXPECT_TRUE(validate("![p](pic.png)", "![p](pic.png) more", {.removed_attachments = {"pic.png"}}).has_value());
  expect_api_error(validate("![a](a.png)", "![a](a.png) more", {.removed_attachments = {"a.png"}}),
                   api(ErrorCode::NotFound, "Attachment does not belong to this live memo"));
  // A rename that the operation does not declare leaves the new name to be checked.
  expect_api_error(validate("![a](old.png)", "![a](new.png)"),
                   api(ErrorCode::NotFound, "Attachment does not belong to this live memo"));
  // Media of the extra reference texts count as present.
  EXPECT_TRUE(validate("text", "text ![x](x.png) <b>y</b>", {}, std::nullopt, std::nullopt, {"![x](x.png)", "<b>y</b>"})
                  .has_value());
  // A pending attachment whose file is not there yet.
  expect_api_error(validate("text", "text ![l](late.png)"),
                   api(ErrorCode::NotFound, "Media attachment is unavailable"));
  EXPECT_TRUE(validate("text", "text ![l](late.png)", {.pending_attachments = {"late.png"}}).has_value());
  // The unlink routine's refusal ends the check unchanged.
  expect_api_error(validate("<img src=\"a.png\">", "<img src=\"a.png\"> more", {.removed_attachments = {"a.png"}}),
                   api(ErrorCode::CapabilityUnavailable,
                       "Remove unsupported HTML attachment references before deleting the attachment", true));
  // With a reviewed version, media resolve against its files only.
  Document reviewed = make_document("note", "m1", nlohmann::json::object(), "").value();
  reviewed.metadata["files"] = nlohmann::json::array();
  expect_api_error(validate("text", "text ![p](pic.png)", {}, std::nullopt, reviewed),
                   api(ErrorCode::NotFound, "Media is not owned by the selected reviewed version"));
}

TEST(AnnotationAttributeTriples, SortedPerOccurrence) {
  const std::string text = span("b", "s2", " data-linked-memo=\"m9\" data-plan=\"p2\"") + " " +
                           span("a", "s1", " data-comment=\"c\" data-plan=\"p1\"") + "\n\n" +
                           span("a2", "s1", " data-comment=\"c\" data-plan=\"p1\"") + " " +
                           span("z", "s0", " data-bogus=\"x\"") + " `" + span("code", "s3", " data-plan=\"p3\"") + "`";
  using T = AnnotationAttributeTriple;
  EXPECT_THAT(collect_annotation_attribute_triples(text),
              ElementsAre(T{"s1", "data-plan", "p1"}, T{"s1", "data-plan", "p1"}, T{"s2", "data-linked-memo", "m9"},
                          T{"s2", "data-plan", "p2"}));
  EXPECT_THAT(collect_annotation_attribute_triples("no spans"), IsEmpty());
}

}  // namespace
}  // namespace quillet::documents
