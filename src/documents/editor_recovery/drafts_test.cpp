#include "documents/editor_recovery/drafts.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "documents/archive/test_archive.h"
#include "documents/codec/verified_loading.h"
#include "documents/memo_loading.h"
#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using test_support::archive_note;
using test_support::read_archive_bytes;
using test_support::write_archive_bytes;
using test_support::write_archive_document;

constexpr const char* kDraftA = "00000000-0000-4000-8000-00000000000a";
constexpr const char* kDraftB = "00000000-0000-4000-8000-00000000000b";

std::string api_text(const core::Error& error) {
  if (const core::ApiError* api = core::find_api_error(error)) return core::api_error_text(*api);
  return error.message();
}

// Metadata without the snapshots, as drafts written before them carry it.
RetainedDraftMetadata older_draft_metadata(const std::string& memo_id, const std::string& updated_at) {
  RetainedDraftMetadata metadata;
  metadata.memo_id = memo_id;
  metadata.text_layer = "source";
  metadata.baseline_revision = "doc:x";
  metadata.title = "T";
  metadata.updated_at = updated_at;
  return metadata;
}

class RecoveryDrafts : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.memo({.id = "m1", .content = "Saved"});
    live_ = archive_note("m1", "Saved", "Memo", {{"files", {{{"filename", "a.png"}}}}});
    write_archive_document(root_, "library/notes/m1.md", live_);
  }

  RecoveryWrite write(const char* recovery_id, const std::string& markdown) {
    return RecoveryWrite{recovery_id, "m1", "source", "doc:base", "Title", markdown, std::nullopt, std::nullopt};
  }

  fs::path owner_dir() const { return root_ / "editing-recovery" / core::sha256_hex("m1"); }

  test_support::TestStore store_;
  const fs::path root_ = document_store_dir();
  Document live_;
};

TEST(RecoveryIdentity, OnlyTheCanonicalUuidIsAccepted) {
  quillet::test_support::TempDir dir{"draft-ids"};
  struct Case {
    const char* id;
    const char* error;  // empty: accepted
  };
  const Case cases[] = {
      {"00000000-0000-4000-8000-00000000000a", ""},
      {"00000000-0000-4000-8000-00000000000A", "Invalid recovery identity"},
      {"{00000000-0000-4000-8000-00000000000a}", "Invalid recovery identity"},
      {"urn:uuid:00000000-0000-4000-8000-00000000000a", "Invalid recovery identity"},
      {"00000000000040008000000000000000", "Invalid recovery identity"},
      {"draft-1", "Invalid UUID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto path = recovery_draft_relative_path(dir.path(), "m1", c.id);
    if (*c.error == '\0') {
      ASSERT_TRUE(path.has_value()) << path.error().full_text();
      EXPECT_EQ(*path, core::concat({"editing-recovery/", core::sha256_hex("m1"), "/", c.id, ".md"}));
    } else {
      ASSERT_FALSE(path.has_value());
      EXPECT_EQ(path.error().message(), c.error);
    }
  }
  EXPECT_EQ(core::sha256_hex("m1"), "ca0df2c95aa144c1d0ff2ff3c8f967fdc1de9ef0c4120b3726416701b519d619");
  EXPECT_EQ(editing_conflict_id("m1", "r1"), "editing:WyJtMSIsInIxIl0");
}

TEST_F(RecoveryDrafts, AWriteCreatesRepeatsAndReplacesUnderItsRevision) {
  auto created = retain_recovery_draft(store_.db(), root_, write(kDraftA, "é"));
  ASSERT_TRUE(created.has_value()) << created.error().full_text();
  EXPECT_EQ(created->body_bytes, 2u);
  EXPECT_EQ(created->conflict_id, editing_conflict_id("m1", kDraftA));
  EXPECT_TRUE(created->updated_at.ends_with("+00:00"));

  // The same write again is harmless and writes nothing.
  auto repeated = retain_recovery_draft(store_.db(), root_, write(kDraftA, "é"));
  ASSERT_TRUE(repeated.has_value());
  EXPECT_EQ(*repeated, *created);

  struct Case {
    const char* name;
    std::optional<std::string> expected;
    const char* error;
  };
  const Case refusals[] = {
      {"other text without a revision", std::nullopt, "Recovered draft changed; reread it before replacing"},
      {"other text with a stale revision", "0000", "Recovered draft changed; reread it before replacing"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    RecoveryWrite changed = write(kDraftA, "new");
    changed.expected_recovery_revision = c.expected;
    auto refused = retain_recovery_draft(store_.db(), root_, changed);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), c.error);
  }

  // With the current revision: the text and title change, the provenance stays.
  RecoveryWrite replacement = write(kDraftA, "new");
  replacement.expected_recovery_revision = created->revision;
  replacement.text_layer = "processed";
  replacement.title = "Other";
  auto replaced = retain_recovery_draft(store_.db(), root_, replacement);
  ASSERT_TRUE(replaced.has_value()) << replaced.error().full_text();
  EXPECT_NE(replaced->revision, created->revision);
  EXPECT_EQ(replaced->title, "Other");
  EXPECT_EQ(replaced->text_layer, "source");

  auto draft = read_recovery_draft(root_, "m1", kDraftA);
  ASSERT_TRUE(draft.has_value()) << draft.error().full_text();
  EXPECT_EQ(draft->markdown, "new");
  auto stored = load_document_file(root_ / *recovery_draft_relative_path(root_, "m1", kDraftA));
  ASSERT_TRUE(stored.has_value());
  auto metadata = core::json::decode_value<RetainedDraftMetadata>(stored->metadata);
  ASSERT_TRUE(metadata.has_value());
  EXPECT_EQ(metadata->saved, *encode_document(live_, true));
  EXPECT_FALSE(metadata->base.has_value());
  EXPECT_EQ(metadata->files.size(), 1u);  // the live note's entry, once
  EXPECT_EQ(stored->metadata.begin().key(), "audio");  // keys sorted in the file
}

TEST_F(RecoveryDrafts, WritesThatAreRefusedLeaveNoFile) {
  struct Case {
    const char* name;
    RecoveryWrite write;
    const char* error;
  };
  RecoveryWrite layer = write(kDraftA, "x");
  layer.text_layer = "content";
  RecoveryWrite provenance = write(kDraftA, "x");
  provenance.baseline_revision.clear();
  RecoveryWrite expected = write(kDraftA, "x");
  expected.expected_recovery_revision = "abc";
  RecoveryWrite unknown = write(kDraftA, "x");
  unknown.memo_id = "gone";
  const Case cases[] = {
      {"text layer", layer, "Invalid recovery text layer"},
      {"empty baseline", provenance, "Invalid recovery provenance"},
      {"expected revision of no draft", expected, "Recovered draft no longer exists"},
      {"memo without a row", unknown, "NotFound: Live recovery owner no longer exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto refused = retain_recovery_draft(store_.db(), root_, c.write);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(api_text(refused.error()), c.error);
  }
  EXPECT_FALSE(fs::exists(root_ / "editing-recovery"));
}

TEST_F(RecoveryDrafts, TheBaseIsThePreviousVersionOfTheBaselineRevision) {
  const Document previous = archive_note("m1", "Before", "Memo", {{"audio", {{"asset", "x"}}}});
  write_archive_document(root_, "recovery/notes/m1.md", previous);
  RecoveryWrite matching = write(kDraftA, "x");
  matching.baseline_revision = core::concat({"doc:", *document_stable_checksum(previous)});
  auto metadata = build_recovery_metadata(root_, matching);
  ASSERT_TRUE(metadata.has_value()) << metadata.error().full_text();
  EXPECT_EQ(metadata->base, *encode_document(previous, true));
  auto other = build_recovery_metadata(root_, write(kDraftA, "x"));
  ASSERT_TRUE(other.has_value());
  EXPECT_FALSE(other->base.has_value());
}

TEST_F(RecoveryDrafts, SavedByAgentNeedsAnOutsideReceiptOfTheCurrentRevision) {
  const std::string revision = core::concat({"doc:", *document_stable_checksum(live_)});
  const std::string id(64, 'a');
  auto receipt = [&](const std::string& client, const std::string& result) {
    write_archive_bytes(root_ / "operations" / core::concat({id, ".json"}),
                        core::concat({R"({"client_id":")", client, R"(","result":)", result, "}"}));
  };
  struct Case {
    const char* name;
    std::string operation_id;
    std::string client;
    std::string result;
    bool expected;
  };
  const std::string memo_result = core::concat({R"({"memo":{"memo_id":"m1","revision":")", revision, R"("}})"});
  const Case cases[] = {
      {"memo result of an agent", id, "agent:x", memo_result, true},
      {"resource result of an agent", id, "agent:x",
       core::concat({R"({"resources":[{"kind":"label"},{"kind":"memo","resource_id":"m1","revision":")", revision,
                     R"("}]})"}),
       true},
      {"the app's own interface", id, "internal:native-ui", memo_result, false},
      {"another revision", id, "agent:x", R"({"memo":{"memo_id":"m1","revision":"doc:x"}})", false},
      {"63 digits", std::string(63, 'a'), "agent:x", memo_result, false},
      {"not hexadecimal", core::concat({std::string(63, 'a'), "g"}), "agent:x", memo_result, false},
      {"no receipt", std::string(64, 'b'), "agent:x", memo_result, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receipt(c.client, c.result);
    RecoveryWrite request = write(kDraftA, "x");
    request.operation_id = c.operation_id;
    auto metadata = build_recovery_metadata(root_, request);
    ASSERT_TRUE(metadata.has_value()) << metadata.error().full_text();
    EXPECT_EQ(metadata->saved_by_agent, c.expected);
  }
}

TEST_F(RecoveryDrafts, ListingIsNewestFirstAndPassesOverCrashLeftovers) {
  auto listed = list_recovery_drafts(store_.db(), root_, "m1");
  ASSERT_TRUE(listed.has_value()) << listed.error().full_text();
  EXPECT_TRUE(listed->empty());

  ASSERT_TRUE(retain_recovery_draft(store_.db(), root_, write(kDraftB, "b")).has_value());
  ASSERT_TRUE(retain_recovery_draft(store_.db(), root_, write(kDraftA, "a")).has_value());
  // A copy that a crash left under the temporary name of an atomic write.
  fs::copy_file(owner_dir() / core::concat({kDraftA, ".md"}), owner_dir() / ".qlt-1234.tmp");
  listed = list_recovery_drafts(store_.db(), root_, "m1");
  ASSERT_TRUE(listed.has_value()) << listed.error().full_text();
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_GE((*listed)[0].updated_at, (*listed)[1].updated_at);
  if ((*listed)[0].updated_at == (*listed)[1].updated_at) {
    EXPECT_EQ((*listed)[0].recovery_id, kDraftA);
  }
  EXPECT_EQ(core::json::to_text((*listed)[0]).substr(0, 14), R"({"recoveryId":)");

  struct Case {
    const char* name;
    const char* entry;
    bool folder;
    const char* error;
  };
  const Case cases[] = {
      {"a file of another name", "notes.txt", false, "Invalid recovery filename"},
      {"a folder", "sub", true, "Invalid recovery file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path stray = owner_dir() / c.entry;
    if (c.folder) {
      fs::create_directory(stray);
    } else {
      write_archive_bytes(stray, "x");
    }
    auto failed = list_recovery_drafts(store_.db(), root_, "m1");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message(), c.error);
    fs::remove_all(stray);
  }

  auto gone = list_recovery_drafts(store_.db(), root_, "m2");
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(api_text(gone.error()), "NotFound: Live recovery owner no longer exists");
}

TEST_F(RecoveryDrafts, ALinkedOwnerFolderRefusesEveryOperation) {
  fs::create_directories(root_ / "elsewhere");
  fs::create_directories(root_ / "editing-recovery");
  fs::create_directory_symlink(root_ / "elsewhere", owner_dir());
  auto listed = list_recovery_drafts(store_.db(), root_, "m1");
  ASSERT_FALSE(listed.has_value());
  EXPECT_EQ(listed.error().message(), "Invalid retained draft directory");
  auto written = retain_recovery_draft(store_.db(), root_, write(kDraftA, "x"));
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message(), "Invalid retained draft directory");
}

TEST_F(RecoveryDrafts, ReadingRefusesADraftOfAnotherOwner) {
  ASSERT_TRUE(retain_recovery_draft(store_.db(), root_, write(kDraftA, "x")).has_value());
  const fs::path other = root_ / "editing-recovery" / core::sha256_hex("m2");
  fs::create_directories(other);
  fs::copy_file(owner_dir() / core::concat({kDraftA, ".md"}), other / core::concat({kDraftA, ".md"}));
  auto read = read_recovery_draft(root_, "m2", kDraftA);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message(), "Recovery ownership changed");
}

TEST_F(RecoveryDrafts, RetainedDraftStorePathChecksItsSnapshots) {
  RetainedDraftMetadata metadata = older_draft_metadata("m1", "2024-01-01T00:00:00+00:00");
  metadata.saved = *encode_document(archive_note("m2", "other"), true);
  Document draft = archive_note(kDraftA, "x", "", core::json::to_value(metadata));
  auto path = retained_draft_store_path(root_, draft);
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error().message(), "Retained snapshot owner mismatch");
  metadata.saved = *encode_document(live_, true);
  draft = archive_note(kDraftA, "x", "", core::json::to_value(metadata));
  path = retained_draft_store_path(root_, draft);
  ASSERT_TRUE(path.has_value()) << path.error().full_text();
  EXPECT_EQ(*path, *recovery_draft_relative_path(root_, "m1", kDraftA));
}

TEST_F(RecoveryDrafts, StartUpUpgradesOlderDraftsOfLiveMemosOnly) {
  auto older = [&](const std::string& memo, const char* recovery_id) {
    RetainedDraftMetadata metadata = older_draft_metadata(memo, "2020-01-01T00:00:00+00:00");
    const std::string path =
        core::concat({"editing-recovery/", core::sha256_hex(memo), "/", recovery_id, ".md"});
    write_archive_document(root_, path, archive_note(recovery_id, "draft", "", core::json::to_value(metadata)));
    return root_ / path;
  };
  const fs::path live = older("m1", kDraftA);
  const fs::path orphan = older("gone", kDraftB);
  const std::string orphan_before = read_archive_bytes(orphan);
  ASSERT_TRUE(upgrade_retained_drafts(store_.db(), root_).has_value());
  auto upgraded = load_document_file(live);
  ASSERT_TRUE(upgraded.has_value()) << upgraded.error().full_text();
  auto metadata = core::json::decode_value<RetainedDraftMetadata>(upgraded->metadata);
  ASSERT_TRUE(metadata.has_value());
  EXPECT_EQ(metadata->saved, *encode_document(live_, true));
  EXPECT_NE(metadata->updated_at, "2020-01-01T00:00:00+00:00");
  EXPECT_EQ(metadata->files.size(), 1u);
  EXPECT_EQ(upgraded->body, "draft");
  EXPECT_EQ(read_archive_bytes(orphan), orphan_before);

  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* error;
  };
  const Case cases[] = {
      {"a plain file among the owner folders", [&] { write_archive_bytes(root_ / "editing-recovery/.directory", "x"); },
       "Invalid retained owner directory"},
      {"a folder named like a draft", [&] { fs::create_directories(owner_dir() / "x.md"); },
       "Invalid retained draft file"},
      {"a draft in another owner's folder",
       [&] {
         fs::create_directories(root_ / "editing-recovery" / core::sha256_hex("m3"));
         fs::copy_file(live, root_ / "editing-recovery" / core::sha256_hex("m3") / live.filename());
       },
       "Retained draft owner mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    auto failed = upgrade_retained_drafts(store_.db(), root_);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message(), c.error);
    fs::remove_all(root_ / "editing-recovery/.directory");
    fs::remove_all(owner_dir() / "x.md");
    fs::remove_all(root_ / "editing-recovery" / core::sha256_hex("m3"));
  }
  // A file that is no draft inside an owner folder is left alone.
  write_archive_bytes(owner_dir() / "notes.txt", "x");
  EXPECT_TRUE(upgrade_retained_drafts(store_.db(), root_).has_value());
}

}  // namespace
}  // namespace quillet::documents
