#include "application_api/conflicts/local_resolution.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application_api/conflicts/files_only_resolution.h"
#include "core/api_error.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "core/test_support/temp_dir.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/comparison/related_data.h"

namespace quillet::application_api {
namespace {

using namespace application_api_types;
using documents::Document;
using nlohmann::json;

const core::UtcInstant kResolveNow = core::parse_rfc3339("2024-06-10T12:00:00Z").value();

Document make_note(const std::string& id, json metadata, const std::string& body) {
  return documents::make_checksummed_document("note", id, std::move(metadata), body).value();
}

std::string file_bytes(const Document& d) { return documents::encode_document(d, true).value(); }

// A store held in memory: files by store path, reviews by conflict id, drafts by recovery id.
class MemoryResolutionStore : public LocalResolutionStore {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, LocalConflictReview> reviews;
  std::optional<std::string> draft_conflict;  // a draft whose version moved on
  int flushes = 0;

  core::Result<void> flush_pending_commits() override {
    ++flushes;
    return {};
  }
  core::Result<std::optional<std::string>> read_store_file(std::string_view store_path) override {
    auto it = files.find(std::string(store_path));
    if (it == files.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }
  core::Result<LocalConflictReview> load_review(std::string_view conflict_id,
                                                std::string_view expected_revision) override {
    const LocalConflictReview& review = reviews.at(std::string(conflict_id));
    if (review.snapshot.revision != expected_revision) return core::fail("stale");
    return review;
  }
  core::Result<std::vector<RetainedDraftRemoval>> retained_draft_for_discard(std::string_view, std::string_view recovery_id,
                                                                             std::string_view) override {
    if (draft_conflict && *draft_conflict == recovery_id) {
      return std::unexpected(core::into_error(core::ApiError::make(
          core::ErrorCode::RevisionConflict, "Recovered draft changed; review it before discarding", false)));
    }
    return std::vector<RetainedDraftRemoval>{{"editing-recovery/x/" + std::string(recovery_id) + ".md"}};
  }
};

ConflictVariant variant_of(const char* id, ConflictVariantSource source, std::string version) {
  ConflictVariant v;
  v.variant_id = id;
  v.source = source;
  v.version = std::move(version);
  return v;
}

class LocalResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    current_ = make_note("m1", {{"memo", {{"last_text_layer", "source"}}}, {"color", "red"}}, "current text");
    previous_ = make_note("m1", {{"memo", {{"last_text_layer", "source"}}}, {"color", "blue"}}, "previous text");
    store_.files["library/notes/m1.md"] = file_bytes(current_);
    store_.files["recovery/notes/m1.md"] = file_bytes(previous_);

    LocalConflictReview& review = store_.reviews["previous:m1"];
    review.snapshot.conflict_id = "previous:m1";
    review.snapshot.revision = "rev-1";
    review.snapshot.source = ConflictSource::Previous;
    review.snapshot.owner = {ConflictDocumentKind::Memo, "m1"};
    review.snapshot.variants = {
        variant_of("local", ConflictVariantSource::Local, documents::review_fingerprint(file_bytes(current_))),
        variant_of("previous", ConflictVariantSource::Previous, documents::review_fingerprint(file_bytes(previous_)))};
    review.local_document = current_;
    review.other_documents = {previous_};
    review.live_document = current_;

    draft_ = make_note("r1", json::object(), "draft text");
    LocalConflictReview& editing = store_.reviews["editing:m1"];
    editing.snapshot.conflict_id = "editing:m1";
    editing.snapshot.revision = "rev-2";
    editing.snapshot.source = ConflictSource::Editing;
    editing.snapshot.owner = {ConflictDocumentKind::Memo, "m1"};
    editing.snapshot.variants = {variant_of("local", ConflictVariantSource::Local, "v-draft"),
                                 variant_of("saved", ConflictVariantSource::Saved, "v-saved")};
    editing.local_document = draft_;
    editing.other_documents = {current_};
    editing.live_document =
        make_note("m1", {{"memo", {{"processed_text", "processed live"}, {"source_text", "current text"}}}},
                  "current text");
    editing.editing = ConflictEditingContext{"source", "m1", "r1", "draft-v1"};
  }

  ConflictDecision decision(const char* id, const char* revision, ConflictChoice choice) {
    return ConflictDecision{std::nullopt, id, revision, std::move(choice)};
  }
  const LocalConflictReview& previous_review() { return store_.reviews.at("previous:m1"); }
  const LocalConflictReview& editing_review() { return store_.reviews.at("editing:m1"); }

  MemoryResolutionStore store_;
  Document current_, previous_, draft_;
};

core::ApiError api_error_in(const core::Error& e) {
  const core::ApiError* api = core::find_api_error(e);
  EXPECT_NE(api, nullptr) << e.full_text();
  return api ? *api : core::ApiError{};
}

TEST_F(LocalResolution, LaterTouchesNothing) {
  auto later = decide_local_conflict(previous_review(), DecideLaterChoice{}, store_, kResolveNow);
  ASSERT_TRUE(later.has_value());
  EXPECT_FALSE(later->has_value());
  EXPECT_EQ(store_.flushes, 0);
}

TEST_F(LocalResolution, ChoiceRefusals) {
  struct Case {
    const char* name;
    ConflictChoice choice;
    core::ErrorCode code;
    const char* message;
  };
  const Case cases[] = {
      {"both", KeepBothChoice{"previous"}, core::ErrorCode::InvalidArgument,
       "This choice does not apply to a local conflict"},
      {"delete", AcceptDeleteChoice{}, core::ErrorCode::InvalidArgument, "This choice does not apply to a local conflict"},
      {"remote naming local", TakeRemoteChoice{"local"}, core::ErrorCode::InvalidArgument, "Choose the opposing version"},
      {"unknown variant", TakeRemoteChoice{"nope"}, core::ErrorCode::StaleConflict,
       "The selected variant_id is not present in this conflict snapshot"},
      {"merge on local", MergeChoice{"local", "x", ConflictSide::Local, std::nullopt, false, std::nullopt},
       core::ErrorCode::InvalidArgument, "Local conflicts support an observed manual merge"},
      {"automatic merge", MergeChoice{"previous", "x", ConflictSide::Local, std::nullopt, true, std::nullopt},
       core::ErrorCode::InvalidArgument, "Local conflicts support an observed manual merge"},
      {"merge with a base", MergeChoice{"previous", "x", ConflictSide::Local, std::nullopt, false, std::string("b")},
       core::ErrorCode::InvalidArgument, "Local conflicts support an observed manual merge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = decide_local_conflict(previous_review(), c.choice, store_, kResolveNow);
    ASSERT_FALSE(got.has_value());
    const core::ApiError e = api_error_in(got.error());
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, c.message);
  }
  auto opposing = decide_local_conflict(previous_review(), TakeRemoteChoice{"local"}, store_, kResolveNow);
  const core::ApiError e = api_error_in(opposing.error());
  EXPECT_EQ(e.details["reason"], "local_variant_is_not_remote");
  EXPECT_EQ(e.details["argument_path"], "decision.choice.variant_id");
  EXPECT_EQ(e.details["source"], "previous");
  EXPECT_EQ(e.details["owner"], (json{{"kind", "memo"}, {"resource_id", "m1"}}));
  EXPECT_EQ(store_.flushes, 0);
}

TEST_F(LocalResolution, PreviousVersionOutcomes) {
  auto remote = decide_local_conflict(previous_review(), TakeRemoteChoice{"previous"}, store_, kResolveNow);
  ASSERT_TRUE(remote.has_value()) << remote.error().full_text();
  ASSERT_TRUE(remote->has_value());
  EXPECT_EQ((*remote)->result_document.body, "previous text");
  EXPECT_EQ((*remote)->result_document.metadata["color"], "blue");
  // The settings changed, so their time is stamped.
  EXPECT_EQ((*remote)->result_document.metadata["settings_modified_at"], "2024-06-10T12:00:00+00:00");
  EXPECT_EQ((*remote)->live_document.body, "current text");
  EXPECT_EQ(store_.flushes, 1);

  auto local = decide_local_conflict(previous_review(), KeepLocalChoice{}, store_, kResolveNow);
  ASSERT_TRUE(local.has_value());
  EXPECT_EQ((*local)->result_document.body, "current text");
  EXPECT_FALSE((*local)->result_document.metadata.contains("settings_modified_at"));

  auto merged = decide_local_conflict(
      previous_review(), MergeChoice{"previous", "merged text", ConflictSide::Remote, std::nullopt, false, std::nullopt},
      store_, kResolveNow);
  ASSERT_TRUE(merged.has_value()) << merged.error().full_text();
  EXPECT_EQ((*merged)->result_document.body, "merged text");
  EXPECT_EQ((*merged)->result_document.metadata["color"], "blue");
}

TEST_F(LocalResolution, PreviousVersionFreshness) {
  struct Case {
    const char* name;
    std::function<void(MemoryResolutionStore&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"live file edited",
       [](MemoryResolutionStore& s) { s.files["library/notes/m1.md"] = file_bytes(make_note("m1", json::object(), "edited")); },
       "Document changed; reload the comparison"},
      {"live file deleted", [](MemoryResolutionStore& s) { s.files.erase("library/notes/m1.md"); },
       "Document changed; reload the comparison"},
      {"previous version replaced",
       [](MemoryResolutionStore& s) { s.files["recovery/notes/m1.md"] = file_bytes(make_note("m1", json::object(), "other")); },
       "Previous version changed; reload the comparison"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryResolutionStore store = store_;
    c.change(store);
    auto got = decide_local_conflict(previous_review(), KeepLocalChoice{}, store, kResolveNow);
    ASSERT_FALSE(got.has_value());
    const core::ApiError e = api_error_in(got.error());
    EXPECT_EQ(e.code, core::ErrorCode::StaleConflict);
    EXPECT_EQ(e.message, c.message);
  }

  // Files that the review showed as they are, but that do not hold what their paths promise, are not written over:
  // a stored checksum that does not match, or a previous version of another document.
  const auto with_wrong_checksum = [](const Document& d) {
    std::string bytes = file_bytes(d);
    bytes.replace(bytes.find(d.checksum), d.checksum.size(), std::string(64, '0'));
    return bytes;
  };
  struct Untrusted {
    const char* name;
    const char* path;
    std::string bytes;
    std::size_t variant;
    const char* message;
  };
  const Untrusted untrusted[] = {
      {"live checksum", "library/notes/m1.md", with_wrong_checksum(current_), 0,
       "Document is incomplete or modified outside the app; import it explicitly"},
      {"previous checksum", "recovery/notes/m1.md", with_wrong_checksum(previous_), 1,
       "Document is incomplete or modified outside the app; import it explicitly"},
      {"previous of another memo", "recovery/notes/m1.md", file_bytes(make_note("m2", json::object(), "x")), 1,
       "Previous version identity changed"},
  };
  for (const Untrusted& c : untrusted) {
    SCOPED_TRACE(c.name);
    MemoryResolutionStore store = store_;
    store.files[c.path] = c.bytes;
    LocalConflictReview review = previous_review();
    review.snapshot.variants[c.variant].version = documents::review_fingerprint(c.bytes);
    auto got = decide_local_conflict(review, KeepLocalChoice{}, store, kResolveNow);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message(), c.message);
  }

  // A folder's previous version cannot be merged, whichever side the merge names.
  const Document folder_now = documents::make_checksummed_document("folder", "f1", {{"name", "Now"}}, "").value();
  const Document folder_then = documents::make_checksummed_document("folder", "f1", {{"name", "Then"}}, "").value();
  MemoryResolutionStore store = store_;
  store.files["library/folders/f1.json"] = file_bytes(folder_now);
  store.files["recovery/folders/f1.json"] = file_bytes(folder_then);
  LocalConflictReview review = previous_review();
  review.live_document = review.local_document = folder_now;
  review.other_documents = {folder_then};
  review.snapshot.variants[0].version = documents::review_fingerprint(file_bytes(folder_now));
  review.snapshot.variants[1].version = documents::review_fingerprint(file_bytes(folder_then));
  for (ConflictSide side : {ConflictSide::Local, ConflictSide::Remote}) {
    auto got = decide_local_conflict(review, MergeChoice{"previous", "x", side, std::nullopt, false, std::nullopt},
                                     store, kResolveNow);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message(), "Only note text can be merged");
  }
}

TEST_F(LocalResolution, EditorDraftTakesTheDraftIntoItsLayer) {
  auto got = decide_local_conflict(editing_review(), TakeRemoteChoice{"saved"}, store_, kResolveNow);
  ASSERT_TRUE(got.has_value()) << got.error().full_text();
  const Document& result = (*got)->result_document;
  EXPECT_EQ(result.body, "current text");
  auto draft = decide_local_conflict(editing_review(), KeepLocalChoice{}, store_, kResolveNow);
  ASSERT_TRUE(draft.has_value());
  const json& memo = (*draft)->result_document.metadata["memo"];
  EXPECT_EQ((*draft)->result_document.body, "draft text");
  EXPECT_EQ(memo["source_text"], "draft text");
  EXPECT_EQ(memo["processed_text"], "processed live");
  EXPECT_EQ(memo["last_text_layer"], "source");
  EXPECT_EQ(store_.flushes, 0);
}

TEST_F(LocalResolution, PlansDecisionsInOrder) {
  auto plan = plan_local_conflict_resolution("client", decision("editing:m1", "rev-2", KeepLocalChoice{}),
                                             {decision("previous:m1", "rev-1", DecideLaterChoice{})}, store_,
                                             kResolveNow);
  ASSERT_TRUE(plan.has_value()) << plan.error().full_text();
  EXPECT_EQ(plan->resolved_conflict_ids, std::vector<std::string>{"editing:m1"});
  EXPECT_EQ(plan->deferred_conflict_ids, std::vector<std::string>{"previous:m1"});
  ASSERT_EQ(plan->preview.impacts.size(), 2u);
  EXPECT_TRUE(plan->preview.impacts[0].body_changes);
  EXPECT_FALSE(plan->preview.impacts[1].body_changes);
  EXPECT_EQ(plan->preview.impacts[1].after_body_bytes, std::nullopt);
  EXPECT_EQ(plan->preview.impacts[1].before_body_bytes, core::json::Size{std::string("current text").size()});
  EXPECT_EQ(plan->saved_bodies.size(), 1u);
  ASSERT_EQ(plan->previous_versions.size(), 1u);
  EXPECT_EQ(plan->previous_versions[0].first, "recovery/notes/m1.md");
  EXPECT_EQ(plan->discarded_drafts.size(), 1u);
  EXPECT_EQ(plan->expected_checksums.at("notes/m1.md"), editing_review().live_document.checksum);
  EXPECT_TRUE(plan->preview.preview_token.starts_with("resolution:"));

  auto again = plan_local_conflict_resolution("client", decision("editing:m1", "rev-2", KeepLocalChoice{}),
                                              {decision("previous:m1", "rev-1", DecideLaterChoice{})}, store_,
                                              kResolveNow);
  EXPECT_EQ(again->preview.preview_token, plan->preview.preview_token);
  ConflictDecision reviewed = decision("editing:m1", "rev-2", KeepLocalChoice{});
  reviewed.reviewed_variant_id = "saved";
  auto other_token = plan_local_conflict_resolution("client", reviewed,
                                                    {decision("previous:m1", "rev-1", DecideLaterChoice{})}, store_,
                                                    kResolveNow);
  EXPECT_NE(other_token->preview.preview_token, plan->preview.preview_token);
  EXPECT_EQ(other_token->resolved_conflict_ids, plan->resolved_conflict_ids);
}

TEST_F(LocalResolution, PlanningRefusals) {
  auto twice = plan_local_conflict_resolution("client", decision("previous:m1", "rev-1", DecideLaterChoice{}),
                                              {decision("previous:m1", "rev-1", DecideLaterChoice{})}, store_,
                                              kResolveNow);
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(api_error_in(twice.error()).message, "Review each conflict once");

  auto same_owner = plan_local_conflict_resolution("client", decision("previous:m1", "rev-1", KeepLocalChoice{}),
                                                   {decision("editing:m1", "rev-2", KeepLocalChoice{})}, store_,
                                                   kResolveNow);
  ASSERT_FALSE(same_owner.has_value());
  EXPECT_EQ(api_error_in(same_owner.error()).message, "Resolve one version per document in the same decision batch");

  // A live document that no longer verifies is not kept as the previous version of an editor-draft resolution.
  LocalConflictReview& editing = store_.reviews.at("editing:m1");
  const Document live = editing.live_document;
  editing.live_document.checksum = std::string(64, '0');
  auto unverified = plan_local_conflict_resolution("client", decision("editing:m1", "rev-2", KeepLocalChoice{}), {},
                                                   store_, kResolveNow);
  ASSERT_FALSE(unverified.has_value());
  EXPECT_EQ(unverified.error().message(), "Document is incomplete or modified outside the app; import it explicitly");
  editing.live_document = live;

  store_.draft_conflict = "r1";
  auto draft_moved = plan_local_conflict_resolution("client", decision("editing:m1", "rev-2", KeepLocalChoice{}), {},
                                                    store_, kResolveNow);
  ASSERT_FALSE(draft_moved.has_value());
  EXPECT_EQ(api_error_in(draft_moved.error()).code, core::ErrorCode::RevisionConflict);
}

TEST_F(LocalResolution, DraftResultEqualToTheLiveNoteKeepsThePreviousVersionAsItIs) {
  // Taking the saved version, which is what the library holds, writes nothing new over the live note: the
  // existing previous version is carried unchanged, and without one none is made.
  LocalConflictReview& editing = store_.reviews.at("editing:m1");
  editing.live_document = make_note(
      "m1",
      {{"memo", {{"last_text_layer", "source"}, {"processed_text", "processed live"}, {"source_text", "current text"}}},
       {"color", "red"}},
      "current text");
  const std::string kept = store_.files.at("recovery/notes/m1.md");
  auto plan = plan_local_conflict_resolution("client", decision("editing:m1", "rev-2", TakeRemoteChoice{"saved"}), {},
                                             store_, kResolveNow);
  ASSERT_TRUE(plan.has_value()) << plan.error().full_text();
  ASSERT_EQ(plan->previous_versions.size(), 1u);
  EXPECT_EQ(plan->previous_versions[0], (std::pair<std::string, std::string>{"recovery/notes/m1.md", kept}));

  store_.files.erase("recovery/notes/m1.md");
  auto without = plan_local_conflict_resolution("client", decision("editing:m1", "rev-2", TakeRemoteChoice{"saved"}),
                                                {}, store_, kResolveNow);
  ASSERT_TRUE(without.has_value()) << without.error().full_text();
  EXPECT_TRUE(without->previous_versions.empty());
  EXPECT_EQ(without->documents.size(), 1u);
}

TEST(StoreFilesResolution, ReadsStoreFilesAndRefusesNestedTransactions) {
  quillet::test_support::TempDir dir{"store-files"};
  auto connection = core::Connection::open((dir.path() / "app.db").string());
  ASSERT_TRUE(connection.has_value());
  std::filesystem::create_directories(dir.path() / "library" / "notes");
  std::ofstream(dir.path() / "library" / "notes" / "a.md") << "bytes";
  std::filesystem::create_symlink(dir.path() / "library" / "notes" / "a.md", dir.path() / "library" / "notes" / "l.md");
  quillet::test_support::FilesOnlyResolution store(*connection, dir.path());
  EXPECT_EQ(store.read_store_file("library/notes/a.md").value(), std::optional<std::string>("bytes"));
  EXPECT_EQ(store.read_store_file("library/notes/none.md").value(), std::nullopt);
  EXPECT_FALSE(store.read_store_file("library/notes/l.md").has_value());

  // The store is not open in this process, so there is nothing to flush outside a transaction.
  EXPECT_TRUE(store.flush_pending_commits().has_value());
  ASSERT_TRUE(connection->execute("BEGIN").has_value());
  auto nested = store.flush_pending_commits();
  ASSERT_FALSE(nested.has_value());
  EXPECT_EQ(nested.error().message(), "Reviewed recovery requires the repository boundary, not a nested SQL transaction");
  ASSERT_TRUE(connection->execute("ROLLBACK").has_value());
}

}  // namespace
}  // namespace quillet::application_api
