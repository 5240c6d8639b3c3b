#include "automation_ipc/connection.h"

#include <sys/socket.h>

#include <cctype>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "automation_client/client.h"
#include "automation_ipc_testing/scripted_api.h"
#include "core/json/codec_io.h"

namespace quillet::automation_ipc {
namespace {

namespace client = automation_client;
namespace json = core::json;
using namespace std::chrono_literals;
using core::ErrorCode;
using Json = nlohmann::json;

const client::Credential kWriter{"writer", "writer-token"};
const client::Credential kReader{"reader", "reader-token"};
const client::Credential kStranger{"stranger", "token"};
constexpr const char* kInstance = "6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10";

// One connection served by handle_ipc_connection on its own thread; the test holds the client end.
class ServedConnection {
 public:
  ServedConnection(const ConnectionSettings& settings, const ApiFunctions& functions) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    client_ = core::UniqueFd(fds[0]);
    server_ = std::thread([this, server = core::UniqueFd(fds[1]), settings, functions]() mutable {
      ended_ = handle_ipc_connection(std::move(server), settings, functions);
    });
  }
  ~ServedConnection() {
    if (server_.joinable()) server_.join();
  }

  int client() const { return client_.get(); }
  void close_client() { client_ = core::UniqueFd(); }
  // How the handler ended.
  const core::Result<void>& ended() {
    if (server_.joinable()) server_.join();
    return ended_;
  }

 private:
  core::UniqueFd client_;
  std::thread server_;
  core::Result<void> ended_;
};

class ConnectionHandling : public ::testing::Test {
 protected:
  ConnectionHandling() {
    api.grant(kWriter, false);
    api.grant(kReader, true);
    settings.instance_id = kInstance;
    settings.profile_id = std::string(64, 'e');
    settings.data_dir = "/home/me/.local/share/quillet";
    settings.packet_timeout = 5s;
  }

  client::IpcRequest request(std::string operation, Json arguments = Json::object(),
                             client::Credential credential = kWriter) const {
    return client::IpcRequest{client::kApiVersion, kInstance, std::move(credential), std::move(operation),
                              std::move(arguments)};
  }

  // One exchange through the client library; `stream_above` forces a streamed request.
  core::Result<Json> exchange(client::IpcRequest request, std::size_t stream_above = client::kMaxPacketBytes) {
    ServedConnection connection(settings, api.functions());
    client::CallOptions options;
    options.stream_above = stream_above;
    auto result = client::exchange_request(connection.client(), std::move(request), options);
    (void)connection.ended();
    return result;
  }

  test_support::ScriptedApi api;
  ConnectionSettings settings;
};

void expect_api_error(const core::Result<Json>& result, const core::ApiError& expected) {
  ASSERT_FALSE(result.has_value()) << json::to_text(*result);
  const core::ApiError* error = core::find_api_error(result.error());
  ASSERT_NE(error, nullptr) << result.error().full_text();
  EXPECT_EQ(*error, expected) << core::api_error_debug(*error);
}

TEST_F(ConnectionHandling, ServesOneRequestWithTheCallerAndTheEndpointIdentity) {
  const Json arguments = {{"limit", 5}, {"text", "é\n\"quoted\""}};
  auto result = exchange(request("test.echo", arguments, kReader));
  ASSERT_TRUE(result.has_value()) << result.error().full_text();
  EXPECT_EQ(*result, arguments);
  const auto context = api.last_context();
  ASSERT_TRUE(context.has_value());
  EXPECT_EQ(context->client_id, "reader");
  EXPECT_TRUE(context->read_only);
  EXPECT_TRUE(context->automation_caller);
  EXPECT_EQ(context->endpoint_identity,
            (automation_access::EndpointIdentity{settings.data_dir, settings.profile_id, kInstance, 2}));
  // Admission, the worker and after the operation.
  EXPECT_EQ(api.credential_checks(), 4) << "including the check before the success reply";
}

TEST_F(ConnectionHandling, AnEmptyInstanceIdServesOnlyTheIdentity) {
  client::IpcRequest identity = request("app.identity");
  identity.instance_id = "";
  auto result = exchange(identity);
  ASSERT_TRUE(result.has_value()) << result.error().full_text();
  EXPECT_EQ(result->at("instance_id"), kInstance);
  EXPECT_EQ(result->at("api_version"), 2);
  EXPECT_EQ(result->at("profile_id"), settings.profile_id);
}

TEST_F(ConnectionHandling, RefusalsGetAFailureReplyAndRunNothing) {
  const core::ApiError changed = instance_changed_error();
  const core::ApiError revoked = core::ApiError::make(ErrorCode::Forbidden, "Client access is disabled or revoked", false);
  struct Case {
    const char* name;
    client::IpcRequest request;
    core::ApiError error;
    bool credential_read;
  };
  client::IpcRequest version_1 = request("memos.list");
  version_1.api_version = 1;
  client::IpcRequest version_3 = request("memos.list");
  version_3.api_version = 3;
  client::IpcRequest stale = request("memos.list");
  stale.instance_id = "0d5b9a3e-0000-4000-8000-000000000000";
  client::IpcRequest empty_list = request("memos.list");
  empty_list.instance_id = "";
  client::IpcRequest almost_identity = request("app.identity ");
  almost_identity.instance_id = "";
  client::IpcRequest identity_of_stranger = request("app.identity", Json::object(), kStranger);
  identity_of_stranger.instance_id = "";
  const std::vector<Case> cases = {
      {"version 1", version_1, changed, false},
      {"version 3", version_3, changed, false},
      {"instance of an earlier run", stale, changed, false},
      {"empty instance with another operation", empty_list, changed, false},
      {"empty instance with an operation that only looks like the identity", almost_identity, changed, false},
      {"identity for an unknown client", identity_of_stranger, revoked, true},
      {"unknown client", request("memos.list", Json::object(), kStranger), revoked, true},
      {"wrong token", request("memos.list", Json::object(), client::Credential{"writer", "reader-token"}), revoked,
       true},
      {"operation outside the catalogue", request("memos.purge"),
       core::ApiError::make(ErrorCode::Forbidden, "Operation is outside the public catalogue", false), true},
      {"read-only client asks for a change", request("test.write", Json::object(), kReader),
       core::ApiError::make(ErrorCode::Forbidden, "This client has read-only access", false), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int checks_before = api.credential_checks();
    expect_api_error(exchange(c.request), c.error);
    EXPECT_EQ(api.credential_checks() > checks_before, c.credential_read);
  }
  EXPECT_TRUE(api.ran().empty());
  EXPECT_EQ(changed.details, (Json{{"completion", "not_started"}, {"reconnect", true}}));
  EXPECT_TRUE(changed.retryable);
}

TEST_F(ConnectionHandling, FailuresOfTheOperationAreReplied) {
  struct Case {
    const char* operation;
    core::ApiError error;
  };
  const Case cases[] = {
      {"test.fail", core::ApiError::make(ErrorCode::NotFound, "Memo is gone", false, Json{{"memo_id", "m1"}})},
      {"test.throw", worker_failed_error()},
      {"test.plain_error", worker_failed_error()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    expect_api_error(exchange(request(c.operation)), c.error);
  }
  EXPECT_EQ(worker_failed_error().details, nullptr);
}

TEST_F(ConnectionHandling, AccessRevokedWhileTheOperationRunsHidesItsResult) {
  expect_api_error(exchange(request("test.revoke")), access_changed_error());
  EXPECT_EQ(api.ran(), std::vector<std::string>{"test.revoke"}) << "the operation's effect stays";
  EXPECT_EQ(access_changed_error().details, (Json{{"completion", "unknown"}}));
}

TEST_F(ConnectionHandling, AccessRevokedBeforeTheWorkerStarts) {
  api.revoke_at_check(2);  // admission passes, the worker's check fails
  expect_api_error(exchange(request("test.echo")), access_changed_error());
  EXPECT_TRUE(api.ran().empty());
}

// The sizes of the reply packets, read raw after sending `request` in one packet.
std::vector<std::size_t> reply_packet_sizes(ServedConnection& connection, const client::IpcRequest& request) {
  EXPECT_TRUE(client::write_ipc_packet(connection.client(), json::to_text(request)).has_value());
  std::vector<std::size_t> sizes;
  for (;;) {
    auto packet = client::read_ipc_packet(connection.client(), 5s);
    if (!packet) return sizes;
    sizes.push_back(packet->size());
  }
}

TEST_F(ConnectionHandling, RepliesAboveOnePacketAreStreamedInFullChunks) {
  // A success reply is the result text plus 27 bytes: {"status":"ok","result":"..."}.
  constexpr std::size_t kEnvelope = 27;
  constexpr std::size_t MiB = client::kMaxPacketBytes;
  struct Case {
    std::size_t reply;
    std::vector<std::size_t> chunks;  // after the header; empty: one plain packet
  };
  const Case cases[] = {
      {MiB, {}},
      {MiB + 1, {MiB, 1}},
      {3 * MiB, {MiB, MiB, MiB}},
      {3 * MiB + 1, {MiB, MiB, MiB, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    ServedConnection connection(settings, api.functions());
    const auto sizes = reply_packet_sizes(connection, request("test.big", Json{{"size", c.reply - kEnvelope}}));
    ASSERT_TRUE(connection.ended().has_value()) << connection.ended().error().full_text();
    if (c.chunks.empty()) {
      EXPECT_EQ(sizes, std::vector<std::size_t>{c.reply});
    } else {
      ASSERT_EQ(sizes.size(), c.chunks.size() + 1);
      EXPECT_EQ(std::vector<std::size_t>(sizes.begin() + 1, sizes.end()), c.chunks);
    }
  }
  // The client joins and checks a streamed reply.
  auto big = exchange(request("test.big", Json{{"size", 2 * MiB + 5}}));
  ASSERT_TRUE(big.has_value()) << big.error().full_text();
  EXPECT_EQ(big->get_ref<const std::string&>().size(), 2 * MiB + 5);
  // A failure reply is streamed the same way.
  auto failure = exchange(request("test.big_failure", Json{{"size", MiB + 10}}));
  ASSERT_FALSE(failure.has_value());
  const core::ApiError* error = core::find_api_error(failure.error());
  ASSERT_NE(error, nullptr) << failure.error().full_text();
  EXPECT_EQ(error->message.size(), MiB + 10);
}

TEST_F(ConnectionHandling, AccessRevokedWhileASuccessReplyIsSentStopsBeforeTheNextPacket) {
  // Checks: admission, worker, after the operation, before the header, before each chunk.
  api.revoke_at_check(6);
  ServedConnection connection(settings, api.functions());
  const auto sizes = reply_packet_sizes(connection, request("test.big", Json{{"size", 3 * client::kMaxPacketBytes}}));
  EXPECT_EQ(sizes.size(), 2u) << "the header and the first chunk";
  ASSERT_FALSE(connection.ended().has_value());
  EXPECT_EQ(connection.ended().error().message(), "IPC access was revoked");
}

TEST_F(ConnectionHandling, StreamedRequestsCarryTheirArgumentsInChunks) {
  const Json arguments = {{"text", std::string(3 * client::kMaxPacketBytes, 'a')}};
  auto result = exchange(request("test.echo", arguments));
  ASSERT_TRUE(result.has_value()) << result.error().full_text();
  EXPECT_EQ(*result, arguments);
  // A request that would fit one packet may be streamed too, also in array form.
  auto small = exchange(request("test.echo", Json::array({1, 2})), 10);
  ASSERT_TRUE(small.has_value()) << small.error().full_text();
  EXPECT_EQ(*small, Json::array({1, 2}));
}

TEST_F(ConnectionHandling, StreamedRequestsRefusedBeforeTheReadyReply) {
  settings.max_streamed_request_bytes = 1000;
  struct Case {
    const char* name;
    client::IpcRequest request;
    core::ApiError error;
  };
  const std::vector<Case> cases = {
      {"unknown client", request("test.echo", Json::object(), kStranger),
       core::ApiError::make(ErrorCode::Forbidden, "Client access is disabled or revoked", false)},
      {"read-only client asks for a change", request("test.write", Json::object(), kReader),
       core::ApiError::make(ErrorCode::Forbidden, "This client has read-only access", false)},
      {"above the size bound", request("test.echo", Json{{"text", std::string(1000, 'a')}}),
       streamed_request_too_large_error(1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_api_error(exchange(c.request, 0), c.error);
  }
  EXPECT_TRUE(api.ran().empty());
  EXPECT_EQ(streamed_request_too_large_error(1000).code, ErrorCode::LimitExceeded);
}

// A streamed request written packet by packet.
struct RawStream {
  std::string header;
  std::vector<std::string> body;
};

RawStream streamed(const client::IpcRequest& header_of, const std::string& body, std::vector<std::size_t> cuts,
                   std::optional<client::Transfer> transfer = std::nullopt) {
  RawStream raw;
  raw.header = json::to_text(
      client::StreamedRequest{client::identity_of(header_of), transfer.value_or(client::transfer_for_bytes(body))});
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    raw.body.push_back(body.substr(at, cut));
    at += cut;
  }
  return raw;
}

TEST_F(ConnectionHandling, StreamedProtocolViolationsCloseWithoutAReply) {
  const client::IpcRequest echo = request("test.echo", Json{{"k", "v"}});
  const std::string body = json::to_text(echo);
  std::string upper = client::transfer_for_bytes(body).sha256;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  client::IpcRequest other_operation = echo;
  other_operation.operation = "memos.list";
  client::IpcRequest other_token = echo;
  other_token.credential.token = "other";
  struct Case {
    const char* name;
    RawStream raw;
    bool ready;             // the ready reply comes
    const char* closed_by;  // null: served
  };
  const std::vector<Case> cases = {
      {"chunks that add up", streamed(echo, body, {body.size() - 4, 4}), true, nullptr},
      {"a chunk beyond the count", streamed(echo, body + "xx", {body.size() - 4, 6}, client::transfer_for_bytes(body)),
       true, "IPC transfer length changed"},
      {"63-digit digest", streamed(echo, body, {body.size()}, client::Transfer{body.size(), std::string(63, 'a')}),
       false, "Invalid IPC transfer digest"},
      {"digest with g", streamed(echo, body, {body.size()}, client::Transfer{body.size(), std::string(63, 'a') + "g"}),
       false, "Invalid IPC transfer digest"},
      {"upper-case digest", streamed(echo, body, {body.size()}, client::Transfer{body.size(), upper}), true,
       "IPC transfer digest changed"},
      {"other bytes than announced",
       streamed(echo, body, {body.size()}, client::transfer_for_bytes(json::to_text(request("test.echo")))), true,
       "IPC transfer length changed"},
      {"body with another operation", streamed(echo, json::to_text(other_operation), {json::to_text(other_operation).size()}),
       true, "IPC request identity changed during transfer"},
      {"body with another token", streamed(echo, json::to_text(other_token), {json::to_text(other_token).size()}), true,
       "IPC request identity changed during transfer"},
      {"body that is no request", streamed(echo, "[1,2,3]", {7}), true, "Invalid IPC message"},
      {"nothing announced", streamed(echo, "", {}), true, "Invalid IPC message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServedConnection connection(settings, api.functions());
    ASSERT_TRUE(client::write_ipc_packet(connection.client(), c.raw.header).has_value());
    auto first = client::read_ipc_packet(connection.client(), 5s);
    ASSERT_EQ(first.has_value(), c.ready) << (first ? *first : first.error().full_text());
    if (c.ready) {
      EXPECT_EQ(*first, client::ready_reply_text());
      for (const std::string& packet : c.raw.body) (void)client::write_ipc_packet(connection.client(), packet);
      auto reply = client::read_ipc_packet(connection.client(), 5s);
      EXPECT_EQ(reply.has_value(), c.closed_by == nullptr);
    }
    const auto& ended = connection.ended();
    if (c.closed_by == nullptr) {
      EXPECT_TRUE(ended.has_value()) << ended.error().full_text();
    } else {
      ASSERT_FALSE(ended.has_value());
      EXPECT_EQ(ended.error().message(), c.closed_by);
    }
  }
  EXPECT_EQ(api.ran(), std::vector<std::string>{"test.echo"});
}

TEST_F(ConnectionHandling, AccessRevokedWhileTheBodyArrivesClosesBeforeTheNextPacket) {
  const client::IpcRequest echo = request("test.echo", Json{{"k", std::string(100, 'v')}});
  const std::string body = json::to_text(echo);
  const RawStream raw = streamed(echo, body, {40, 40, body.size() - 80});
  // Checks: admission, before the first body packet, before the second.
  api.revoke_at_check(3);
  ServedConnection connection(settings, api.functions());
  ASSERT_TRUE(client::write_ipc_packet(connection.client(), raw.header).has_value());
  EXPECT_EQ(client::read_ipc_packet(connection.client(), 5s).value(), client::ready_reply_text());
  for (const std::string& packet : raw.body) (void)client::write_ipc_packet(connection.client(), packet);
  ASSERT_FALSE(connection.ended().has_value());
  EXPECT_EQ(connection.ended().error().message(), "IPC access was revoked");
  EXPECT_FALSE(client::read_ipc_packet(connection.client(), 5s).has_value()) << "no reply";
  EXPECT_TRUE(api.ran().empty());
}

TEST_F(ConnectionHandling, FirstPacketViolationsCloseWithoutAReply) {
  const std::string credential = R"({"client_id":"writer","token":"writer-token"})";
  struct Case {
    const char* name;
    std::string payload;
    const char* closed_by;
  };
  const std::vector<Case> cases = {
      {"extra top-level key",
       std::string(R"({"api_version":2,"instance_id":")") + kInstance + R"(","credential":)" + credential +
           R"(,"operation":"test.echo","arguments":{},"extra":1})",
       "Invalid IPC message"},
      {"extra key in the credential",
       std::string(R"({"api_version":2,"instance_id":")") + kInstance +
           R"(","credential":{"client_id":"writer","token":"writer-token","x":1},"operation":"test.echo","arguments":{}})",
       "Invalid IPC message"},
      {"not JSON", "hello", "Invalid IPC message"},
      {"version 1 but malformed", R"([1,"i",["c","t"],"o"])", "Invalid IPC message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServedConnection connection(settings, api.functions());
    ASSERT_TRUE(client::write_ipc_packet(connection.client(), c.payload).has_value());
    EXPECT_FALSE(client::read_ipc_packet(connection.client(), 5s).has_value()) << "no reply";
    ASSERT_FALSE(connection.ended().has_value());
    EXPECT_EQ(connection.ended().error().message(), c.closed_by);
  }
  // The array form of a valid request is served like the object form.
  ServedConnection connection(settings, api.functions());
  const std::string array = std::string(R"([2,")") + kInstance + R"(",["writer","writer-token"],"test.echo",[7]])";
  ASSERT_TRUE(client::write_ipc_packet(connection.client(), array).has_value());
  EXPECT_EQ(client::read_ipc_packet(connection.client(), 5s).value(), R"({"status":"ok","result":[7]})");
}

TEST_F(ConnectionHandling, SilentClientsAreClosedAfterThePacketDeadline) {
  settings.packet_timeout = 30ms;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"sends nothing", ""}, {"sends only the length", std::string("\0\0\0\x10", 4)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServedConnection connection(settings, api.functions());
    ASSERT_TRUE(core::write_all(connection.client(), c.bytes).has_value());
    ASSERT_FALSE(connection.ended().has_value());
    EXPECT_EQ(connection.ended().error().message(), "IPC packet receive stalled");
  }
}

// Without MSG_NOSIGNAL the failed reply would end the test program with SIGPIPE.
TEST_F(ConnectionHandling, AClientThatLeavesDoesNotStopTheOperation) {
  ServedConnection connection(settings, api.functions());
  ASSERT_TRUE(client::write_ipc_packet(connection.client(), json::to_text(request("test.slow"))).has_value());
  api.wait_for_slow_started(1);
  connection.close_client();
  api.release_slow();
  ASSERT_FALSE(connection.ended().has_value());
  EXPECT_TRUE(connection.ended().error().is_os_error(EPIPE)) << connection.ended().error().full_text();
  EXPECT_EQ(api.ran(), std::vector<std::string>{"test.slow"});
}

}  // namespace
}  // namespace quillet::automation_ipc
