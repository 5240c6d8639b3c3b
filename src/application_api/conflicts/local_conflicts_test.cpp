#include "application_api/conflicts/local_conflicts.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "application_api/conflicts/files_only_resolution.h"
#include "core/crypto.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/comparison/related_data.h"
#include "documents/conflicts/editing_conflicts.h"
#include "documents/conflicts/previous_versions.h"
#include "documents/editor_recovery/drafts.h"

namespace quillet::application_api {
namespace {

namespace fs = std::filesystem;
using core::ErrorCode;
using documents::PreviousIdentity;

constexpr const char* kRecoveryId = "123e4567-e89b-42d3-a456-426614174000";

std::string note_file(const std::string& id, const std::string& metadata, const std::string& body) {
  return body + "\n\n<!-- qlt-document\n{\"format\":1,\"id\":\"" + id + "\",\"kind\":\"note\",\"metadata\":" + metadata +
         "}\n-->\n";
}

std::string previous_token(std::string_view json) { return "previous:" + core::base64url_encode(json); }

// A data directory with its document store and an open database whose document-store hooks record their calls.
class LocalConflicts : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(store_);
    // The memo rows the review gate reads: the memos "abc" and "m1" exist and are saved.
    ASSERT_TRUE(database_
                    .init(data_,
                          [](core::Connection& c) {
                            return c.execute(
                                "CREATE TABLE memos(id TEXT PRIMARY KEY, is_fast_record INTEGER NOT NULL DEFAULT 0, "
                                "memo_completed_at TEXT, created_at TEXT NOT NULL);"
                                "INSERT INTO memos(id, created_at) VALUES('abc', '2024-05-01T10:00:00Z'), "
                                "('m1', '2024-05-01T10:00:00Z');");
                          })
                    .has_value());
    database_.set_document_store_hooks(db::DocumentStoreHooks{
        [this] { return ready_; },
        [this](core::Connection&) -> core::Result<void> {
          trace_ += "replay,";
          return {};
        },
        [this](core::Connection&) -> core::Result<void> {
          trace_ += "commit,";
          return {};
        }});
  }

  void write(const std::string& relative, const std::string& content) {
    fs::create_directories((store_ / relative).parent_path());
    std::ofstream(store_ / relative, std::ios::binary | std::ios::trunc) << content;
  }
  core::Result<documents::LoadedConflict> load(std::string_view id, std::optional<std::string> expected = {}) {
    return load_local_conflict(database_, store_, id, expected);
  }
  // The ApiError a load failed with (the test fails when there is none).
  core::ApiError api_error_of(std::string_view id) {
    auto loaded = load(id);
    EXPECT_FALSE(loaded.has_value()) << id;
    if (loaded) return {};
    const core::ApiError* e = core::find_api_error(loaded.error());
    EXPECT_NE(e, nullptr) << loaded.error().full_text();
    return e != nullptr ? *e : core::ApiError{};
  }

  quillet::test_support::TempDir dir_{"conflicts"};
  const fs::path data_ = dir_.path();
  const fs::path store_ = data_ / "document-store";
  db::AppDatabase database_;
  bool ready_ = true;
  std::string trace_;
};

TEST(PreviousIdentityToken, CanonicalForm) {
  EXPECT_EQ(documents::previous_conflict_id({"note", "abc"}), "previous:eyJraW5kIjoibm90ZSIsImlkIjoiYWJjIn0");
  EXPECT_EQ(documents::encode_previous_identity({"label", "a\"b\\c\xC3\xA9/"}),
            "{\"kind\":\"label\",\"id\":\"a\\\"b\\\\c\xC3\xA9/\"}");
}

TEST_F(LocalConflicts, PreviousIdentityChecksInOrder) {
  ready_ = false;  // none of these refusals may reach the storage gate
  struct Case {
    std::string id;
    const char* message;
  };
  const std::string canonical = documents::previous_conflict_id({"note", "abc"});
  const Case cases[] = {
      {"previous:", "Invalid saved-version review identity"},
      {"previous:@@@", "Invalid saved-version review identity"},
      {previous_token(R"({"kind":"note"})"), "Invalid saved-version review identity"},
      {previous_token(R"({"kind":"note","id":"abc","x":1})"), "Invalid saved-version review identity"},
      {previous_token(R"({"kind":"note","id":"abc","id":"abc"})"), "Invalid saved-version review identity"},
      {previous_token(R"({"kind":"note","id":"abc"}x)"), "Invalid saved-version review identity"},
      {canonical + "=", "Invalid saved-version review identity"},
      {"previous", "Invalid saved-version review identity"},
      {"prev", "Invalid saved-version review identity"},
      {"", "Invalid saved-version review identity"},
      {"conflict:abc", "Invalid saved-version review identity"},
      {"editing", "Invalid saved-version review identity"},
      {previous_token(R"({"kind":"memo","id":"abc"})"), "Invalid saved-version owner"},
      {previous_token(R"({"kind":"Note","id":"abc"})"), "Invalid saved-version owner"},
      {previous_token(R"({"kind":"note","id":""})"), "Invalid saved-version owner"},
      {previous_token(R"({"kind":"note","id":".."})"), "Invalid saved-version owner"},
      {previous_token(R"({"kind":"note","id":"a/b"})"), "Invalid saved-version owner"},
      // An invalid owner is reported before the form is looked at.
      {previous_token(R"({"id":"a/b","kind":"note"})"), "Invalid saved-version owner"},
      {previous_token(R"({"kind": "note","id":"abc"})"), "Noncanonical saved-version review identity"},
      {previous_token(R"({"id":"abc","kind":"note"})"), "Noncanonical saved-version review identity"},
      {previous_token(R"(["note","abc"])"), "Noncanonical saved-version review identity"},
      {previous_token(R"({"kind":"note","id":"\u0061bc"})"), "Noncanonical saved-version review identity"},
      {previous_token("{\"kind\":\"note\",\"id\":\"abc\"}\n"), "Noncanonical saved-version review identity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const core::ApiError e = api_error_of(c.id);
    EXPECT_EQ(e.code, ErrorCode::InvalidArgument);
    EXPECT_EQ(e.message, c.message);
    EXPECT_FALSE(e.retryable);
    EXPECT_TRUE(e.details.is_null());
  }
  EXPECT_EQ(trace_, "");
  // A canonical identity goes on to the storage gate.
  auto blocked = load(canonical);
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error().message(), db::kStorageBlocked);
}

TEST_F(LocalConflicts, MissingPreviousVersion) {
  write("library/notes/abc.md", note_file("abc", "{}", "live"));
  const core::ApiError e = api_error_of(documents::previous_conflict_id({"note", "abc"}));
  EXPECT_EQ(e.code, ErrorCode::NotFound);
  EXPECT_EQ(e.message, "There is no supported previous version for this live owner");
  EXPECT_TRUE(e.details.is_null());
  EXPECT_EQ(trace_, "replay,commit,");
}

TEST_F(LocalConflicts, PreviousVersionWithNothingToReview) {
  // Read and paired as the recovery view pairs them: nothing to review is the missing review.
  struct Case {
    const char* name;
    std::optional<std::string> live;
    std::string previous;
  };
  const std::string live = note_file("abc", R"({"memo":{"title":"Now"}})", "live text");
  const Case cases[] = {
      {"no live document", std::nullopt, note_file("abc", "{}", "old text")},
      {"a blank earlier note", live, note_file("abc", R"({"memo":{"title":"Then"}})", " \n\t")},
      {"equal but for volatile members", live,
       note_file("abc", R"({"memo":{"title":"Now","last_edited_at":"2020-01-01T00:00:00Z"}})", "live text")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(store_ / "library");
    if (c.live) write("library/notes/abc.md", *c.live);
    write("recovery/notes/abc.md", c.previous);
    const core::ApiError e = api_error_of(documents::previous_conflict_id({"note", "abc"}));
    EXPECT_EQ(e.code, ErrorCode::NotFound);
    EXPECT_EQ(e.message, "There is no supported previous version for this live owner");
  }
  // A previous version whose stored checksum does not match its content is refused as it is.
  write("library/notes/abc.md", live);
  std::string tampered = note_file("abc", R"({"memo":{"title":"Then"}})", "old text");
  tampered.replace(tampered.find("\"metadata\""), 0, "\"checksum\":\"" + std::string(64, '0') + "\",");
  write("recovery/notes/abc.md", tampered);
  auto refused = load(documents::previous_conflict_id({"note", "abc"}));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Document is incomplete or modified outside the app; import it explicitly");
}

TEST_F(LocalConflicts, PreviousVersionOutsideTheStore) {
  std::ofstream(data_ / "elsewhere.md") << note_file("abc", "{}", "outside");
  fs::create_directories(store_ / "recovery" / "notes");
  fs::create_symlink(data_ / "elsewhere.md", store_ / "recovery" / "notes" / "abc.md");
  auto loaded = load(documents::previous_conflict_id({"note", "abc"}));
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(core::find_api_error(loaded.error()), nullptr);
  EXPECT_EQ(loaded.error().message(), "Invalid previous-version file");
}

TEST_F(LocalConflicts, PreviousVersionOfAnotherDocument) {
  write("library/notes/abc.md", note_file("abc", "{}", "live"));
  write("recovery/notes/abc.md", note_file("xyz", "{}", "old"));
  auto loaded = load(documents::previous_conflict_id({"note", "abc"}));
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().message(), "Previous version identity changed");
}

TEST_F(LocalConflicts, LoadsPreviousVersionAndChecksTheRevision) {
  write("library/notes/abc.md", note_file("abc", R"({"memo":{"title":"Now"}})", "live text"));
  write("recovery/notes/abc.md", note_file("abc", R"({"memo":{"title":"Then"}})", "old text"));
  const std::string id = documents::previous_conflict_id({"note", "abc"});

  auto loaded = load(id);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().full_text();
  EXPECT_EQ(trace_, "replay,commit,");
  const auto& snapshot = loaded->snapshot;
  EXPECT_EQ(snapshot.conflict_id, id);
  EXPECT_EQ(snapshot.revision.size(), 64u);
  ASSERT_EQ(snapshot.variants.size(), 2u);
  ASSERT_EQ(loaded->other_contents.size(), 1u);

  auto local = find_conflict_variant(*loaded, snapshot.variants[0].variant_id);
  ASSERT_TRUE(local.has_value());
  EXPECT_EQ(local->content, &loaded->first_content);
  EXPECT_EQ(local->content->body, "live text");
  auto previous = find_conflict_variant(*loaded, snapshot.variants[1].variant_id);
  ASSERT_TRUE(previous.has_value());
  EXPECT_EQ(previous->content->body, "old text");
  auto unknown = find_conflict_variant(*loaded, "nope");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().code, ErrorCode::StaleConflict);
  EXPECT_EQ(unknown.error().message, "The selected variant_id is not present in this conflict snapshot");
  EXPECT_EQ(unknown.error().details["reason"], "unknown_variant");

  // The expected revision is compared last; without one any revision is accepted.
  const std::string revision = snapshot.revision;
  EXPECT_TRUE(load(id, revision).has_value());
  write("recovery/notes/abc.md", note_file("abc", R"({"memo":{"title":"Then"}})", "older text"));
  EXPECT_TRUE(load(id).has_value());
  auto stale = load(id, revision);
  ASSERT_FALSE(stale.has_value());
  const core::ApiError* e = core::find_api_error(stale.error());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code, ErrorCode::StaleConflict);
  EXPECT_EQ(e->message, "The reviewed versions changed; reread and preview the decision again");
  EXPECT_FALSE(e->retryable);
  EXPECT_EQ(e->details["repair_operations"][0], "conflicts.get");

  // What the review states: a previous-version review of the memo, titled by the live note, each variant
  // versioned by the fingerprint of the file it was read from.
  EXPECT_EQ(snapshot.source, application_api_types::ConflictSource::Previous);
  EXPECT_EQ(snapshot.kind, application_api_types::ConflictKind::Previous);
  EXPECT_EQ(snapshot.owner,
            (application_api_types::ConflictOwner{application_api_types::ConflictDocumentKind::Memo, "abc"}));
  EXPECT_EQ(snapshot.title, "Now");
  EXPECT_TRUE(snapshot.local_available);
  using Choice = application_api_types::ConflictChoiceKind;
  EXPECT_EQ(snapshot.available_choices,
            (std::vector<Choice>{Choice::Local, Choice::Remote, Choice::Later, Choice::Merge}));
  EXPECT_EQ(snapshot.variants[0].source, application_api_types::ConflictVariantSource::Local);
  EXPECT_EQ(snapshot.variants[1].source, application_api_types::ConflictVariantSource::Previous);
  EXPECT_EQ(snapshot.variants[0].version,
            documents::review_fingerprint(note_file("abc", R"({"memo":{"title":"Now"}})", "live text")));
  EXPECT_EQ(snapshot.variants[1].version,
            documents::review_fingerprint(note_file("abc", R"({"memo":{"title":"Then"}})", "old text")));
  EXPECT_TRUE(snapshot.variants[0].mergeable);

  nlohmann::json result = write_conflict_result(loaded->snapshot);
  EXPECT_EQ(result["conflict_id"], id);
  EXPECT_EQ(result["revision"], revision);
  EXPECT_EQ(result["variants"].size(), 2u);
}

TEST_F(LocalConflicts, PreviousVersionReviewFeedsTheLocalOutcome) {
  write("library/notes/abc.md", note_file("abc", R"({"memo":{"title":"Now"}})", "live text"));
  write("recovery/notes/abc.md", note_file("abc", R"({"memo":{"title":"Then"}})", "old text"));
  const std::string id = documents::previous_conflict_id({"note", "abc"});

  auto review = load_local_conflict_review(database_, store_, id, std::nullopt);
  ASSERT_TRUE(review.has_value()) << review.error().full_text();
  EXPECT_EQ(review->local_document.body, "live text");
  ASSERT_EQ(review->other_documents.size(), 1u);
  EXPECT_EQ(review->other_documents[0].body, "old text");
  EXPECT_EQ(review->live_document.body, "live text");
  EXPECT_EQ(review->live_document.checksum, review->local_document.checksum);
  EXPECT_FALSE(review->editing.has_value());

  // The versions the review shows are those the outcome checks against the files: taking the previous version
  // goes through, and a file changed since the review is stale.
  auto outcome = database_.with_connection([&](core::Connection& c) -> core::Result<std::optional<ConflictOutcome>> {
    quillet::test_support::FilesOnlyResolution store(c, store_);
    return decide_local_conflict(*review, application_api_types::TakeRemoteChoice{"previous"}, store,
                                 core::utc_now());
  });
  ASSERT_TRUE(outcome.has_value()) << outcome.error().full_text();
  ASSERT_TRUE(outcome->has_value());
  EXPECT_EQ((*outcome)->result_document.body, "old text");

  write("recovery/notes/abc.md", note_file("abc", R"({"memo":{"title":"Then"}})", "changed since"));
  auto stale = database_.with_connection([&](core::Connection& c) -> core::Result<std::optional<ConflictOutcome>> {
    quillet::test_support::FilesOnlyResolution store(c, store_);
    return decide_local_conflict(*review, application_api_types::TakeRemoteChoice{"previous"}, store,
                                 core::utc_now());
  });
  ASSERT_FALSE(stale.has_value());
  EXPECT_EQ(core::find_api_error(stale.error())->code, ErrorCode::StaleConflict);
}

TEST(LocalConflictReviewForm, RefusesAReviewWithoutTwoVersionsOrALiveDocument) {
  documents::LoadedConflict lone;
  lone.snapshot.variants.resize(1);
  lone.live_document = documents::Document{};
  EXPECT_EQ(local_conflict_review(lone).error().message(), "Conflict review has no version to compare");

  documents::LoadedConflict ownerless;
  ownerless.snapshot.variants.resize(2);
  ownerless.other_contents.resize(1);
  auto refused = local_conflict_review(ownerless);
  ASSERT_FALSE(refused.has_value());
  const core::ApiError* e = core::find_api_error(refused.error());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code, ErrorCode::NotFound);
  EXPECT_EQ(e->message, "Live recovery owner no longer exists");
}

// ---- "editing:" ids ------------------------------------------------------------------------------------------

std::string editing_path(const std::string& owner, const std::string& recovery_id) {
  return "editing-recovery/" + core::sha256_hex(owner) + "/" + recovery_id + ".md";
}

TEST(EditingConflictId, OnlyTheCanonicalFormIsAccepted) {
  const std::string canonical = documents::editing_conflict_id("m1", kRecoveryId);
  auto parsed = documents::parse_editing_conflict_id(canonical);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, (documents::EditingIdentity{"m1", kRecoveryId}));

  auto encoded = [](std::string_view json) { return "editing:" + core::base64url_encode(json); };
  const std::string upper = "123E4567-E89B-42D3-A456-426614174000";
  for (const std::string& id :
       {canonical + "=", "Editing:" + canonical.substr(8), encoded(std::string(R"(["m1", ")") + kRecoveryId + "\"]"),
        encoded(R"(["m1",")" + upper + "\"]"), documents::editing_conflict_id("..", kRecoveryId),
        documents::editing_conflict_id("a/b", kRecoveryId), documents::editing_conflict_id("m1", "r1"),
        encoded(std::string(R"(["m1",")") + kRecoveryId + R"(","x"])"), std::string("editing:")}) {
    SCOPED_TRACE(id);
    auto refused = documents::parse_editing_conflict_id(id);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, ErrorCode::InvalidArgument);
    EXPECT_EQ(refused.error().message,
              "Invalid editing conflict identity. Use the complete conflict_id returned by the application.");
    EXPECT_EQ(refused.error().details["argument_path"], "conflict_id");
  }
}

TEST_F(LocalConflicts, RetainedDraftThatNoLongerExists) {
  const core::ApiError e = api_error_of(documents::editing_conflict_id("m1", kRecoveryId));
  EXPECT_EQ(e.code, ErrorCode::NotFound);
  EXPECT_EQ(e.message, "This retained editing conflict is no longer available");
  EXPECT_FALSE(e.retryable);
  EXPECT_EQ(e.details["reason"], "retained_copy_unavailable");
  EXPECT_EQ(e.details["repair_operations"], nlohmann::json::array({"conflicts.list", "recovery.list"}));
  EXPECT_EQ(e.details["repair_guidance"],
            "List current conflicts or retained drafts for the same memo. A resolved or discarded copy is no longer "
            "readable; do not retry its old conflict_id or recreate it to satisfy an already completed action.");
  // A draft that cannot be read for another reason reports that failure.
  fs::create_directories(store_ / editing_path("m1", kRecoveryId));
  auto unreadable = load(documents::editing_conflict_id("m1", kRecoveryId));
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(core::find_api_error(unreadable.error()), nullptr);
  EXPECT_EQ(unreadable.error().message(), "Invalid document file");
  EXPECT_EQ(trace_, "");
}

// A saved note last edited in its processed layer: its body is the processed text.
std::string layered_note(const std::string& source, const std::string& processed) {
  const nlohmann::json metadata = {{"memo",
                                    {{"title", "Saved"},
                                     {"source_text", source},
                                     {"processed_text", processed},
                                     {"last_text_layer", "processed"}}}};
  return note_file("m1", metadata.dump(), processed);
}

// The file of a draft of memo m1 on the source layer, with its checksum, as the recovery store writes it.
std::string draft_file(const nlohmann::json& metadata, const std::string& markdown) {
  auto draft = documents::make_checksummed_document("note", kRecoveryId, metadata, markdown);
  EXPECT_TRUE(draft.has_value()) << draft.error().full_text();
  return documents::encode_document(*draft, true).value();
}

nlohmann::json draft_metadata(const std::string& saved) {
  return {{"memoId", "m1"},           {"textLayer", "source"}, {"baselineRevision", "doc:x"},
          {"title", "T"},              {"updatedAt", "2025-01-01T00:00:00+00:00"},
          {"saved", saved}};
}

TEST_F(LocalConflicts, LoadsRetainedDraft) {
  const std::string saved = layered_note("saved text", "saved, cleaned");
  nlohmann::json metadata = draft_metadata(saved);
  write(editing_path("m1", kRecoveryId), draft_file(metadata, "my edit"));
  const std::string id = documents::editing_conflict_id("m1", kRecoveryId);

  // The library still holds the saved version: the draft against it.
  write("library/notes/m1.md", saved);
  auto two = load(id);
  ASSERT_TRUE(two.has_value()) << two.error().full_text();
  ASSERT_EQ(two->snapshot.variants.size(), 2u);
  EXPECT_EQ(two->snapshot.variants[0].label, "Your version");
  EXPECT_EQ(two->snapshot.variants[1].label, "Saved version at conflict");
  EXPECT_EQ(two->snapshot.source, application_api_types::ConflictSource::Editing);
  EXPECT_EQ(two->snapshot.kind, application_api_types::ConflictKind::ChangedCopies);
  EXPECT_EQ(two->snapshot.owner,
            (application_api_types::ConflictOwner{application_api_types::ConflictDocumentKind::Memo, "m1"}));
  EXPECT_EQ(two->snapshot.title, "T");
  EXPECT_TRUE(two->snapshot.local_available);
  using Choice = application_api_types::ConflictChoiceKind;
  EXPECT_EQ(two->snapshot.available_choices,
            (std::vector<Choice>{Choice::Local, Choice::Remote, Choice::Merge, Choice::Later}));
  EXPECT_EQ(two->snapshot.variants[0].source, application_api_types::ConflictVariantSource::Local);
  EXPECT_EQ(two->snapshot.variants[1].source, application_api_types::ConflictVariantSource::Saved);
  EXPECT_TRUE(two->snapshot.variants[0].verified);
  EXPECT_TRUE(two->snapshot.variants[1].verified);

  // Every version is shown in the draft's layer: the draft as the memo's note would be once saved, and the saved
  // note by its source text although it was last edited in its processed layer.
  const documents::Document& draft = two->first_content;
  EXPECT_EQ(draft.kind, "note");
  EXPECT_EQ(draft.id, "m1");
  EXPECT_EQ(draft.body, "my edit");
  EXPECT_EQ(draft.metadata["memo"],
            (nlohmann::json{{"title", "T"}, {"source_text", "my edit"}, {"processed_text", "saved, cleaned"},
                            {"last_text_layer", "source"}}));
  const documents::Document& shown_saved = two->other_contents.at(0);
  EXPECT_EQ(shown_saved.id, "m1");
  EXPECT_EQ(shown_saved.body, "saved text");
  EXPECT_EQ(shown_saved.metadata["memo"]["last_text_layer"], "source");
  EXPECT_EQ(two->snapshot.variants[1].body_digest, core::sha256_hex("saved text"));

  // A save since that changed only what a review ignores adds no version, but moves the revision.
  nlohmann::json touched = nlohmann::json::parse(R"({"memo":{"title":"Saved","source_text":"saved text",
      "processed_text":"saved, cleaned","last_text_layer":"processed","last_edited_at":"2025-02-01T00:00:00Z"}})");
  write("library/notes/m1.md", note_file("m1", touched.dump(), "saved, cleaned"));
  auto hidden = load(id);
  ASSERT_TRUE(hidden.has_value()) << hidden.error().full_text();
  EXPECT_EQ(hidden->snapshot.variants.size(), 2u);
  EXPECT_NE(hidden->snapshot.revision, two->snapshot.revision);

  // Saved again since in the draft's layer: the current version joins, in that layer too.
  write("library/notes/m1.md", layered_note("newer text", "saved, cleaned"));
  auto three = load(id);
  ASSERT_TRUE(three.has_value());
  ASSERT_EQ(three->snapshot.variants.size(), 3u);
  EXPECT_EQ(three->snapshot.variants[2].label, "Current saved version");
  EXPECT_EQ(three->snapshot.variants[2].source, application_api_types::ConflictVariantSource::Saved);
  ASSERT_EQ(three->other_contents.size(), 2u);
  EXPECT_EQ(three->other_contents[1].body, "newer text");
  EXPECT_NE(three->snapshot.revision, two->snapshot.revision);
  auto stale = load(id, two->snapshot.revision);
  ASSERT_FALSE(stale.has_value());
  EXPECT_EQ(core::find_api_error(stale.error())->code, ErrorCode::StaleConflict);

  // As the outcome reads it: the shown versions against the library's note as stored, with the draft's context
  // and the draft's revision as the recovery store names it.
  auto review = load_local_conflict_review(database_, store_, id, std::nullopt);
  ASSERT_TRUE(review.has_value()) << review.error().full_text();
  EXPECT_EQ(review->local_document.body, "my edit");
  EXPECT_EQ(review->live_document.body, "saved, cleaned");
  ASSERT_TRUE(review->editing.has_value());
  EXPECT_EQ(review->editing->text_layer, "source");
  EXPECT_EQ(review->editing->draft_owner, "m1");
  EXPECT_EQ(review->editing->recovery_id, kRecoveryId);
  auto stored_draft = documents::read_recovery_draft(store_, "m1", kRecoveryId);
  ASSERT_TRUE(stored_draft.has_value()) << stored_draft.error().full_text();
  EXPECT_EQ(review->editing->draft_version, stored_draft->summary.revision);

  // A saved version that an agent wrote is shown as the agent's.
  metadata["savedByAgent"] = true;
  write(editing_path("m1", kRecoveryId), draft_file(metadata, "my edit"));
  auto agent = load(id);
  ASSERT_TRUE(agent.has_value()) << agent.error().full_text();
  EXPECT_EQ(agent->snapshot.variants[1].label, "Agent");
  EXPECT_EQ(agent->snapshot.variants[1].source, application_api_types::ConflictVariantSource::Agent);
  metadata.erase("savedByAgent");

  // A draft that names another memo is refused.
  metadata["memoId"] = "m2";
  write(editing_path("m1", kRecoveryId), draft_file(metadata, "my edit"));
  EXPECT_EQ(load(id).error().message(), "Retained draft owner mismatch");
  EXPECT_EQ(trace_, "");
}

TEST_F(LocalConflicts, RetainedDraftBaselineAndAttachments) {
  // The draft is built on the version its edit started from, and brings the attachments it kept where its text
  // names them.
  const std::string saved = layered_note("saved text", "saved, cleaned");
  const nlohmann::json base_metadata = {{"memo", {{"title", "Base"}, {"source_text", "base text"}}},
                                        {"files", {{{"filename", "kept.png"}}}}};
  nlohmann::json metadata = draft_metadata(saved);
  metadata["base"] = note_file("m1", base_metadata.dump(), "base text");
  metadata["files"] = {{{"filename", "named.png"}}, {{"filename", "unnamed.png"}}};
  write(editing_path("m1", kRecoveryId), draft_file(metadata, "see named.png"));
  write("library/notes/m1.md", saved);
  auto loaded = load(documents::editing_conflict_id("m1", kRecoveryId));
  ASSERT_TRUE(loaded.has_value()) << loaded.error().full_text();
  const documents::Document& draft = loaded->first_content;
  EXPECT_EQ(draft.metadata["memo"],
            (nlohmann::json{{"title", "T"}, {"source_text", "see named.png"}, {"last_text_layer", "source"}}));
  EXPECT_EQ(draft.metadata["files"],
            (nlohmann::json::array({{{"filename", "kept.png"}}, {{"filename", "named.png"}}})));
}

TEST_F(LocalConflicts, RetainedSnapshotsMustBeTheMemosNote) {
  const std::string id = documents::editing_conflict_id("m1", kRecoveryId);
  write("library/notes/m1.md", layered_note("saved text", "saved, cleaned"));
  const std::string own = note_file("m1", "{}", "x");
  const std::string other = note_file("m2", "{}", "x");
  struct Case {
    const char* name;
    std::string saved;
    std::optional<std::string> base;
    const char* message;
  };
  const Case cases[] = {
      {"saved snapshot of another memo", other, std::nullopt, "Retained comparison owner changed"},
      {"base snapshot of another memo", own, other, "Retained baseline owner changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json metadata = draft_metadata(c.saved);
    if (c.base) metadata["base"] = *c.base;
    write(editing_path("m1", kRecoveryId), draft_file(metadata, "my edit"));
    auto loaded = load(id);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().message(), c.message);
  }
}

TEST_F(LocalConflicts, DraftChoicesWriteTheDraftsLayer) {
  // The draft edits the source layer of a note last saved in its processed layer.
  write(editing_path("m1", kRecoveryId), draft_file(draft_metadata(layered_note("saved text", "saved, cleaned")),
                                                    "my edit"));
  write("library/notes/m1.md", layered_note("saved text", "cleaned again"));
  auto review = load_local_conflict_review(database_, store_, documents::editing_conflict_id("m1", kRecoveryId),
                                           std::nullopt);
  ASSERT_TRUE(review.has_value()) << review.error().full_text();
  struct Case {
    const char* name;
    application_api_types::ConflictChoice choice;
    const char* text;
  };
  const Case cases[] = {
      {"local", application_api_types::KeepLocalChoice{}, "my edit"},
      {"remote", application_api_types::TakeRemoteChoice{"saved"}, "saved text"},
      {"merge",
       application_api_types::MergeChoice{
           .variant_id = "saved", .markdown = "merged text", .related_source = {}, .expected_base_version = {}},
       "merged text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = database_.with_connection([&](core::Connection& conn) {
      quillet::test_support::FilesOnlyResolution store(conn, store_);
      return decide_local_conflict(*review, c.choice, store, core::utc_now());
    });
    ASSERT_TRUE(outcome.has_value()) << outcome.error().full_text();
    ASSERT_TRUE(outcome->has_value());
    const documents::Document& result = (*outcome)->result_document;
    EXPECT_EQ(result.id, "m1");
    EXPECT_EQ(result.body, c.text);
    EXPECT_EQ(result.metadata["memo"]["source_text"], c.text);
    EXPECT_EQ(result.metadata["memo"]["processed_text"], "cleaned again");  // the live note's, untouched
    EXPECT_EQ(result.metadata["memo"]["last_text_layer"], "source");
  }
}

TEST_F(LocalConflicts, ReviewedMemoMustStillBeReadable) {
  write(editing_path("m1", kRecoveryId), draft_file(draft_metadata(layered_note("saved text", "saved, cleaned")),
                                                    "my edit"));
  write("library/notes/m1.md", layered_note("newer text", "saved, cleaned"));
  write("library/notes/abc.md", note_file("abc", R"({"memo":{"title":"Now"}})", "live text"));
  write("recovery/notes/abc.md", note_file("abc", R"({"memo":{"title":"Then"}})", "old text"));
  const std::string ids[] = {documents::editing_conflict_id("m1", kRecoveryId),
                             documents::previous_conflict_id({"note", "abc"})};
  for (const std::string& id : ids) ASSERT_TRUE(load(id).has_value()) << id;

  // A memo that is gone, or a review draft past its time, is no review of a readable memo.
  ASSERT_TRUE(database_
                  .with_connection([](core::Connection& c) {
                    return c.execute(
                        "DELETE FROM memos WHERE id='m1';"
                        "UPDATE memos SET is_fast_record=1, created_at='2020-01-01T00:00:00Z' WHERE id='abc';");
                  })
                  .has_value());
  const std::pair<std::string, const char*> refused[] = {{ids[0], "Live memo not found"},
                                                         {ids[1], "Review draft expired"}};
  for (const auto& [id, message] : refused) {
    SCOPED_TRACE(message);
    const core::ApiError e = api_error_of(id);
    EXPECT_EQ(e.code, ErrorCode::NotFound);
    EXPECT_EQ(e.message, message);
  }
}

TEST_F(LocalConflicts, RetainedDraftFoldersMustNotBeLinks) {
  // A draft placed outside the store, reached through a linked folder, is refused before it is read.
  const fs::path outside = data_ / "outside";
  const std::string owner_folder = core::sha256_hex("m1");
  fs::create_directories(outside / owner_folder);
  std::ofstream(outside / owner_folder / (std::string(kRecoveryId) + ".md")) << note_file(kRecoveryId, "{}", "x");
  const std::string id = documents::editing_conflict_id("m1", kRecoveryId);
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"editing-recovery is a link", [&] { fs::create_directory_symlink(outside, store_ / "editing-recovery"); }},
      {"the owner's folder is a link",
       [&] {
         fs::create_directories(store_ / "editing-recovery");
         fs::create_directory_symlink(outside / owner_folder, store_ / "editing-recovery" / owner_folder);
       }},
      {"the owner's folder is a file",
       [&] {
         fs::create_directories(store_ / "editing-recovery");
         std::ofstream(store_ / "editing-recovery" / owner_folder) << "x";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(store_ / "editing-recovery");
    c.arrange();
    const core::ApiError e = api_error_of(id);
    EXPECT_EQ(e.code, ErrorCode::Forbidden);
    EXPECT_EQ(e.message, "Invalid retained draft directory");
    EXPECT_FALSE(e.retryable);
  }
  fs::remove_all(store_ / "editing-recovery");
  EXPECT_EQ(documents::retained_draft_relative_path(store_, "m1", kRecoveryId).value(),
            "editing-recovery/" + owner_folder + "/" + kRecoveryId + ".md");
  auto bad_id = documents::retained_draft_relative_path(store_, "m1", "R1");
  ASSERT_FALSE(bad_id.has_value());
  EXPECT_EQ(bad_id.error().message(), "Invalid recovery identity");
}

TEST(ConflictContentPartDecoding, StringOrSingleKeyForms) {
  using application_api_types::ConflictContentPart;
  const std::pair<nlohmann::json, ConflictContentPart> accepted[] = {
      {"markdown", ConflictContentPart::Markdown},
      {"metadata", ConflictContentPart::Metadata},
      {{{"markdown", nullptr}}, ConflictContentPart::Markdown},
      {{{"metadata", nullptr}}, ConflictContentPart::Metadata},
  };
  for (const auto& [value, part] : accepted) {
    SCOPED_TRACE(value.dump());
    auto got = core::json::decode_value<ConflictContentPart>(value);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(*got, part);
  }
  for (const nlohmann::json& value :
       {nlohmann::json("body"), nlohmann::json{{"body", nullptr}}, nlohmann::json::object(),
        nlohmann::json{{"markdown", nullptr}, {"metadata", nullptr}}, nlohmann::json(1),
        nlohmann::json{{"markdown", 1}}, nlohmann::json("Markdown")}) {
    SCOPED_TRACE(value.dump());
    EXPECT_FALSE(core::json::decode_value<ConflictContentPart>(value).has_value());
  }
}

}  // namespace
}  // namespace quillet::application_api
