#include "automation_client/connection_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "core/test_support/temp_dir.h"

namespace quillet::automation_client {
namespace {

namespace fs = std::filesystem;
using core::ErrorCode;

// Writes `bytes` to `path` with `mode`.
void put_file(const fs::path& path, const std::string& bytes, mode_t mode = 0600) {
  core::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_TRUE(fd.valid()) << path;
  ASSERT_TRUE(core::write_all(fd.get(), bytes).has_value());
  ASSERT_EQ(::fchmod(fd.get(), mode), 0);
}

void expect_api_error(const core::Error& error, ErrorCode code, const std::string& message, bool retryable = false) {
  const core::ApiError* api = core::find_api_error(error);
  ASSERT_NE(api, nullptr) << error.full_text();
  EXPECT_EQ(api->code, code);
  EXPECT_EQ(api->message, message);
  EXPECT_EQ(api->retryable, retryable);
  EXPECT_TRUE(api->details.is_null());
}

// The credential text padded with white space to exactly `size` bytes.
std::string credential_of_size(std::size_t size) {
  std::string text = R"({"client_id":"c","token":"t"})";
  text.resize(size, ' ');
  return text;
}

TEST(ConnectionFileRead, RefusalsInTheirOrder) {
  const quillet::test_support::TempDir temp("connection-files");
  const std::string credential = R"({"client_id":"c","token":"t"})";
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // returns the path to read
    std::optional<ErrorCode> code;                       // none: read
    const char* message;
    bool retryable;
  };
  const std::vector<Case> cases = {
      {"private file", [&](const fs::path& d) { put_file(d / "f", credential, 0600); return d / "f"; }, {}, "", false},
      {"read-only private file", [&](const fs::path& d) { put_file(d / "f", credential, 0400); return d / "f"; }, {}, "", false},
      {"exactly 1 MiB", [&](const fs::path& d) { put_file(d / "f", credential_of_size(1 << 20)); return d / "f"; }, {}, "", false},
      {"missing", [](const fs::path& d) { return d / "none"; }, ErrorCode::AppNotRunning,
       "Endpoint or credential file is unavailable", true},
      {"link to a private file",
       [&](const fs::path& d) {
         put_file(d / "f", credential);
         fs::create_symlink(d / "f", d / "link");
         return d / "link";
       },
       ErrorCode::IoError, "Endpoint or credential file is unavailable", false},
      {"directory", [](const fs::path& d) { fs::create_directory(d / "dir"); ::chmod((d / "dir").c_str(), 0700); return d / "dir"; },
       ErrorCode::Forbidden, "Invalid private connection file", false},
      {"FIFO does not hang", [](const fs::path& d) { ::mkfifo((d / "fifo").c_str(), 0600); return d / "fifo"; },
       ErrorCode::Forbidden, "Invalid private connection file", false},
      {"one byte above 1 MiB", [&](const fs::path& d) { put_file(d / "f", credential_of_size((1 << 20) + 1)); return d / "f"; },
       ErrorCode::Forbidden, "Invalid private connection file", false},
      {"readable by others", [&](const fs::path& d) { put_file(d / "f", credential, 0644); return d / "f"; },
       ErrorCode::Forbidden, "Connection files must be accessible only to the current user", false},
      {"writable by the group", [&](const fs::path& d) { put_file(d / "f", credential, 0620); return d / "f"; },
       ErrorCode::Forbidden, "Connection files must be accessible only to the current user", false},
      {"extra key", [&](const fs::path& d) { put_file(d / "f", R"({"client_id":"c","token":"t","x":1})"); return d / "f"; },
       ErrorCode::InvalidArgument, "Invalid connection file", false},
      {"key given twice", [&](const fs::path& d) { put_file(d / "f", R"({"client_id":"c","client_id":"c","token":"t"})"); return d / "f"; },
       ErrorCode::InvalidArgument, "Invalid connection file", false},
      {"array form", [&](const fs::path& d) { put_file(d / "f", R"(["c","t"])"); return d / "f"; }, {}, "", false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = temp.path() / std::to_string(index++);
    fs::create_directory(dir);
    auto read = read_connection_file<Credential>(c.make(dir));
    if (!c.code) {
      ASSERT_TRUE(read.has_value()) << read.error().full_text();
      EXPECT_EQ(*read, (Credential{"c", "t"}));
    } else {
      ASSERT_FALSE(read.has_value());
      expect_api_error(read.error(), *c.code, c.message, c.retryable);
    }
  }
}

TEST(ConnectionFileRead, EachRecordStrictly) {
  const quillet::test_support::TempDir temp("connection-records");
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  const Case local_cases[] = {
      {"client id only", R"({"client_id":"abc"})", true},
      {"another key", R"({"client_id":"abc","token":"t"})", false},
      {"client id twice", R"({"client_id":"abc","client_id":"abd"})", false},
      {"trailing text", R"({"client_id":"abc"} x)", false},
  };
  for (const Case& c : local_cases) {
    SCOPED_TRACE(c.name);
    put_file(temp.path() / "local", c.text);
    auto read = read_connection_file<LocalConnection>(temp.path() / "local");
    EXPECT_EQ(read.has_value(), c.accepted);
    if (!read) expect_api_error(read.error(), ErrorCode::InvalidArgument, "Invalid connection file");
  }
  const Case endpoint_cases[] = {
      {"version 2", R"({"api_version":2,"instance_id":"i","profile_id":"p","address":"/a"})", true},
      {"largest version", R"([4294967295,"i","p","/a"])", true},
      {"version -1", R"({"api_version":-1,"instance_id":"i","profile_id":"p","address":"/a"})", false},
      {"version 4294967296", R"({"api_version":4294967296,"instance_id":"i","profile_id":"p","address":"/a"})", false},
  };
  for (const Case& c : endpoint_cases) {
    SCOPED_TRACE(c.name);
    put_file(temp.path() / "endpoint", c.text);
    auto read = read_connection_file<Endpoint>(temp.path() / "endpoint");
    EXPECT_EQ(read.has_value(), c.accepted);
    if (!read) expect_api_error(read.error(), ErrorCode::InvalidArgument, "Invalid connection file");
  }
}

TEST(DefaultConnection, CredentialFileBesideTheEndpoint) {
  const quillet::test_support::TempDir temp("default-connection");
  const fs::path endpoint = temp.path() / "automation-endpoint.json";

  auto missing = load_automation_connection(endpoint);
  ASSERT_FALSE(missing.has_value());
  expect_api_error(missing.error(), ErrorCode::Forbidden,
                   "Connect an agent in Settings > MCP & CLI, or provide an existing --credential file");

  const std::string longest(128, 'a');
  struct Case {
    std::string client_id;
    bool accepted;
  };
  const Case cases[] = {
      {"7d0c6d7e-1b2a-4c3d-9e8f-0a1b2c3d4e5f", true},
      {"A_z-09", true},
      {longest, true},
      {longest + "a", false},
      {"", false},
      {"a.b", false},
      {"a/b", false},
      {"..", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client_id);
    put_file(temp.path() / "automation-connection.json", core::json::to_text(LocalConnection{c.client_id}));
    auto path = load_automation_connection(endpoint);
    if (c.accepted) {
      ASSERT_TRUE(path.has_value()) << path.error().full_text();
      EXPECT_EQ(*path, temp.path() / "automation-clients" / (c.client_id + ".json"));
    } else {
      ASSERT_FALSE(path.has_value());
      expect_api_error(path.error(), ErrorCode::InvalidArgument, "Invalid local connection identity");
    }
  }
  EXPECT_EQ(credential_file_path("automation-endpoint.json", "abc").value(),
            fs::path("./automation-clients/abc.json"));
}

TEST(UnixListenerBinding, PathRule) {
  const quillet::test_support::TempDir temp("bind");
  // A folder whose socket paths reach the limit of a socket address exactly.
  fs::path deep = temp.path();
  while (deep.native().size() < 80) deep /= "dddddddddd";
  fs::create_directories(deep);
  const auto name_for_length = [&](std::size_t length) {
    return (deep / std::string(length - deep.native().size() - 1, 's')).native();
  };
  struct Case {
    const char* name;
    std::string path;
    bool accepted;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"zero byte", std::string("/tmp/a\0b", 8), false},
      {"108 bytes", name_for_length(108), false},
      {"107 bytes", name_for_length(107), true},
      {"short", (temp.path() / "api.sock").native(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bound = bind_unix_listener(c.path);
    ASSERT_EQ(bound.has_value(), c.accepted) << (bound ? "" : bound.error().full_text());
    if (bound) {
      EXPECT_EQ(::fcntl(bound->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    } else {
      EXPECT_EQ(bound.error().message(), "Invalid Darwin Unix socket path");
      EXPECT_EQ(io_error_kind(bound.error()), IoErrorKind::InvalidInput);
    }
  }
}

TEST(HardenedOpens, TypeAndPrivacyOfWhatIsOpened) {
  const quillet::test_support::TempDir temp("opens");
  const fs::path& d = temp.path();
  put_file(d / "private", "x", 0600);
  put_file(d / "shared", "x", 0644);
  fs::create_symlink(d / "private", d / "link");
  ::mkfifo((d / "fifo").c_str(), 0600);
  fs::create_directory(d / "dir");
  struct Case {
    const char* name;
    const char* path;
    const char* private_input;  // message, or "" when it opens, or "system" for the system's error
    const char* regular_file;
  };
  const Case cases[] = {
      {"private file", "private", "", ""},
      {"file others read", "shared", "Private input permissions changed", ""},
      {"link to a file", "link", "system", ""},
      {"FIFO", "fifo", "Private input is not a regular file", "Select a regular file"},
      {"directory", "dir", "Private input is not a regular file", "Select a regular file"},
      {"missing", "none", "system", "system"},
  };
  const auto check = [](const core::Result<core::UniqueFd>& opened, std::string_view expected) {
    if (expected.empty()) {
      ASSERT_TRUE(opened.has_value()) << opened.error().full_text();
      EXPECT_EQ(::fcntl(opened->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    } else if (expected == "system") {
      ASSERT_FALSE(opened.has_value());
      EXPECT_NE(opened.error().find<core::OsError>(), nullptr) << opened.error().full_text();
    } else {
      ASSERT_FALSE(opened.has_value());
      EXPECT_EQ(opened.error().message(), expected);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    check(open_private_input(d / c.path), c.private_input);
    check(open_regular_file(d / c.path), c.regular_file);
  }
}

TEST(ExclusiveRename, NeverReplacesAnExistingFile) {
  const quillet::test_support::TempDir temp("rename");
  put_file(temp.path() / "a", "first");
  put_file(temp.path() / "b", "second");
  auto refused = rename_no_replace(temp.path() / "a", temp.path() / "b");
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().is_os_error(EEXIST));
  EXPECT_EQ(core::read_regular_file(temp.path() / "a").value(), "first");
  EXPECT_EQ(core::read_regular_file(temp.path() / "b").value(), "second");

  ASSERT_TRUE(rename_no_replace(temp.path() / "a", temp.path() / "c").has_value());
  EXPECT_FALSE(fs::exists(temp.path() / "a"));
  EXPECT_EQ(core::read_regular_file(temp.path() / "c").value(), "first");
}

}  // namespace
}  // namespace quillet::automation_client
