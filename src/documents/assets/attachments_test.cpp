#include "documents/assets/attachments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/files.h"
#include "core/time.h"
#include "documents/assets/assets.h"
#include "documents/memo_loading.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string hours_ago(int hours) { return core::format_utc_seconds(core::utc_now() - std::chrono::hours(hours)); }

void expect_not_found(const core::Error& error, std::string_view message) {
  const core::ApiError* api = core::find_api_error(error);
  ASSERT_NE(api, nullptr) << error.full_text();
  EXPECT_EQ(api->code, core::ErrorCode::NotFound);
  EXPECT_EQ(api->message, message);
  EXPECT_FALSE(api->retryable);
}

std::vector<std::string> ids(const MemoAttachmentProjection& projection) {
  std::vector<std::string> out;
  for (const auto& record : projection.attachments) out.push_back(record.attachment_id);
  return out;
}

TEST(LiveMemoDocument, MissingMemosAndReviewDrafts) {
  test_support::TestStore store;
  expect_not_found(project_live_memo_document(store.db(), "none").error(), "Live memo not found");

  store.memo({.id = "fresh", .content = "x", .created_at = hours_ago(71), .fast_record = true});
  store.memo({.id = "old", .content = "x", .created_at = hours_ago(72), .fast_record = true});
  store.memo({.id = "blank", .content = "x", .created_at = hours_ago(100), .fast_record = true, .completed_at = " \t"});
  store.memo({.id = "done", .content = "x", .created_at = hours_ago(1000), .fast_record = true, .completed_at = "t"});
  store.memo({.id = "saved", .content = "x", .created_at = "not a date"});
  store.memo({.id = "draft", .content = "x", .created_at = "not a date", .fast_record = true});

  const auto fresh = project_live_memo_document(store.db(), "fresh");
  ASSERT_TRUE(fresh.has_value()) << fresh.error().full_text();
  EXPECT_EQ(fresh->id, "fresh");
  EXPECT_EQ(fresh->checksum.size(), 64u);
  expect_not_found(project_live_memo_document(store.db(), "old").error(), "Review draft expired");
  expect_not_found(project_live_memo_document(store.db(), "blank").error(), "Review draft expired");
  EXPECT_TRUE(project_live_memo_document(store.db(), "done").has_value());
  EXPECT_TRUE(project_live_memo_document(store.db(), "saved").has_value());
  auto draft = project_live_memo_document(store.db(), "draft");
  ASSERT_FALSE(draft.has_value());
  EXPECT_EQ(core::find_api_error(draft.error()), nullptr) << draft.error().full_text();
}

TEST(AttachmentProjection, OwnAndReferencedAttachments) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "![own](own.png)", .processed_text = "[s](shared.png)"});
  store.memo({.id = "m2", .content = "x"});
  store.memo({.id = "m3", .content = "y"});
  store.file_row("f5", "m1", "own.png");
  store.file_row("f2", "m2", "shared.png");
  store.file_row("f9", "m3", "shared.png");
  store.file_row("f1", "m3", "unreferenced.png");
  store.attachment("own.png", "OWN");

  auto projection = project_memo_attachments(store.db(), "m1", {});
  ASSERT_TRUE(projection.has_value()) << projection.error().full_text();
  EXPECT_EQ(projection->memo_id, "m1");
  EXPECT_THAT(ids(*projection), ElementsAre("f2", "f5", "f9"));
  const Document own_document = project_live_memo_document(store.db(), "m1").value();
  EXPECT_EQ(projection->owner_revision, "doc:" + document_stable_checksum(own_document).value());

  const auto& shared = projection->attachments[0];
  EXPECT_TRUE(shared.shared);
  EXPECT_EQ(shared.memo_id, "m1");
  EXPECT_EQ(shared.owner_memo_id, "m2");
  EXPECT_EQ(shared.owner_revision, projection->owner_revision);
  EXPECT_FALSE(shared.file_facts.has_value());  // its file is missing
  const auto& own = projection->attachments[1];
  EXPECT_FALSE(own.shared);
  EXPECT_EQ(own.owner_memo_id, "m1");
  EXPECT_EQ(own.content_digest, core::sha256_hex("OWN"));
  ASSERT_TRUE(own.file_facts.has_value());
  EXPECT_EQ(own.file_facts->size, 3u);
  EXPECT_EQ(projection->attachments[2].owner_memo_id, "m3");

  // A caller's extra name counts like a reference in the memo's text.
  EXPECT_THAT(ids(project_memo_attachments(store.db(), "m2", {"unreferenced.png"}).value()), ElementsAre("f1", "f2"));
  EXPECT_THAT(ids(project_memo_attachments(store.db(), "m2", {}).value()), ElementsAre("f2"));
}

TEST(AttachmentProjection, EmptyAndRevisions) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "nothing here"});
  const auto first = project_memo_attachments(store.db(), "m1", {}).value();
  EXPECT_THAT(first.attachments, IsEmpty());
  EXPECT_THAT(first.owner_revision, ::testing::MatchesRegex("doc:[0-9a-f]{64}"));
  EXPECT_EQ(project_memo_attachments(store.db(), "m1", {}).value().owner_revision, first.owner_revision);
  store.exec("UPDATE memos SET last_edited_at = '2030-01-01T00:00:00Z' WHERE id = 'm1'");
  EXPECT_EQ(project_memo_attachments(store.db(), "m1", {}).value().owner_revision, first.owner_revision);
  store.exec("UPDATE memos SET content = 'changed' WHERE id = 'm1'");
  EXPECT_NE(project_memo_attachments(store.db(), "m1", {}).value().owner_revision, first.owner_revision);
  expect_not_found(project_memo_attachments(store.db(), "none", {}).error(), "Live memo not found");
}

TEST(AttachmentProjection, OwnersThatCannotBeRead) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "[a](a.png) [b](b.png)"});
  // An expired review draft counts as not found: its attachment is left out.
  store.memo({.id = "expired", .content = "x", .created_at = hours_ago(80), .fast_record = true});
  store.file_row("fa", "expired", "a.png");
  store.memo({.id = "ok", .content = "x"});
  store.file_row("fb", "ok", "b.png");
  EXPECT_THAT(ids(project_memo_attachments(store.db(), "m1", {}).value()), ElementsAre("fb"));

  // Any other failure of the owner's document fails the whole projection.
  store.memo({.id = "broken", .content = "x"});
  store.file_row("fc", "broken", "c.png");
  store.file_row("fd", "broken", "sub/d.png");
  auto failed = project_memo_attachments(store.db(), "m1", {"c.png"});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().full_text(), "Invalid attachment name");
  // So does an own entry that the entry reader refuses.
  store.file_row("fe", "m1", "sub/e.png");
  EXPECT_EQ(project_memo_attachments(store.db(), "m1", {}).error().full_text(), "Invalid attachment name");
}

// A symbolic link, in the memo files folder or in the asset library, to a file or dangling, is never followed:
// its attachment is listed without file facts, and the memo's other attachments are read as usual.
TEST(AttachmentProjection, SymbolicLinksGiveTheirEntriesWithoutFileFacts) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = "[a](a.png) [b](b.png) [c](c.png) [d](d.png) [e](e.png)"});
  for (const char* name : {"a", "b", "c", "d", "e"}) store.file_row(name, "m1", std::string(name) + ".png");
  store.attachment("a.png", "A");
  const fs::path target = store.attachment("target.png", "T");
  fs::create_symlink(target, memo_files_root() / "b.png");
  fs::create_symlink(memo_files_root() / "nothing.png", memo_files_root() / "c.png");
  store.attachment("d.png", "D");
  store.attachment("e.png", "E");
  // The library files of d and e, captured by a first projection, become a link to a file and a dangling link;
  // the next projection captures them again and puts the real bytes back in their place.
  const auto first = project_memo_attachments(store.db(), "m1", {});
  ASSERT_TRUE(first.has_value()) << first.error().full_text();
  const fs::path library_d = resolve_asset_path(*first->attachments[3].asset).value();
  const fs::path library_e = resolve_asset_path(*first->attachments[4].asset).value();
  fs::remove(library_d);
  fs::create_symlink(target, library_d);
  fs::remove(library_e);
  fs::create_symlink(library_e.string() + ".gone", library_e);

  const auto projection = project_memo_attachments(store.db(), "m1", {});
  ASSERT_TRUE(projection.has_value()) << projection.error().full_text();
  EXPECT_THAT(ids(*projection), ElementsAre("a", "b", "c", "d", "e"));
  std::vector<bool> with_facts;
  for (const auto& record : projection->attachments) with_facts.push_back(record.file_facts.has_value());
  EXPECT_THAT(with_facts, ElementsAre(true, false, false, true, true));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(library_d)));
  EXPECT_EQ(core::read_regular_file(library_e).value(), "E");
  EXPECT_FALSE(projection->attachments[1].asset.has_value());  // the link in the memo files folder counts as missing
  EXPECT_EQ(projection->attachments[3].asset, first->attachments[3].asset);
}

TEST(AttachmentProjection, OwnEntryRecord) {
  test_support::TestStore store;
  const json entry = {{"id", "f1"},          {"filename", "a.png"},   {"original_name", "A.png"},
                      {"mime_type", "image/png"}, {"created_at", "c"}, {"asset", "assets/" + std::string(64, 'B') + ".png"}};
  auto own = read_own_attachment_entry("m1", "doc:r", entry);
  ASSERT_TRUE(own.has_value()) << own.error().full_text();
  EXPECT_EQ(own->attachment_id, "f1");
  EXPECT_EQ(own->filename, "a.png");
  EXPECT_EQ(own->original_name, "A.png");
  EXPECT_EQ(own->mime_type, "image/png");
  EXPECT_EQ(own->created_at, "c");
  EXPECT_EQ(own->memo_id, "m1");
  EXPECT_EQ(own->owner_revision, "doc:r");
  EXPECT_FALSE(own->shared);
  EXPECT_EQ(own->content_digest, std::string(64, 'b'));
  EXPECT_EQ(own->version,
            memo_files::read_attachment_entry(attachment_storage(), "m1", "doc:r", entry, "m1").value().version);

  json bad_name = entry;
  bad_name["filename"] = "a/b.png";
  const auto refused = read_own_attachment_entry("m1", "doc:r", bad_name);
  ASSERT_FALSE(refused.has_value());
  const core::ApiError* api = core::find_api_error(refused.error());
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api->code, core::ErrorCode::ValidationFailed);
  EXPECT_EQ(api->message, "Repair the attachment reference before reading it");
  json bad_asset = entry;
  bad_asset["asset"] = "assets/x";
  EXPECT_EQ(read_own_attachment_entry("m1", "doc:r", bad_asset).error().full_text(), "Invalid asset name");
}

}  // namespace
}  // namespace quillet::documents
