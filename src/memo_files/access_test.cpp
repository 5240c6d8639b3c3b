#include "memo_files/access.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/test_support/temp_dir.h"

namespace quillet::memo_files {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kDigits = core::sha256_hex("hello");  // the name of the asset that holds "hello"

// An asset library in a temporary folder. Asset names resolve inside it; a stored file name is one without "/".
class AttachmentAccess : public ::testing::Test {
 protected:
  AttachmentAccess() {
    fs::create_directories(root_ / "assets");
    storage_.imported_file_name = [](std::string_view name) {
      return name.find('/') == std::string_view::npos ? std::string(name) : "import-" + core::sha256_hex(name);
    };
    storage_.resolve_asset_path = [this](std::string_view asset) -> core::Result<fs::path> {
      if (!asset.starts_with("assets/")) return core::fail("Invalid asset reference");
      return root_ / asset;
    };
  }

  // Writes an asset file and sets its modification time.
  fs::path write_asset(const std::string& asset, const std::string& bytes, long seconds = 1700000000,
                       long nanoseconds = 123456789) {
    const fs::path path = root_ / asset;
    std::ofstream(path, std::ios::binary) << bytes;
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
  }

  static json entry(std::string asset = "assets/" + kDigits + ".txt") {
    return json{{"id", "f1"},       {"filename", "note.txt"},        {"original_name", "Note.txt"},
                {"mime_type", "text/plain"}, {"created_at", "2024-05-01T10:00:00Z"}, {"asset", std::move(asset)}};
  }

  core::Result<AttachmentRecord> read(const json& e, std::string_view memo = "m1", std::string_view owner = "m1") {
    return read_attachment_entry(storage_, memo, "doc:rev", e, owner);
  }

  quillet::test_support::TempDir dir_{"access"};
  const fs::path root_ = dir_.path();
  AttachmentStorage storage_;
};

void expect_api_error(const core::Error& error, core::ErrorCode code, std::string_view message) {
  const core::ApiError* api = core::find_api_error(error);
  ASSERT_NE(api, nullptr) << error.full_text();
  EXPECT_EQ(api->code, code);
  EXPECT_EQ(api->message, message);
  EXPECT_FALSE(api->retryable);
  EXPECT_TRUE(api->details.is_null());
}

TEST_F(AttachmentAccess, RecordOfAnEntry) {
  write_asset("assets/" + kDigits + ".txt", "hello");
  json e = entry();
  e["extra"] = {1, 2.5};
  auto record = read(e, "viewer", "owner");
  ASSERT_TRUE(record.has_value()) << record.error().full_text();
  EXPECT_EQ(record->attachment_id, "f1");
  EXPECT_EQ(record->filename, "note.txt");
  EXPECT_EQ(record->original_name, "Note.txt");
  EXPECT_EQ(record->mime_type, "text/plain");
  EXPECT_EQ(record->created_at, "2024-05-01T10:00:00Z");
  EXPECT_EQ(record->memo_id, "viewer");
  EXPECT_EQ(record->owner_revision, "doc:rev");
  EXPECT_EQ(record->owner_memo_id, "owner");
  EXPECT_TRUE(record->shared);
  EXPECT_EQ(record->asset, "assets/" + kDigits + ".txt");
  EXPECT_EQ(record->content_digest, kDigits);
  EXPECT_EQ(record->file_facts, (AttachmentFileFacts{5, "1700000000123456789"}));
  // The token over the entry exactly as given, its members in byte order, and the file's facts.
  const std::string token = R"(["file-version-v2","viewer","owner",{"asset":"assets/)" + kDigits +
                            R"(.txt","created_at":"2024-05-01T10:00:00Z","extra":[1,2.5],"filename":"note.txt",)"
                            R"("id":"f1","mime_type":"text/plain","original_name":"Note.txt"},[5,"1700000000123456789"]])";
  EXPECT_EQ(record->version, "attachment:" + core::sha256_hex(token));
}

TEST_F(AttachmentAccess, VersionTokens) {
  write_asset("assets/" + kDigits + ".txt", "hello");
  const std::string base = read(entry())->version;
  EXPECT_THAT(base, ::testing::MatchesRegex("attachment:[0-9a-f]{64}"));
  EXPECT_FALSE(read(entry())->shared);

  // The owner revision does not count.
  EXPECT_EQ(read_attachment_entry(storage_, "m1", "doc:other", entry(), "m1")->version, base);
  // The viewing memo and the owning memo do.
  auto seen_elsewhere = read(entry(), "m2", "m1");
  EXPECT_NE(seen_elsewhere->version, base);
  EXPECT_TRUE(seen_elsewhere->shared);
  EXPECT_NE(read(entry(), "m1", "m2")->version, base);
  // Every member of the entry does, also one no field of the record uses.
  json extra = entry();
  extra["note"] = "x";
  EXPECT_NE(read(extra)->version, base);
  json renamed = entry();
  renamed["original_name"] = "Other.txt";
  EXPECT_NE(read(renamed)->version, base);
  // Touching the file (same bytes, new time) changes it, and so does removing the file.
  write_asset("assets/" + kDigits + ".txt", "hello", 1700000001, 0);
  const auto touched = read(entry());
  EXPECT_EQ(touched->file_facts, (AttachmentFileFacts{5, "1700000001000000000"}));
  EXPECT_NE(touched->version, base);
  fs::remove(root_ / ("assets/" + kDigits + ".txt"));
  const auto missing = read(entry());
  ASSERT_TRUE(missing.has_value()) << missing.error().full_text();
  EXPECT_FALSE(missing->file_facts.has_value());
  EXPECT_EQ(missing->content_digest, kDigits);
  EXPECT_NE(missing->version, touched->version);
}

TEST_F(AttachmentAccess, EntryChecksInOrder) {
  fs::create_directories(root_ / "assets/dir.png");
  auto without = [](json e, const char* key) {
    e.erase(key);
    return e;
  };
  auto with = [](json e, const char* key, json value) {
    e[key] = std::move(value);
    return e;
  };
  struct Case {
    const char* name;
    json entry;
    const char* message;
    bool api = false;
  };
  const Case cases[] = {
      {"not an object", json::array({1}), "Invalid attachment identity"},
      {"empty object", json::object(), "Invalid attachment identity"},
      {"id not a string", with(entry(), "id", 7), "Invalid attachment identity"},
      {"no filename", without(entry(), "filename"), "Invalid attachment reference"},
      {"filename not a string", with(entry(), "filename", nullptr), "Invalid attachment reference"},
      {"filename not in stored form", with(without(entry(), "original_name"), "filename", "a/b.png"),
       "Repair the attachment reference before reading it", true},
      {"malformed asset name", with(entry(), "asset", "library/x.png"), "Invalid asset reference"},
      // The file checks come before the name checks.
      {"asset is a directory", without(entry("assets/dir.png"), "original_name"),
       "Attachment is not a supported regular file", true},
      {"no original_name", without(entry(), "original_name"), "Invalid attachment name"},
      {"mime_type not a string", with(entry(), "mime_type", 1), "Invalid attachment MIME type"},
      {"no created_at", without(entry(), "created_at"), "Invalid attachment date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = read(c.entry);
    ASSERT_FALSE(record.has_value());
    if (c.api) {
      expect_api_error(record.error(), core::ErrorCode::ValidationFailed, c.message);
    } else {
      EXPECT_EQ(record.error().full_text(), c.message);
    }
  }
  // An asset that is not a string is ignored like an absent one.
  auto ignored = read(with(entry(), "asset", 5));
  ASSERT_TRUE(ignored.has_value()) << ignored.error().full_text();
  EXPECT_FALSE(ignored->asset.has_value());
  EXPECT_FALSE(ignored->content_digest.has_value());
}

// A symbolic link in place of the asset file, to a file or dangling, is never followed: the entry is read like
// one whose file is missing, without file facts; opening or exporting it is refused.
TEST_F(AttachmentAccess, SymbolicLinksGiveTheEntryWithoutFileFacts) {
  const std::string asset = "assets/" + kDigits + ".txt";
  const std::string missing_version = read(entry())->version;
  write_asset("assets/target.txt", "hello");
  const struct Case {
    const char* name;
    fs::path target;
  } cases[] = {
      {"link to a regular file", root_ / "assets/target.txt"},
      {"dangling link", root_ / "assets/nothing.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(root_ / asset);
    fs::create_symlink(c.target, root_ / asset);
    auto record = read(entry());
    ASSERT_TRUE(record.has_value()) << record.error().full_text();
    EXPECT_FALSE(record->file_facts.has_value());
    EXPECT_EQ(record->asset, asset);
    EXPECT_EQ(record->content_digest, kDigits);
    EXPECT_EQ(record->version, missing_version);
    auto opened = open_attachment_file(storage_, asset);
    ASSERT_FALSE(opened.has_value());
    expect_api_error(opened.error(), core::ErrorCode::ValidationFailed, "Attachment is not a supported regular file");
    auto exported = read_export_asset(storage_, *record);
    ASSERT_FALSE(exported.has_value());
    expect_api_error(exported.error(), core::ErrorCode::ValidationFailed, "Attachment is not a supported regular file");
  }
}

TEST_F(AttachmentAccess, ExportReadsTheAssetOnce) {
  // Upper-case digits in the name give a lower-case digest, so the content matches.
  std::string upper = kDigits;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  write_asset("assets/" + upper + ".TXT", "hello");
  auto record = read(entry("assets/" + upper + ".TXT"));
  ASSERT_TRUE(record.has_value()) << record.error().full_text();
  EXPECT_EQ(record->content_digest, kDigits);
  auto exported = read_export_asset(storage_, *record);
  ASSERT_TRUE(exported.has_value()) << exported.error().full_text();
  EXPECT_EQ(exported->first, "text/plain");
  EXPECT_EQ(exported->second, "hello");
}

TEST_F(AttachmentAccess, ExportRefusesChangedAssets) {
  const std::string asset = "assets/" + kDigits + ".txt";

  auto no_asset = read_export_asset(storage_, *read(json{{"id", "f"}, {"filename", "a"}, {"original_name", "a"},
                                                        {"mime_type", "t"}, {"created_at", "d"}}));
  ASSERT_FALSE(no_asset.has_value());
  expect_api_error(no_asset.error(), core::ErrorCode::NotFound, "Export asset is unavailable");

  // Made while the file was missing: still missing is the system's error, arrived since is a changed asset.
  const AttachmentRecord before_arrival = *read(entry());
  auto still_missing = read_export_asset(storage_, before_arrival);
  ASSERT_FALSE(still_missing.has_value());
  ASSERT_NE(still_missing.error().find<core::OsError>(), nullptr);
  EXPECT_EQ(still_missing.error().find<core::OsError>()->code, ENOENT);
  write_asset(asset, "hello");
  auto arrived = read_export_asset(storage_, before_arrival);
  ASSERT_FALSE(arrived.has_value());
  expect_api_error(arrived.error(), core::ErrorCode::RevisionConflict, "Export asset changed; reread the owner");

  // Touched after the record was made.
  const AttachmentRecord record = *read(entry());
  write_asset(asset, "hello", 1700000002);
  auto touched = read_export_asset(storage_, record);
  ASSERT_FALSE(touched.has_value());
  expect_api_error(touched.error(), core::ErrorCode::RevisionConflict, "Export asset changed; reread the owner");

  // Same size and time, other bytes: the digest gives it away.
  write_asset(asset, "jello");
  auto replaced = read_export_asset(storage_, *read(entry()));
  ASSERT_FALSE(replaced.has_value());
  expect_api_error(replaced.error(), core::ErrorCode::RevisionConflict, "Export asset changed while reading");
}

TEST_F(AttachmentAccess, OpenRefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo((root_ / "assets/fifo.png").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", root_ / "assets/dev.png");
  for (const char* asset : {"assets/fifo.png", "assets/dev.png"}) {
    SCOPED_TRACE(asset);
    auto opened = open_attachment_file(storage_, asset);
    ASSERT_FALSE(opened.has_value());
    expect_api_error(opened.error(), core::ErrorCode::ValidationFailed, "Attachment is not a supported regular file");
  }
  EXPECT_EQ(open_attachment_file(storage_, "bad").error().full_text(), "Invalid asset reference");
}

}  // namespace
}  // namespace quillet::memo_files
