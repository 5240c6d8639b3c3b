#include "documents/duplicate/memo_copy_commit.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/files.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "documents/store/files.h"
#include "documents/projection/projection.h"
#include "documents/test_store.h"
#include "documents/validation/test_support.h"
#include "memos/groups/group_tree_store.h"
#include "memos/selection_source/logical_selections.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using application_api_types::DialectReport;
using core::ErrorCode;
using nlohmann::json;
using ::testing::ElementsAre;
using validation_testing::agreeing_report;
using validation_testing::expect_api_error;

constexpr std::string_view kCommitSeed = "seed";
constexpr std::string_view kCommitCopiedAt = "2025-03-04T05:06:07Z";

const core::ApiError kCopyExists =
    core::ApiError::make(ErrorCode::RevisionConflict, "Copy identity already exists", false);
const core::ApiError kOwnerNotEmpty =
    core::ApiError::make(ErrorCode::RevisionConflict, "The processing owner is no longer empty", false);
const core::ApiError kNoDialect =
    core::ApiError::make(ErrorCode::CapabilityUnavailable, "Installed dialect validation is unavailable", true);
const core::ApiError kNewSelection = core::ApiError::make(
    ErrorCode::ValidationFailed,
    "A new selection requires a plan, nonempty comment or link. Create its concrete action atomically", false);
const core::ApiError kRemoved = core::ApiError::make(
    ErrorCode::RelatedDataLoss, "Replacement would remove a selection. Use the selection lifecycle operation", false);

DialectReports reports_for(const std::vector<std::string>& texts) {
  DialectReports reports;
  for (const std::string& text : texts) reports.push_back(agreeing_report(text));
  return reports;
}

DialectReports reports_for(const PreparedMemoCopy& copy) {
  std::vector<std::string> texts;
  for (const TextRewrite& rewrite : copy.text_rewrites) texts.push_back(rewrite.new_text);
  return reports_for(texts);
}

std::string id_of(std::string_view kind, std::string_view old) { return copy_identity(kCommitSeed, kind, old); }

void expect_message(const core::Result<void>& result, const std::string& message) {
  ASSERT_FALSE(result.has_value()) << "succeeded; expected " << message;
  EXPECT_EQ(result.error().full_text(), message);
}

// A saved memo m1 in the folder group_g1: a commented selection, a selection holding a reminder with an alert,
// and one attachment referenced from its text.
class MemoCopyCommit : public ::testing::Test {
 protected:
  static constexpr const char* kBody =
      "Intro [kept]{#s1 .memo-annotation data-comment=\"note\"} and [planned]{#s2 .memo-annotation "
      "data-plan=\"p1\"}.\n![pic](a.png)";

  void SetUp() override {
    store_.memo({.id = "m1", .content = kBody, .completed_at = "2024-05-01T10:01:00Z"});
    store_.exec(
        "INSERT INTO memo_selections (id, memo_id, selected_text, created_at, updated_at) VALUES "
        "('s1', 'm1', 'kept', '2024-05-01T10:00:00Z', '2024-05-01T10:00:00Z'),"
        "('s2', 'm1', 'planned', '2024-05-01T10:00:00Z', '2024-05-01T10:00:00Z');"
        "INSERT INTO memo_plans (id, owner_memo_id, selection_id, kind, due_date, created_at, updated_at) VALUES "
        "('p1', 'm1', 's2', 'reminder', '2024-06-01T09:00:00Z', '2024-05-01T10:00:00Z', '2024-05-01T10:00:00Z');"
        "INSERT INTO memo_plan_alerts (plan_id, minutes_before) VALUES ('p1', 15);"
        "INSERT INTO memo_groups (id, name, content, created_at, updated_at) VALUES "
        "('group_g1', 'G', '[\"memo_other\",\"memo_m1\"]', '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z');"
        "UPDATE memo_groups SET content='[\"group_g1\"]' WHERE id='group_root';");
    store_.memo({.id = "other", .content = "", .completed_at = "2024-05-01T10:01:00Z"});
    store_.file_row("f1", "m1", "a.png");
    store_.attachment("a.png", "A");
  }

  Document source() {
    auto document = project_memo_document(store_.db(), "m1", false);
    EXPECT_TRUE(document.has_value() && document->has_value());
    return **document;
  }

  PreparedMemoCopy prepared(bool as_draft = false) {
    auto copy = prepare_memo_copy(store_.db(), source(), kCommitSeed, {.copied_at = kCommitCopiedAt, .as_draft = as_draft});
    EXPECT_TRUE(copy.has_value()) << copy.error().full_text();
    return *copy;
  }

  std::int64_t count(const std::string& sql) {
    auto st = store_.db().prepare(sql);
    EXPECT_TRUE(st.has_value()) << sql;
    return st->query_one([](const core::Statement& r) { return r.column_int64(0); }).value().value();
  }
  std::string text(const std::string& sql) {
    auto st = store_.db().prepare(sql);
    EXPECT_TRUE(st.has_value()) << sql;
    auto found = st->query_one([](const core::Statement& r) { return r.column_text(0); });
    return found.has_value() && found->has_value() ? **found : "<none>";
  }
  std::vector<std::string> group_content(const std::string& id) {
    auto groups = memos::load_memo_groups(store_.db());
    EXPECT_TRUE(groups.has_value());
    return groups->at(id).content;
  }

  test_support::TestStore store_;
};

TEST_F(MemoCopyCommit, CommitsAPreparedCopyAsANewMemoInItsFolder) {
  const PreparedMemoCopy copy = prepared();
  const std::string memo = id_of("memo", "m1");
  const std::string new_file = id_of("attachment", "f1") + ".png";
  ASSERT_TRUE(validate_prepared_copy(store_.db(), copy, reports_for(copy)).has_value());
  auto committed = commit_memo_copy(store_.db(), copy);
  ASSERT_TRUE(committed.has_value()) << committed.error().full_text();

  EXPECT_EQ(text("SELECT title || '|' || content FROM memos WHERE id='" + memo + "'"),
            "Title m1 (copy)|" + copy.document.body);
  EXPECT_NE(copy.document.body.find("](" + new_file + ")"), std::string::npos);
  // Selections and the plan under their new ids, the plan on the new selection with its alert.
  EXPECT_EQ(text("SELECT group_concat(id, ',') FROM (SELECT id FROM memo_selections WHERE memo_id='" + memo +
                 "' ORDER BY id)"),
            std::min(id_of("selection", "s1"), id_of("selection", "s2")) + "," +
                std::max(id_of("selection", "s1"), id_of("selection", "s2")));
  EXPECT_EQ(text("SELECT id || '|' || selection_id FROM memo_plans WHERE owner_memo_id='" + memo + "'"),
            id_of("plan", "p1") + "|" + id_of("selection", "s2"));
  EXPECT_EQ(count("SELECT minutes_before FROM memo_plan_alerts WHERE plan_id='" + id_of("plan", "p1") + "'"), 15);
  // The attachment: a row of the copy and its file under the new name.
  EXPECT_EQ(text("SELECT id || '|' || filename FROM memo_files WHERE memo_id='" + memo + "'"),
            id_of("attachment", "f1") + "|" + new_file);
  EXPECT_EQ(core::read_regular_file(memo_files_root() / new_file).value(), "A");
  // First in the source's folder.
  EXPECT_THAT(group_content("group_g1"), ElementsAre("memo_" + memo, "memo_other", "memo_m1"));
  // The source is as it was.
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_selections WHERE memo_id='m1'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_plans WHERE owner_memo_id='m1' AND selection_id='s2'"), 1);
  EXPECT_EQ(text("SELECT filename FROM memo_files WHERE memo_id='m1'"), "a.png");
  EXPECT_EQ(core::read_regular_file(memo_files_root() / "a.png").value(), "A");

  // The same copy again: refused before anything is written.
  const std::int64_t changes = store_.db().total_changes();
  expect_api_error(commit_memo_copy(store_.db(), copy), kCopyExists);
  EXPECT_EQ(store_.db().total_changes(), changes);
}

TEST_F(MemoCopyCommit, ACopyWithoutFolderIsPlacedNowhere) {
  PreparedMemoCopy copy = prepared();
  copy.destination_folder_id.reset();
  ASSERT_TRUE(commit_memo_copy(store_.db(), copy).has_value());
  EXPECT_EQ(count("SELECT COUNT(*) FROM memos WHERE id='" + copy.document.id + "'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_groups, json_each(memo_groups.content) j WHERE j.value='memo_" +
                  copy.document.id + "'"),
            0);
}

TEST_F(MemoCopyCommit, AFailedCommitLeavesNothingOnceTheCallerRollsBack) {
  struct Case {
    const char* name;
    std::function<void(PreparedMemoCopy&)> change;
    std::string message;
  };
  const Case cases[] = {
      // The folder is looked up after the copy was written inside the transaction.
      {"folder gone", [](PreparedMemoCopy& c) { c.destination_folder_id = "group_gone"; }, "Parent group not found"},
      // The store refuses the plans after the memo row and selections are written.
      {"plan of another memo", [](PreparedMemoCopy& c) { c.document.metadata["plans"][0]["owner_memo_id"] = "m1"; },
       "Plan has another owner"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PreparedMemoCopy copy = prepared();
    k.change(copy);
    {
      auto tx = core::Transaction::begin(store_.db());
      ASSERT_TRUE(tx.has_value());
      expect_message(commit_memo_copy(store_.db(), copy), k.message);
      EXPECT_EQ(count("SELECT COUNT(*) FROM memos WHERE id='" + copy.document.id + "'"), 1);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM memos WHERE id='" + copy.document.id + "'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM memo_selections WHERE memo_id<>'m1'"), 0);
    EXPECT_THAT(group_content("group_g1"), ElementsAre("memo_other", "memo_m1"));
  }
}

TEST_F(MemoCopyCommit, ValidatesEachRewrittenTextWithTheCopysAllowances) {
  // The copy drops every old selection and brings its own, with their plans and comments.
  const PreparedMemoCopy copy = prepared();
  ASSERT_TRUE(validate_prepared_copy(store_.db(), copy, reports_for(copy)).has_value());
  // Each new text needs its report.
  expect_api_error(validate_prepared_copy(store_.db(), copy, {}), kNoDialect);

  // A hand-made copy: one new bare selection, exempted only by a plan whose selection_id is that id as a string.
  const auto bare = [](json plans) {
    PreparedMemoCopy c;
    c.document.id = "c1";
    c.document.metadata = {{"plans", std::move(plans)}};
    c.text_rewrites = {{"Old [gone]{#old .memo-annotation data-comment=\"c\"}", "New [x]{#fresh .memo-annotation}"}};
    return c;
  };
  const DialectReports reports = reports_for({"New [x]{#fresh .memo-annotation}"});
  EXPECT_TRUE(validate_prepared_copy(store_.db(), bare(json::array({{{"selection_id", "fresh"}}})), reports));
  const json no_exemption[] = {json::array({{{"selection_id", nullptr}}}), json::array({{{"selection_id", 5}}}),
                               json::array({"fresh"}), json::array()};
  for (const json& plans : no_exemption) {
    SCOPED_TRACE(core::json::write_compact(plans));
    expect_api_error(validate_prepared_copy(store_.db(), bare(plans), reports), kNewSelection);
  }

  // Plans that are not an array: refused, unless there is nothing to check.
  for (const json& metadata : {json::object(), json{{"plans", json::object()}}, json::array()}) {
    SCOPED_TRACE(core::json::write_compact(metadata));
    PreparedMemoCopy c = bare(json::array());
    c.document.metadata = metadata;
    expect_message(validate_prepared_copy(store_.db(), c, reports), "Invalid copied plans");
    c.text_rewrites.clear();
    EXPECT_TRUE(validate_prepared_copy(store_.db(), c, {}).has_value());
  }
}

TEST_F(MemoCopyCommit, FillsAnEmptyProcessingOwner) {
  store_.memo({.id = "owner", .content = "", .fast_record = true});
  store_.exec("UPDATE memos SET title='Session' WHERE id='owner'");
  auto owner = project_memo_document(store_.db(), "owner", false);
  ASSERT_TRUE(owner.has_value() && owner->has_value());
  auto copy = prepare_memo_copy_with_text(
      store_.db(), source(), kCommitSeed,
      {.processed_text = "Done [kept]{#s1 .memo-annotation data-comment=\"note\"} ![pic](a.png)",
       .source_text = "raw words",
       .copied_at = kCommitCopiedAt});
  ASSERT_TRUE(copy.has_value()) << copy.error().full_text();
  ASSERT_TRUE(validate_prepared_copy(store_.db(), *copy, reports_for(*copy)).has_value());

  auto filled = fill_empty_owner_from_copy(store_.db(), *copy, **owner);
  ASSERT_TRUE(filled.has_value()) << filled.error().full_text();
  const std::string new_file = id_of("attachment", "f1") + ".png";
  const std::string body =
      "Done [kept]{#" + id_of("selection", "s1") + " .memo-annotation data-comment=\"note\"} ![pic](" + new_file + ")";
  EXPECT_EQ(text("SELECT title || '|' || content || '|' || source_text || '|' || processed_text || '|' || "
                 "last_text_layer || '|' || is_fast_record FROM memos WHERE id='owner'"),
            "Session|" + body + "|raw words|" + body + "|processed|1");
  EXPECT_EQ(text("SELECT group_concat(id || '@' || memo_id) FROM memo_selections WHERE memo_id<>'m1'"),
            id_of("selection", "s1") + "@owner");
  EXPECT_EQ(text("SELECT group_concat(id || '@' || memo_id || '@' || filename) FROM memo_files WHERE memo_id<>'m1'"),
            id_of("attachment", "f1") + "@owner@" + new_file);
  EXPECT_EQ(core::read_regular_file(memo_files_root() / new_file).value(), "A");
  EXPECT_EQ(count("SELECT COUNT(*) FROM memo_plans WHERE owner_memo_id='owner'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM memos WHERE id='" + copy->document.id + "'"), 0);
}

TEST_F(MemoCopyCommit, AnOwnerThatIsNoLongerEmptyIsLeftAlone) {
  store_.memo({.id = "owner", .content = "", .fast_record = true});
  auto projected = project_memo_document(store_.db(), "owner", false);
  ASSERT_TRUE(projected.has_value() && projected->has_value());
  const Document owner = **projected;
  const PreparedMemoCopy copy = prepared(true);
  struct Case {
    const char* name;
    std::function<void(Document&)> change;
  };
  const Case cases[] = {
      {"one byte of body", [](Document& d) { d.body = " "; }},
      {"one selection",
       [](Document& d) {
         d.metadata["selections"].push_back({{"id", "s"}});
       }},
      {"one plan",
       [](Document& d) {
         d.metadata["plans"].push_back({{"id", "p"}});
       }},
      {"no plans", [](Document& d) { d.metadata.erase("plans"); }},
      {"selections not an array", [](Document& d) { d.metadata["selections"] = json::object(); }},
  };
  const std::int64_t changes = store_.db().total_changes();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Document changed = owner;
    k.change(changed);
    expect_api_error(fill_empty_owner_from_copy(store_.db(), copy, changed), kOwnerNotEmpty);
  }
  EXPECT_EQ(store_.db().total_changes(), changes);

  for (const char* member : {"selections", "files"}) {
    SCOPED_TRACE(member);
    PreparedMemoCopy broken = copy;
    broken.document.metadata[member] = nullptr;
    expect_message(fill_empty_owner_from_copy(store_.db(), broken, owner), "Prepared copied content");
  }
}

class RetainedAttachments : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.attachment("keep.png", "K");
    store_.attachment("other.png", "O");
  }
  json entry(const std::string& filename, const json& asset) { return {{"filename", filename}, {"asset", asset}}; }
  std::string asset_of(const std::string& bytes) { return "assets/" + core::sha256_hex(bytes) + ".png"; }

  test_support::TestStore store_;
};

TEST_F(RetainedAttachments, AnswersWhetherTheReferencedFilesAreUnchanged) {
  const std::string keep = asset_of("K");
  struct Case {
    const char* name;
    std::vector<json> entries;
    std::string content;
    std::string source_text;
    bool intact;
  };
  const Case cases[] = {
      {"no entries", {}, "![](keep.png)", "", true},
      {"texts reference nothing", {entry("gone.png", keep)}, "plain", "", true},
      {"unreferenced entry whose file is gone", {entry("gone.png", keep)}, "![](keep.png)", "", true},
      {"entry without a string asset", {entry("gone.png", nullptr), entry("gone.png", 3)}, "![](gone.png)", "", true},
      {"entries that are not objects or lack a name",
       {json("keep.png"), json{{"asset", keep}}},
       "![](keep.png)",
       "",
       true},
      {"unchanged file", {entry("keep.png", keep)}, "![](keep.png)", "", true},
      {"referenced from the source text only", {entry("keep.png", keep)}, "", "![](keep.png)", true},
      {"file deleted", {entry("keep.png", keep), entry("gone.png", keep)}, "![](keep.png) ![](gone.png)", "", false},
      {"file with other content", {entry("other.png", keep)}, "", "![](other.png)", false},
      {"a missing file settles before an invalid name",
       {entry("gone.png", keep), entry("CON.png", keep)},
       "![](gone.png) ![](CON.png)",
       "",
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto intact = retained_attachments_intact(store_.db(), k.entries, k.content, k.source_text);
    ASSERT_TRUE(intact.has_value()) << intact.error().full_text();
    EXPECT_EQ(*intact, k.intact);
  }

  auto refused = retained_attachments_intact(store_.db(), {entry("CON.png", keep), entry("gone.png", keep)},
                                             "![](gone.png) ![](CON.png)", "");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().full_text(), "Invalid retained attachment name");
  EXPECT_EQ(refused.error().find<core::ApiError>(), nullptr);

  // A symbolic link in the folder is no attachment file.
  fs::create_symlink(memo_files_root() / "keep.png", memo_files_root() / "link.png");
  auto linked = retained_attachments_intact(store_.db(), {entry("link.png", keep)}, "![](link.png)", "");
  ASSERT_FALSE(linked.has_value());
  EXPECT_EQ(linked.error().full_text(), "Attachment is not a regular file");
}

class OwnerOutput : public ::testing::Test {
 protected:
  void SetUp() override { store_.memo({.id = "o1", .content = "Hello"}); }

  static Document owner(const json& is_fast_record) {
    Document document;
    document.kind = "note";
    document.id = "o1";
    document.metadata = {{"memo", json::object()}};
    if (!is_fast_record.is_discarded()) document.metadata["memo"]["is_fast_record"] = is_fast_record;
    return document;
  }

  core::Result<void> validate(const std::optional<json>& baseline, std::string_view source_text,
                              const std::optional<Document>& owner_document, const DialectReports& reports) {
    return validate_output_for_owner(store_.db(), "o1", "Hello", baseline, "Hello there", source_text, reports,
                                     owner_document);
  }

  test_support::TestStore store_;
};

TEST_F(OwnerOutput, TheSourceTextIsCheckedOnlyForAFastRecord) {
  // The new source text has no report: checking it fails.
  const DialectReports reports = reports_for({"Hello there"});
  expect_api_error(validate(std::nullopt, "unreported", owner(1), reports), kNoDialect);
  const json not_one[] = {0, 1.0, "1", json(json::value_t::discarded)};
  for (const json& value : not_one) {
    SCOPED_TRACE(value.is_discarded() ? "missing" : core::json::write_compact(value));
    EXPECT_TRUE(validate(std::nullopt, "unreported", owner(value), reports).has_value());
  }
  EXPECT_TRUE(validate(std::nullopt, "unreported", std::nullopt, reports).has_value());
  // The content is checked first, whoever the owner is.
  expect_api_error(validate(std::nullopt, "x", std::nullopt, {}), kNoDialect);
}

TEST_F(OwnerOutput, TheBaselineSourceTextIsTheCurrentTextOfTheSourceCheck) {
  const std::string source = "raw";
  const DialectReports reports = reports_for({"Hello there", source});
  // Against the owner's content, "raw" is an acceptable new source text.
  EXPECT_TRUE(validate(std::nullopt, source, owner(1), reports).has_value());
  EXPECT_TRUE(validate(json{{"memo", {{"source_text", nullptr}}}}, source, owner(1), reports).has_value());
  // Against a baseline holding a selection, it would remove that selection.
  const json baseline = {{"memo", {{"source_text", "[w]{#s9 .memo-annotation data-comment=\"c\"}"}}}};
  expect_api_error(validate(baseline, source, owner(1), reports), kRemoved);
}

TEST_F(OwnerOutput, PlainCandidate) {
  const std::string bare = "New [x]{#fresh .memo-annotation}";
  expect_api_error(validate_plain_candidate(store_.db(), "", "", bare, reports_for({bare})), kNewSelection);
  EXPECT_TRUE(validate_plain_candidate(store_.db(), "", "", "Plain", reports_for({"Plain"})).has_value());
  expect_api_error(validate_plain_candidate(store_.db(), "o1", "Hello", "Plain", {}), kNoDialect);
}

}  // namespace
}  // namespace quillet::documents
