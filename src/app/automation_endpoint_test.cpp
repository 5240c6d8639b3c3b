#include "app/automation_endpoint.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app_testing/test_folder.h"
#include "automation_client/client.h"
#include "core/crypto.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "view_bridge/view_registry.h"

namespace quillet::app {
namespace {

namespace fs = std::filesystem;

// The file type and permission bits.
unsigned mode_of(const fs::path& path) {
  struct stat st{};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & (S_IFMT | 07777);
}

bool can_connect(const std::string& socket_path) {
  core::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
  return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

TEST(AutomationRuntimeBase, SessionRuntimeFolderFirstThenTheTemporaryFolder) {
  struct Case {
    const char* runtime;  // null: unset
    const char* tmpdir;
    const char* base;
  };
  const Case cases[] = {
      {"/run/user/1000", "/var/tmp/me", "/run/user/1000"},
      {nullptr, "/var/tmp/me", "/var/tmp/me"},
      {"", "/var/tmp/me", "/var/tmp/me"},
      {"relative/run", "/var/tmp/me", "/var/tmp/me"},
      {nullptr, nullptr, "/tmp"},
      {nullptr, "", "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.runtime ? c.runtime : "(unset)") + " / " + (c.tmpdir ? c.tmpdir : "(unset)"));
    quillet::test_support::EnvGuard env;
    c.runtime ? env.set("XDG_RUNTIME_DIR", c.runtime) : env.unset("XDG_RUNTIME_DIR");
    c.tmpdir ? env.set("TMPDIR", c.tmpdir) : env.unset("TMPDIR");
    EXPECT_EQ(automation_runtime_base(), fs::path(c.base));
  }
  EXPECT_EQ(automation_runtime_dir_name(1000, std::string(64, 'f')), "qlt-1000-ffffffffffffffffffff");
}

TEST(AutomationEndpointPublication, PrivateSocketAndEndpointFileWithANewInstanceEachStart) {
  app_testing::TestFolder folder("endpoint");
  fs::create_directories(folder.data());

  auto first = publish_automation_endpoint(folder.data(), application_api_functions());
  ASSERT_TRUE(first.has_value()) << first.error().full_text();
  const std::string profile = core::sha256_hex(folder.data().string());
  EXPECT_EQ(first->data_dir, folder.data());
  EXPECT_EQ(first->runtime_dir, folder.run() / automation_runtime_dir_name(::geteuid(), profile));
  EXPECT_EQ(first->endpoint.api_version, 2u);
  EXPECT_EQ(first->endpoint.profile_id, profile);
  EXPECT_EQ(first->endpoint.address, (first->runtime_dir / "api.sock").string());
  EXPECT_EQ(mode_of(first->runtime_dir), 0700u | S_IFDIR);
  EXPECT_EQ(mode_of(first->endpoint.address), 0600u | S_IFSOCK);
  const fs::path file = folder.data() / "automation-endpoint.json";
  EXPECT_EQ(mode_of(file), 0600u | S_IFREG);
  EXPECT_EQ(core::read_regular_file(file).value_or(""), *automation_ipc::serialize_automation_endpoint(first->endpoint));
  EXPECT_TRUE(can_connect(first->endpoint.address));
  auto identity = automation_ipc::current_automation_endpoint_identity();
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->instance_id, first->endpoint.instance_id);

  // The next start replaces the stale socket of the same user and rewrites the file.
  auto second = publish_automation_endpoint(folder.data(), application_api_functions());
  ASSERT_TRUE(second.has_value()) << second.error().full_text();
  EXPECT_NE(second->endpoint.instance_id, first->endpoint.instance_id);
  EXPECT_EQ(second->endpoint.profile_id, first->endpoint.profile_id);
  EXPECT_EQ(second->endpoint.address, first->endpoint.address);
  auto stored = core::json::decode_text<automation_ipc::Endpoint>(core::read_regular_file(file).value_or(""));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, second->endpoint);
  EXPECT_TRUE(can_connect(second->endpoint.address));
}

// A process mask that takes the owner's write and search permissions does not leave the new runtime folder
// unusable: it is made 0700 all the same.
TEST(AutomationEndpointPublication, RuntimeFolderIsPrivateAndUsableUnderAStrictMask) {
  app_testing::TestFolder folder("endpoint-mask");
  fs::create_directories(folder.data());
  const mode_t previous = ::umask(0277);
  auto published = publish_automation_endpoint(folder.data(), application_api_functions());
  ::umask(previous);
  ASSERT_TRUE(published.has_value()) << published.error().full_text();
  EXPECT_EQ(mode_of(published->runtime_dir), 0700u | S_IFDIR);
  EXPECT_TRUE(can_connect(published->endpoint.address));
}

TEST(AutomationEndpointPublication, ForeignThingsInTheRuntimeDirectoryAreRefused) {
  app_testing::TestFolder folder("endpoint-refused");
  fs::create_directories(folder.data());
  const fs::path runtime =
      folder.run() / automation_runtime_dir_name(::geteuid(), core::sha256_hex(folder.data().string()));

  // A symbolic link in place of the runtime directory.
  fs::create_directories(folder.root() / "elsewhere");
  ::chmod((folder.root() / "elsewhere").c_str(), 0700);
  fs::create_directory_symlink(folder.root() / "elsewhere", runtime);
  auto refused = publish_automation_endpoint(folder.data(), application_api_functions());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Runtime directory is not private");
  fs::remove(runtime);

  // A directory in the path's place is not a stale socket.
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  fs::create_directory(runtime / "api.sock");
  refused = publish_automation_endpoint(folder.data(), application_api_functions());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Invalid stale socket");
  EXPECT_TRUE(fs::is_directory(runtime / "api.sock"));
  EXPECT_FALSE(fs::exists(folder.data() / "automation-endpoint.json"));
}

// The published socket answers clients; while the application API is not joined to the server, every credential
// is refused as when nobody is paired, after the version and instance checks.
TEST(AutomationEndpointPublication, ThePublishedSocketAnswersClients) {
  app_testing::TestFolder folder("endpoint-serves");
  fs::create_directories(folder.data());
  auto published = publish_automation_endpoint(folder.data(), application_api_functions());
  ASSERT_TRUE(published.has_value()) << published.error().full_text();
  auto endpoint = automation_client::read_connection_file<automation_client::Endpoint>(
      folder.data() / "automation-endpoint.json");
  ASSERT_TRUE(endpoint.has_value()) << endpoint.error().full_text();
  const automation_client::Credential credential{"client", "token"};
  struct Case {
    const char* name;
    std::string instance_id;
    core::ErrorCode code;
    const char* message;
  };
  const Case cases[] = {
      {"current instance", endpoint->instance_id, core::ErrorCode::Forbidden, "Client access is disabled or revoked"},
      {"earlier instance", "0d5b9a3e-0000-4000-8000-000000000000", core::ErrorCode::CapabilityUnavailable,
       "Runtime instance or API version changed; reconnect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    automation_client::Endpoint target = *endpoint;
    target.instance_id = c.instance_id;
    auto result = automation_client::call_operation(target, credential, "memos.list", nlohmann::json::object());
    ASSERT_FALSE(result.has_value());
    const core::ApiError* error = core::find_api_error(result.error());
    ASSERT_NE(error, nullptr) << result.error().full_text();
    EXPECT_EQ(error->code, c.code);
    EXPECT_EQ(error->message, c.message);
  }
}

}  // namespace
}  // namespace quillet::app

namespace quillet::app {
namespace {

// The editor flag of the storage reads follows the attached-view registry: at least one window, each with a view.
TEST(ApplicationReadServices, EditorsAreAttachedWhenEveryRegisteredWindowHasAView) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> heartbeats;  // label, view id
    std::vector<std::string> loading;                              // windows loading a page
    bool attached;
  };
  const Case cases[] = {
      {"no window", {}, {}, false},
      {"the main window with its view", {{"main", "view-1"}}, {}, true},
      {"two windows with views", {{"main", "view-1"}, {"panel", "view-2"}}, {}, true},
      {"the main window loading its page", {}, {"main"}, false},
      {"one of two windows loading", {{"main", "view-1"}, {"panel", "view-2"}}, {"panel"}, false},
  };
  const application_api::reads::ReadServices services = application_read_services();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [label, view] : c.heartbeats) view_bridge::report_view_heartbeat(label, view);
    for (const std::string& label : c.loading) view_bridge::handle_page_load_started(label);
    EXPECT_EQ(services.editor_sessions_all_attached(), c.attached);
    for (const auto& binding : view_bridge::attached_view_bindings()) view_bridge::handle_window_destroyed(binding.first);
  }
}

}  // namespace
}  // namespace quillet::app
