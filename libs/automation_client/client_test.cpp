#include "automation_client/client.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"

namespace quillet::automation_client {
namespace {

namespace fs = std::filesystem;
namespace json = core::json;
using namespace std::chrono_literals;
using Json = nlohmann::json;

void write_private(const fs::path& path, const std::string& bytes, mode_t mode = 0600) {
  core::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_TRUE(fd.valid()) << path;
  ASSERT_TRUE(core::write_all(fd.get(), bytes).has_value());
  ASSERT_EQ(::fchmod(fd.get(), mode), 0);
}

TEST(ClientConnect, RefusesASocketThatIsNotTheUsersOwnAndPrivate) {
  const quillet::test_support::TempDir temp("client-connect");
  const fs::path open_folder = temp.path() / "open";
  const fs::path private_folder = temp.path() / "private";
  ASSERT_EQ(::mkdir(open_folder.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(open_folder.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(private_folder.c_str(), 0700), 0);
  auto listening_open = bind_unix_listener((open_folder / "api.sock").native());
  auto listening_private = bind_unix_listener((private_folder / "api.sock").native());
  ASSERT_TRUE(listening_open.has_value() && listening_private.has_value());
  write_private(private_folder / "file.sock", "");
  fs::create_symlink(private_folder / "api.sock", private_folder / "link.sock");
  fs::create_directory_symlink(private_folder, temp.path() / "linked-folder");

  struct Case {
    const char* name;
    fs::path address;
    const char* refusal;  // null: connects
  };
  const Case cases[] = {
      {"socket in a private folder", private_folder / "api.sock", nullptr},
      {"folder others may enter", open_folder / "api.sock", "Automation socket folder is not private"},
      {"regular file", private_folder / "file.sock", "Automation socket does not belong to the current user"},
      {"link to the socket", private_folder / "link.sock", "Automation socket does not belong to the current user"},
      {"folder reached through a link", temp.path() / "linked-folder" / "api.sock",
       "Automation socket folder is not private"},
      {"path too long for a socket address", private_folder / std::string(120, 'x'), "Invalid Darwin Unix socket path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto connected = connect_automation_socket(c.address);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(connected.has_value()) << connected.error().full_text();
      EXPECT_EQ(::fcntl(connected->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    } else {
      ASSERT_FALSE(connected.has_value());
      EXPECT_EQ(connected.error().message(), c.refusal);
    }
  }
  // Nothing was sent to the socket in the open folder: no connection reached it.
  ASSERT_EQ(::fcntl(listening_open->get(), F_SETFL, O_NONBLOCK), 0);
  EXPECT_EQ(::accept4(listening_open->get(), nullptr, nullptr, SOCK_CLOEXEC), -1);
  EXPECT_EQ(errno, EAGAIN);
}

// A scripted server on the other end of a socket pair: reads the request (and a streamed body), then sends
// `replies` as packets.
class ScriptedPeer {
 public:
  explicit ScriptedPeer(std::vector<std::string> replies) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    near_ = core::UniqueFd(fds[0]);
    thread_ = std::thread([far = core::UniqueFd(fds[1]), replies = std::move(replies)] {
      if (!read_ipc_packet(far.get(), 5s)) return;
      for (const std::string& reply : replies) {
        if (!write_ipc_packet(far.get(), reply, 5s)) return;
      }
    });
  }
  ~ScriptedPeer() { thread_.join(); }
  int fd() const { return near_.get(); }

 private:
  core::UniqueFd near_;
  std::thread thread_;
};

TEST(ClientReplies, StreamedRepliesAreJoinedAndChecked) {
  const std::string text = success_reply_text(Json("x")).value();
  Transfer wrong_digest = transfer_for_bytes(text);
  wrong_digest.sha256[0] = wrong_digest.sha256[0] == 'a' ? 'b' : 'a';
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    const char* failure;  // null: the result "x"
  };
  const std::vector<Case> cases = {
      {"plain", {text}, nullptr},
      {"streamed in two chunks", {streamed_response_text(transfer_for_bytes(text)), text.substr(0, 5), text.substr(5)},
       nullptr},
      {"digest of other bytes", {streamed_response_text(wrong_digest), text}, "IPC transfer digest changed"},
      {"malformed digest", {streamed_response_text(Transfer{text.size(), "abc"}), text}, "Invalid IPC transfer digest"},
      {"a ready reply to an ordinary request", {ready_reply_text()}, "Invalid IPC reply"},
      {"a streamed ready reply",
       {streamed_response_text(transfer_for_bytes(ready_reply_text())), ready_reply_text()}, "Invalid IPC reply"},
      {"closed before the last chunk", {streamed_response_text(transfer_for_bytes(text)), text.substr(0, 5)},
       "IPC stream ended"},
      {"closed without a reply", {}, "IPC stream ended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPeer peer(c.replies);
    auto result = exchange_request(peer.fd(), IpcRequest{kApiVersion, "i", Credential{"c", "t"}, "o", nullptr});
    if (c.failure == nullptr) {
      ASSERT_TRUE(result.has_value()) << result.error().full_text();
      EXPECT_EQ(*result, Json("x"));
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), c.failure);
    }
  }
}

TEST(ClientReplies, AFailureReplyIsTheApiError) {
  const core::ApiError error = core::ApiError::make(core::ErrorCode::Forbidden, "Client access is disabled or revoked",
                                                    false);
  // In place of the ready reply of a streamed request, too.
  for (std::size_t stream_above : {kMaxPacketBytes, std::size_t{0}}) {
    SCOPED_TRACE(stream_above);
    ScriptedPeer peer({failure_reply_text(error)});
    CallOptions options;
    options.stream_above = stream_above;
    auto result = exchange_request(peer.fd(), IpcRequest{kApiVersion, "i", Credential{"c", "t"}, "o", nullptr}, options);
    ASSERT_FALSE(result.has_value());
    const core::ApiError* found = core::find_api_error(result.error());
    ASSERT_NE(found, nullptr) << result.error().full_text();
    EXPECT_EQ(*found, error);
  }
}

TEST(ClientLocation, EndpointAndCredentialFromTheirFiles) {
  const quillet::test_support::TempDir temp("client-locate");
  const fs::path data = temp.path() / "data";
  fs::create_directories(data / "automation-clients");
  const Endpoint endpoint{2, "instance", std::string(64, 'p'), "/run/user/1000/qlt/api.sock"};
  write_private(data / "automation-endpoint.json", json::to_text(endpoint));
  write_private(data / "automation-connection.json", R"({"client_id":"default-client"})");
  write_private(data / "automation-clients" / "default-client.json", R"({"client_id":"default-client","token":"d"})");
  write_private(temp.path() / "chosen.json", R"({"client_id":"chosen","token":"c"})");
  const std::string environment =
      json::to_text(PrivateConnection{Endpoint{2, "old", "p", "/elsewhere"}, Credential{"from-env", "e"}});

  quillet::test_support::EnvGuard env;
  env.unset("QLT_MCP_CONNECTION");
  auto located = locate_connection(ConnectionSources{data, std::nullopt});
  ASSERT_TRUE(located.has_value()) << located.error().full_text();
  EXPECT_EQ(located->endpoint, endpoint);
  EXPECT_EQ(located->credential, (Credential{"default-client", "d"}));

  env.set("QLT_MCP_CONNECTION", environment);
  located = locate_connection(ConnectionSources{data, std::nullopt});
  ASSERT_TRUE(located.has_value()) << located.error().full_text();
  EXPECT_EQ(located->endpoint, endpoint) << "the endpoint always comes from the endpoint file";
  EXPECT_EQ(located->credential, (Credential{"from-env", "e"}));

  located = locate_connection(ConnectionSources{data, temp.path() / "chosen.json"});
  ASSERT_TRUE(located.has_value()) << located.error().full_text();
  EXPECT_EQ(located->credential, (Credential{"chosen", "c"}));

  env.set("QLT_MCP_CONNECTION", R"({"endpoint":1})");
  located = locate_connection(ConnectionSources{data, std::nullopt});
  ASSERT_FALSE(located.has_value());
  EXPECT_EQ(located.error().message(), "InvalidArgument: Invalid connection file");
}

// A FIFO in place of a connection file fails its type check at once instead of waiting for a writer.
TEST(ClientLocation, AFifoDoesNotHangTheClient) {
  const quillet::test_support::TempDir temp("client-fifo");
  const fs::path data = temp.path() / "data";
  fs::create_directories(data);
  ASSERT_EQ(::mkfifo((data / "automation-endpoint.json").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((temp.path() / "credential").c_str(), 0600), 0);
  quillet::test_support::EnvGuard env;
  env.unset("QLT_MCP_CONNECTION");
  auto located = locate_connection(ConnectionSources{data, std::nullopt});
  ASSERT_FALSE(located.has_value());
  EXPECT_EQ(core::find_api_error(located.error())->message, "Invalid private connection file");

  fs::remove(data / "automation-endpoint.json");
  write_private(data / "automation-endpoint.json", json::to_text(Endpoint{2, "i", "p", "/a"}));
  located = locate_connection(ConnectionSources{data, temp.path() / "credential"});
  ASSERT_FALSE(located.has_value());
  EXPECT_EQ(core::find_api_error(located.error())->message, "Invalid private connection file");
}

}  // namespace
}  // namespace quillet::automation_client
