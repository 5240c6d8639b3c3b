#include "automation_ipc/socket_server.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "automation_client/client.h"
#include "automation_ipc_testing/scripted_api.h"
#include "core/json/codec_io.h"
#include "core/log.h"
#include "core/test_support/temp_dir.h"

namespace quillet::automation_ipc {
namespace {

namespace client = automation_client;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

const client::Credential kListenerClient{"listener-client", "listener-token"};
constexpr const char* kListenerInstance = "0b6f2c1e-7a55-4a8e-9f0d-3d1f6f2b9a10";

// The server's functions over a scripted application that lives as long as the server does (for the life of
// the process: the server cannot be stopped).
ApiFunctions functions_of(const std::shared_ptr<test_support::ScriptedApi>& api) {
  ApiFunctions scripted = api->functions();
  return ApiFunctions{
      .check_credential = [api, f = scripted.check_credential](const client::Credential& c) { return f(c); },
      .admit_operation = [api, f = scripted.admit_operation](bool read_only, std::string_view op) {
        return f(read_only, op);
      },
      .call_operation = [api, f = scripted.call_operation](const automation_access::ApiRequestContext& context,
                                                           std::string_view op, Json arguments) {
        return f(context, op, std::move(arguments));
      },
  };
}

// A server listening in a private folder of the test's own (short enough for a socket address).
class RunningServer {
 public:
  explicit RunningServer(std::ptrdiff_t permits = 16) : folder_("listener") {
    api = std::make_shared<test_support::ScriptedApi>();
    api->grant(kListenerClient, false);
    const fs::path run = folder_.path() / "run";
    EXPECT_EQ(::mkdir(run.c_str(), 0700), 0);
    endpoint.api_version = client::kApiVersion;
    endpoint.instance_id = kListenerInstance;
    endpoint.address = (run / "api.sock").string();
    auto listener = client::bind_unix_listener(endpoint.address);
    EXPECT_TRUE(listener.has_value());
    ConnectionSettings settings{.instance_id = kListenerInstance, .profile_id = std::string(64, 'c'),
                                .data_dir = folder_.path().string()};
    auto started = start_automation_server(std::move(*listener), ::geteuid(), std::move(settings), functions_of(api),
                                           std::make_shared<ConnectionPermits>(permits));
    EXPECT_TRUE(started.has_value());
  }

  core::Result<Json> call(std::string_view operation, Json arguments = Json::object()) const {
    return client::call_operation(endpoint, kListenerClient, operation, std::move(arguments));
  }

  // A connection that has sent `operation` and not yet read its reply.
  core::UniqueFd send(std::string_view operation) const {
    auto fd = client::connect_automation_socket(endpoint.address);
    EXPECT_TRUE(fd.has_value()) << fd.error().full_text();
    const client::IpcRequest request{client::kApiVersion, kListenerInstance, kListenerClient, std::string(operation),
                                     Json::object()};
    EXPECT_TRUE(client::write_ipc_packet(fd->get(), core::json::to_text(request)).has_value());
    return std::move(*fd);
  }

  std::shared_ptr<test_support::ScriptedApi> api;
  client::Endpoint endpoint;

 private:
  quillet::test_support::TempDir folder_;
};

TEST(AutomationListener, ServesCallsOfTheUser) {
  RunningServer server;
  auto echoed = server.call("test.echo", Json{{"a", 1}});
  ASSERT_TRUE(echoed.has_value()) << echoed.error().full_text();
  EXPECT_EQ(*echoed, (Json{{"a", 1}}));
  // Several clients at once.
  std::vector<std::thread> clients;
  std::mutex mutex;
  int served = 0;
  for (int i = 0; i < 8; ++i) {
    clients.emplace_back([&, i] {
      auto result = server.call("test.echo", Json(i));
      std::lock_guard lock(mutex);
      if (result && *result == Json(i)) ++served;
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(served, 8);
}

TEST(AutomationListener, AConnectionBeyondThePermitsWaitsUntilOneIsGivenBack) {
  RunningServer server(1);
  core::UniqueFd slow = server.send("test.slow");
  server.api->wait_for_slow_started(1);
  core::UniqueFd waiting = server.send("test.echo");
  // The only permit is held by the slow call: the echo is not served meanwhile.
  auto early = client::read_ipc_packet(waiting.get(), 100ms);
  ASSERT_FALSE(early.has_value());
  EXPECT_EQ(early.error().message(), "IPC packet receive stalled");

  server.api->release_slow();
  EXPECT_EQ(client::read_ipc_packet(slow.get(), 5s).value(), R"({"status":"ok","result":"slow done"})");
  EXPECT_EQ(client::read_ipc_packet(waiting.get(), 5s).value(), R"({"status":"ok","result":{}})");
}

// Every descriptor of the process, the accepted connections included, is closed in a child program.
TEST(AutomationListener, AcceptedConnectionsAreCloseOnExec) {
  RunningServer server;
  core::UniqueFd slow = server.send("test.slow");
  server.api->wait_for_slow_started(1);
  std::vector<int> inherited;
  DIR* fds = ::opendir("/proc/self/fd");
  ASSERT_NE(fds, nullptr);
  while (const dirent* entry = ::readdir(fds)) {
    const int fd = std::atoi(entry->d_name);
    struct stat st{};
    if (fd > 2 && fd != ::dirfd(fds) && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) &&
        (::fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) {
      inherited.push_back(fd);
    }
  }
  ::closedir(fds);
  server.api->release_slow();
  EXPECT_TRUE(inherited.empty()) << "socket descriptors without close-on-exec: " << inherited.size();
  EXPECT_TRUE(client::read_ipc_packet(slow.get(), 5s).has_value());
}

bool listener_warned() {
  const auto warnings = core::log::recorded_warnings();
  return std::any_of(warnings.begin(), warnings.end(), [](const core::log::RecordedWarning& w) {
    return w.level == core::log::Level::Warn && w.module == "quillet::automation_ipc";
  });
}

// In a child process of its own, so that no other thread of the test program frees a descriptor meanwhile:
// starts a server, takes every free descriptor away, connects, waits until the listener has warned that it
// cannot accept, gives the descriptors back and calls. 0 when the waiting connection and a later one are
// served; otherwise the number of the step that failed.
int serve_after_running_out_of_descriptors() {
  core::log::init_logging();
  RunningServer server;
  if (listener_warned()) return 1;
  // The client socket is made first; then no descriptor is left for the listener's accept.
  core::UniqueFd client_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  rlimit previous{};
  const int lowest_free = ::dup(0);
  if (!client_fd.valid() || ::getrlimit(RLIMIT_NOFILE, &previous) != 0 || lowest_free < 0) return 2;
  ::close(lowest_free);
  rlimit exhausted = previous;
  exhausted.rlim_cur = static_cast<rlim_t>(lowest_free);
  if (::setrlimit(RLIMIT_NOFILE, &exhausted) != 0) return 3;

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::copy(server.endpoint.address.begin(), server.endpoint.address.end(), address.sun_path);
  const int connected = ::connect(client_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  while (connected == 0 && !listener_warned()) std::this_thread::yield();
  if (::setrlimit(RLIMIT_NOFILE, &previous) != 0 || connected != 0) return 4;

  const client::IpcRequest request{client::kApiVersion, kListenerInstance, kListenerClient, "test.echo", Json(5)};
  if (!client::write_ipc_packet(client_fd.get(), core::json::to_text(request)).has_value()) return 5;
  if (client::read_ipc_packet(client_fd.get(), 5s).value_or("") != R"({"status":"ok","result":5})") return 6;
  // And the listener goes on serving.
  if (!server.call("test.echo").has_value()) return 7;
  return 0;
}

// A moment without free descriptors does not end the listener: the connection waits and is served afterwards.
TEST(AutomationListener, OutOfDescriptorsIsATransientFailure) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);  // a listener that ended never warns: the child is then ended by the alarm
    ::_exit(serve_after_running_out_of_descriptors());
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed at step " << WEXITSTATUS(status);
}

}  // namespace
}  // namespace quillet::automation_ipc
