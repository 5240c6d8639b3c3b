#include "automation_access/access_status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "automation_access/access_grants.h"
#include "automation_client/connection_files.h"
#include "core/api_error.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"

namespace quillet::automation_access {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kClient = "0b5c3f5e-4a39-4b6f-9d3e-2f1c8e7a6b54";
const std::string kOther = "7d2e9a10-5c4b-4e8f-8a1d-3b6c9e0f1a27";

void write_file(const fs::path& path, const std::string& bytes, fs::perms mode = fs::perms::owner_read |
                                                                                     fs::perms::owner_write) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  fs::permissions(path, mode);
}

// A data directory with grants, credential files and a default connection, as the pairing commands leave them.
class AccessStatusFolder {
 public:
  fs::path endpoint() const { return data_.path() / "automation-endpoint.json"; }
  fs::path credential(const std::string& client_id) const {
    return data_.path() / "automation-clients" / (client_id + ".json");
  }
  void pair(const std::string& client_id, bool read_only) {
    grants_.enabled = true;
    grants_.clients.push_back(Grant{client_id, std::string(64, 'a'), read_only});
    ASSERT_TRUE(save_access_grants(grants_).has_value());
    write_file(credential(client_id), R"({"client_id":")" + client_id + R"(","token":"t"})");
  }
  void connect_default(const std::string& client_id) const {
    write_file(data_.path() / automation_client::kConnectionFileName, R"({"client_id":")" + client_id + R"("})");
  }
  const fs::path& dir() const { return data_.path(); }

 private:
  test_support::TempDir data_{"access-status"};
  test_support::EnvGuard env_{"QUILLET_DATA_DIR", data_.path().string()};
  Grants grants_;
};

const fs::path kExecutable = "/opt/quillet/bin/quillet";

json mcp_entry() {
  return json{{"command", "/opt/quillet/bin/qlt"},
              {"args", {"mcp", "serve", "--stdio"}},
              {"env", {{"QLT_MCP_CONNECTION", "<private connection>"}}}};
}

TEST(AutomationAccessStatus, AssemblesTheStatusFromTheFiles) {
  struct Case {
    const char* name;
    std::function<void(AccessStatusFolder&)> arrange;
    std::optional<fs::path> executable;
    bool mcp_config;
    std::vector<bool> credential_shown;  // per grant, in order
  };
  const std::vector<Case> cases = {
      {"nothing paired, no access file", [](AccessStatusFolder&) {}, kExecutable, false, {}},
      {"default connection names a paired client",
       [](AccessStatusFolder& f) {
         f.pair(kOther, true);
         f.pair(kClient, false);
         f.connect_default(kClient);
       },
       kExecutable, true, {true, true}},
      {"executable unknown",
       [](AccessStatusFolder& f) {
         f.pair(kClient, false);
         f.connect_default(kClient);
       },
       std::nullopt, false, {true}},
      {"default client no longer among the grants although its file exists",
       [](AccessStatusFolder& f) {
         f.pair(kOther, false);
         write_file(f.credential(kClient), "{}");
         f.connect_default(kClient);
       },
       kExecutable, false, {true}},
      {"no default connection",
       [](AccessStatusFolder& f) { f.pair(kClient, false); }, kExecutable, false, {true}},
      {"default connection file readable by others",
       [](AccessStatusFolder& f) {
         f.pair(kClient, false);
         write_file(f.dir() / automation_client::kConnectionFileName, R"({"client_id":")" + kClient + R"("})",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
       },
       kExecutable, false, {true}},
      {"default connection with a key too many",
       [](AccessStatusFolder& f) {
         f.pair(kClient, false);
         write_file(f.dir() / automation_client::kConnectionFileName, R"({"client_id":")" + kClient + R"(","x":1})");
       },
       kExecutable, false, {true}},
      {"default credential file missing",
       [](AccessStatusFolder& f) {
         f.pair(kClient, false);
         f.connect_default(kClient);
         fs::remove(f.credential(kClient));
       },
       kExecutable, false, {false}},
      {"credential replaced by a link: not shown, but the default connection follows it",
       [](AccessStatusFolder& f) {
         f.pair(kClient, false);
         f.connect_default(kClient);
         write_file(f.dir() / "elsewhere.json", "{}");
         fs::remove(f.credential(kClient));
         fs::create_symlink(f.dir() / "elsewhere.json", f.credential(kClient));
       },
       kExecutable, true, {false}},
      {"client id that cannot name a file",
       [](AccessStatusFolder& f) {
         f.pair(kClient, false);
         Grants grants = load_access_grants().value();
         grants.clients.push_back(Grant{"../escape", std::string(64, 'a'), false});
         grants.clients.push_back(Grant{std::string(129, 'a'), std::string(64, 'a'), false});
         ASSERT_TRUE(save_access_grants(grants).has_value());
       },
       kExecutable, false, {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccessStatusFolder folder;
    c.arrange(folder);
    auto status = read_automation_access_status_for(folder.dir(), c.executable);
    ASSERT_TRUE(status.has_value()) << status.error().full_text();
    const Grants grants = load_access_grants().value();
    json clients = json::array();
    for (std::size_t i = 0; i < grants.clients.size(); ++i) {
      const Grant& grant = grants.clients[i];
      clients.push_back({{"clientId", grant.client_id},
                         {"readOnly", grant.read_only},
                         {"credentialPath", c.credential_shown.at(i) ? json(folder.credential(grant.client_id).string())
                                                                     : json(nullptr)}});
    }
    const json expected{{"enabled", grants.enabled},
                        {"development", true},
                        {"endpoint", folder.endpoint().string()},
                        {"mcpConfig", c.mcp_config ? mcp_entry() : json(nullptr)},
                        {"clients", clients}};
    EXPECT_EQ(*status, expected);
  }
}

TEST(AutomationAccessStatus, FailsOnUnreadableGrantsAndNonUtf8Paths) {
  {
    SCOPED_TRACE("corrupt grants");
    AccessStatusFolder folder;
    write_file(folder.dir() / kAccessFileName, R"({"enabled":true})");
    auto status = read_automation_access_status_for(folder.dir(), kExecutable);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().message(), "Cannot read external access state");
  }
  {
    SCOPED_TRACE("data directory name not UTF-8");
    AccessStatusFolder folder;
    const fs::path odd = folder.dir() / "data-\xff";
    fs::create_directory(odd);
    auto status = read_automation_access_status_for(odd, kExecutable);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().message(), "path contains invalid UTF-8 characters");
  }
}

TEST(AutomationAccessStatus, TheProcessFormReadsTheDataDirectory) {
  AccessStatusFolder folder;
  folder.pair(kClient, true);
  auto status = read_automation_access_status();
  ASSERT_TRUE(status.has_value()) << status.error().full_text();
  EXPECT_EQ((*status)["endpoint"], folder.endpoint().string());
  EXPECT_EQ((*status)["clients"][0]["readOnly"], true);
}

TEST(ConnectionFiles, CredentialFilePathFollowsTheClientIdRule) {
  struct Case {
    fs::path path;
    std::string client_id;
    std::optional<fs::path> expected;
  };
  const std::vector<Case> cases = {
      {"/d/automation-endpoint.json", "abc-DEF_09", fs::path("/d/automation-clients/abc-DEF_09.json")},
      {"automation-endpoint.json", "c", fs::path("./automation-clients/c.json")},
      {"/d/e.json", std::string(128, 'x'), fs::path("/d/automation-clients") / (std::string(128, 'x') + ".json")},
      {"/d/e.json", std::string(129, 'x'), std::nullopt},
      {"/d/e.json", "", std::nullopt},
      {"/d/e.json", "a.b", std::nullopt},
      {"/d/e.json", "a/b", std::nullopt},
      {"/d/e.json", "internal:x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client_id);
    auto path = automation_client::credential_file_path(c.path, c.client_id);
    if (c.expected) {
      ASSERT_TRUE(path.has_value());
      EXPECT_EQ(*path, *c.expected);
    } else {
      ASSERT_FALSE(path.has_value());
      EXPECT_EQ(core::find_api_error(path.error())->message, "Invalid local connection identity");
    }
  }
}

TEST(ConnectionFiles, TheDefaultConnectionFileIsReadStrictly) {
  struct Case {
    const char* name;
    std::optional<std::string> content;  // none: no file
    bool link = false;
    std::optional<std::string> client;  // the client whose credential path results; none: a failure
  };
  const std::vector<Case> cases = {
      {"object", R"({"client_id":"c1"})", false, "c1"},
      {"array form", R"(["c1"])", false, "c1"},
      {"missing", std::nullopt, false, std::nullopt},
      {"repeated key", R"({"client_id":"c1","client_id":"c2"})", false, std::nullopt},
      {"unknown key", R"({"client_id":"c1","x":1})", false, std::nullopt},
      {"id outside the rule", R"({"client_id":"c.1"})", false, std::nullopt},
      {"link to a private file", R"({"client_id":"c1"})", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir("connection-file");
    const fs::path endpoint = dir / "automation-endpoint.json";
    if (c.content) {
      const fs::path target = c.link ? dir / "real.json" : dir / automation_client::kConnectionFileName;
      write_file(target, *c.content);
      if (c.link) fs::create_symlink(target, dir / automation_client::kConnectionFileName);
    }
    auto path = automation_client::load_automation_connection(endpoint);
    if (c.client) {
      ASSERT_TRUE(path.has_value()) << path.error().full_text();
      EXPECT_EQ(*path, dir / "automation-clients" / (*c.client + ".json"));
    } else {
      EXPECT_FALSE(path.has_value());
    }
  }
}

TEST(ConnectionFiles, APipeInPlaceOfTheConnectionFileDoesNotHang) {
  test_support::TempDir dir("connection-fifo");
  ASSERT_EQ(::mkfifo((dir / automation_client::kConnectionFileName).c_str(), 0600), 0);
  EXPECT_FALSE(automation_client::load_automation_connection(dir / "automation-endpoint.json").has_value());
}

TEST(ConnectionFiles, TheConnectionFileHasASizeBound) {
  test_support::TempDir dir("connection-size");
  write_file(dir / automation_client::kConnectionFileName, R"({"client_id":"c1"})" + std::string(1024 * 1024, ' '));
  auto path = automation_client::load_automation_connection(dir / "automation-endpoint.json");
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(core::find_api_error(path.error())->message, "Invalid private connection file");
}

}  // namespace
}  // namespace quillet::automation_access
