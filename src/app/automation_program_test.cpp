// The built program serving an outside client: started headless on a folder of the test's own, called through
// the client library over its automation socket, then ended.

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_testing/test_folder.h"
#include "application_api/reads/read_test_support.h"
#include "automation_access/access_grants.h"
#include "automation_client/client.h"
#include "automation_client/connection_files.h"
#include "automation_client/framing.h"
#include "core/api_error.h"
#include "core/crypto.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/process.h"
#include "core/uuid.h"
#include "memos_testing/memo_database.h"

namespace quillet::app::program_api_test {
namespace {

namespace fs = std::filesystem;
namespace client = automation_client;
using namespace std::chrono_literals;
using application_api::reads::test_support::api_refusal;
using core::ErrorCode;
using nlohmann::json;

// A sanitizer build migrates and exports the database slowly; these bound the waits, they are never slept.
constexpr std::chrono::milliseconds kStartLimit = 120s;
constexpr std::chrono::milliseconds kStopLimit = 60s;
// The first app.capabilities writes the whole catalogue, which takes seconds in a sanitizer build on a busy machine.
const client::CallOptions kPatientCall{.packet_timeout = 120s};

std::string new_uuid() { return core::Uuid::new_v4().value().to_string(); }

// The program with the test folder's locations (the environment a TestFolder set) and every message of the
// program's own modules logged, so that a token or request body written at any level shows up.
core::ChildOptions program_with_full_log() {
  core::ChildOptions options;
  options.argv.push_back(QUILLET_PROGRAM_PATH);
  options.env = app_testing::test_folder_environment();
  options.env.emplace_back("RUST_LOG", "quillet=trace,info");
  options.env.emplace_back("NO_COLOR", "1");
  options.stdin_mode = core::Stdio::pipe;
  options.stdout_mode = core::Stdio::pipe;
  return options;
}

// The started program and its log (standard output), read on a thread of its own so that the program never
// blocks on a full pipe. Dropping it kills and reaps the program if it still runs.
class RunningProgram {
 public:
  explicit RunningProgram(core::ChildProcess child)
      : child_(std::move(child)), reader_([this] {
          for (;;) {
            auto line = child_.read_stdout_line();
            if (!line || !*line) return;
            log_.push_back(std::move(**line));
          }
        }) {}
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram() {
    child_.kill_and_reap();
    if (reader_.joinable()) reader_.join();
  }

  bool running() { return !child_.exit_status() && child_.try_wait().value_or(std::nullopt) == std::nullopt; }

  // SIGTERM, then SIGKILL when the program has not ended within kStopLimit. The exit status after SIGTERM; none
  // when it had to be killed.
  std::optional<core::ExitStatus> stop() {
    if (!child_.exit_status()) ::kill(child_.pid(), SIGTERM);
    auto status = child_.wait_for(kStopLimit);
    if (status && *status) return **status;
    child_.kill_and_reap();
    return std::nullopt;
  }

  // The whole log once the program has ended.
  const std::vector<std::string>& finished_log() {
    if (reader_.joinable()) reader_.join();
    return log_;
  }

 private:
  core::ChildProcess child_;
  std::vector<std::string> log_;
  std::thread reader_;
};

// Waits until `ready()` holds, looking again whenever an entry is created in `folder`, renamed into it or written
// and closed there. False when `limit` passes first or the program ends. A look at least every second notices
// the end of the program.
bool await_in_folder(const fs::path& folder, RunningProgram& program, const std::function<bool()>& ready,
                     std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  core::UniqueFd events(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!events.valid() || ::inotify_add_watch(events.get(), folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
    return false;
  for (;;) {
    if (ready()) return true;
    if (!program.running()) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    pollfd changed{events.get(), POLLIN, 0};
    if (::poll(&changed, 1, static_cast<int>(std::min<std::chrono::milliseconds>(left, 1s).count())) < 0 &&
        errno != EINTR)
      return false;
    char buffer[4096];
    while (::read(events.get(), buffer, sizeof buffer) > 0) {
    }
  }
}

// The endpoint of this run: the endpoint file names an instance other than `stale_instance` and its socket takes
// a connection.
std::optional<client::Endpoint> current_endpoint(const fs::path& data, std::string_view stale_instance) {
  auto endpoint = client::read_connection_file<client::Endpoint>(data / client::kEndpointFileName);
  if (!endpoint || endpoint->instance_id == stale_instance) return std::nullopt;
  if (!client::connect_automation_socket(endpoint->address)) return std::nullopt;
  return *endpoint;
}

json value_of(const core::Result<json>& result) {
  if (!result) {
    ADD_FAILURE() << result.error().full_text();
    return json::object();
  }
  return *result;
}

std::vector<std::string> listed_memo_ids(const json& page) {
  std::vector<std::string> ids;
  if (!page.contains("items")) return ids;
  for (const json& item : page["items"]) ids.push_back(item.value("memo_id", ""));
  return ids;
}

// Sends a streamed request whose header announces the length of `body` with the digest of other bytes, sends
// `body` once the server is ready, and returns what comes back: the connection must close without a reply.
core::Result<std::string> stream_with_wrong_digest(const client::Endpoint& endpoint, const client::Credential& who,
                                                   const std::string& body) {
  core::UniqueFd fd = QUILLET_TRY(client::connect_automation_socket(endpoint.address));
  std::string other = body;
  other.back() = other.back() == 'a' ? 'b' : 'a';
  const client::StreamedRequest header{
      client::RequestIdentity{client::kApiVersion, endpoint.instance_id, who, "schema.get"},
      client::transfer_for_bytes(other)};
  QUILLET_TRY(client::write_ipc_packet(fd.get(), core::json::to_text(header)));
  const std::string ready = QUILLET_TRY(client::read_ipc_packet(fd.get()));
  if (ready != client::ready_reply_text()) return ready;
  QUILLET_TRY(client::write_packets(fd.get(), body, {}));
  return client::read_ipc_packet(fd.get());
}

TEST(AutomationProgram, AnOutsideClientCallsTheRunningProgramOverItsSocket) {
  app_testing::TestFolder folder("api");
  ASSERT_EQ(::mkdir(folder.data().c_str(), 0700), 0);
  const fs::path data = folder.data();

  // Memos in a database of an earlier version: the start carries them into the document store.
  memos_testing::build_database(
      data / "app.db",
      memos_testing::old_layout_sql(14) +
          "INSERT INTO memos (id, content, title, created_at, processed_text, config_json) VALUES "
          "('m-old', 'budget for q3', 'Old', '2024-01-01T08:00:00Z', '', '{}'), "
          "('m-mid', 'travel plans', 'Mid', '2024-02-01T08:00:00Z', '', '{}'), "
          "('m-new', 'groceries', 'New', '2024-03-01T08:00:00Z', '', '{}');");

  // A full and a read-only client; the file holds only the digests of their tokens.
  const client::Credential full{new_uuid(), "token-full-" + new_uuid()};
  const client::Credential reader{new_uuid(), "token-read-" + new_uuid()};
  const automation_access::Grant full_grant{full.client_id, core::sha256_hex(full.token), false};
  const automation_access::Grant reader_grant{reader.client_id, core::sha256_hex(reader.token), true};
  ASSERT_TRUE(automation_access::save_access_grants({.enabled = true, .clients = {full_grant, reader_grant}}));

  // The endpoint file of an earlier run: the program replaces it with its own instance.
  const client::Endpoint stale{client::kApiVersion, new_uuid(), "earlier", (folder.run() / "gone.sock").string()};
  ASSERT_TRUE(core::write_private_file(data / client::kEndpointFileName, core::json::to_text(stale)));

  auto spawned = core::ChildProcess::spawn(program_with_full_log());
  ASSERT_TRUE(spawned.has_value()) << spawned.error().full_text();
  RunningProgram program(std::move(*spawned));

  std::optional<client::Endpoint> found;
  ASSERT_TRUE(await_in_folder(
      data, program, [&] { return (found = current_endpoint(data, stale.instance_id)).has_value(); }, kStartLimit));
  const client::Endpoint endpoint = *found;
  auto call = [&endpoint](const client::Credential& who, std::string_view operation, json arguments) {
    return client::call_operation(endpoint, who, operation, std::move(arguments), kPatientCall);
  };

  // The client library finds the same endpoint through the data folder.
  const fs::path credential_file = folder.root() / "reader-credential.json";
  ASSERT_TRUE(core::write_private_file(credential_file, core::json::to_text(reader)));
  auto located = client::locate_connection({.data_dir = data, .credential_file = credential_file});
  ASSERT_TRUE(located.has_value()) << located.error().full_text();
  EXPECT_EQ(located->endpoint, endpoint);
  EXPECT_EQ(located->credential, reader);

  // app.identity is the one operation a client may call without knowing the instance.
  client::Endpoint without_instance = endpoint;
  without_instance.instance_id.clear();
  EXPECT_EQ(value_of(client::call_operation(without_instance, reader, "app.identity", json::object(), kPatientCall)),
            (json{{"api_version", 2}, {"profile_id", endpoint.profile_id}, {"instance_id", endpoint.instance_id}}));
  EXPECT_EQ(value_of(call(full, "app.identity", json::object()))["instance_id"], endpoint.instance_id);

  // The catalogue as each client may use it.
  const json full_capabilities = value_of(call(full, "app.capabilities", json::object()));
  const json reader_capabilities = value_of(call(reader, "app.capabilities", json::object()));
  EXPECT_EQ(full_capabilities.value("api_version", 0), 2);
  // The built-in front end is attached as the main window's view before the socket opens.
  EXPECT_EQ(full_capabilities.value("editor_connected", false), true);
  ASSERT_TRUE(reader_capabilities.contains("operations"));
  EXPECT_LT(reader_capabilities["operations"].size(), full_capabilities["operations"].size());
  for (const json& operation : reader_capabilities["operations"]) EXPECT_EQ(operation["effect"], "read") << operation;

  const json contract = value_of(call(reader, "schema.get", {{"operation", "memos.list"}}));
  EXPECT_EQ(contract.value("id", ""), "memos.list");
  EXPECT_TRUE(contract.contains("input_schema"));

  // The memos of the database, newest first.
  EXPECT_EQ(value_of(call(reader, "memos.count", json::object())).value("count", -1), 3);
  EXPECT_EQ(value_of(call(reader, "memos.count", {{"query", "travel"}})).value("count", -1), 1);
  EXPECT_EQ(listed_memo_ids(value_of(call(full, "memos.list", json::object()))),
            (std::vector<std::string>{"m-new", "m-mid", "m-old"}));

  // Refusals of the socket, the gate and the catalogue.
  struct Refusal {
    const char* name;
    client::Credential who;
    std::string instance_id;
    std::string operation;
    ErrorCode code;
    std::string message;
  };
  const std::string forbidden_client = "Client access is disabled or revoked";
  const std::vector<Refusal> refusals = {
      {"write from the read-only client", reader, endpoint.instance_id, "memos.create", ErrorCode::Forbidden,
       "This client has read-only access"},
      {"unknown operation", full, endpoint.instance_id, "memos.frobnicate", ErrorCode::Forbidden,
       "Operation is outside the public catalogue"},
      {"instance of an earlier run", full, stale.instance_id, "memos.count", ErrorCode::CapabilityUnavailable,
       "Runtime instance or API version changed; reconnect"},
      {"empty instance for another operation", full, "", "memos.count", ErrorCode::CapabilityUnavailable,
       "Runtime instance or API version changed; reconnect"},
      {"unknown client", {new_uuid(), full.token}, endpoint.instance_id, "memos.count", ErrorCode::Forbidden,
       forbidden_client},
      {"wrong token", {full.client_id, reader.token}, endpoint.instance_id, "memos.count", ErrorCode::Forbidden,
       forbidden_client},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    client::Endpoint at = endpoint;
    at.instance_id = r.instance_id;
    const core::ApiError e = api_refusal(client::call_operation(at, r.who, r.operation, json::object(), kPatientCall));
    EXPECT_EQ(e.code, r.code);
    EXPECT_EQ(e.message, r.message);
  }

  // A request above the plain packet size travels streamed and reaches the operation whole: schema.get answers
  // for the long name it was given.
  const std::string body_marker = "streamed-body-" + new_uuid();
  std::string long_name = body_marker;
  long_name.resize(client::kMaxPacketBytes + 1, 'x');
  const core::ApiError outside = api_refusal(call(reader, "schema.get", {{"operation", long_name}}));
  EXPECT_EQ(outside.code, ErrorCode::Forbidden);
  EXPECT_EQ(outside.message, "Operation is outside the client catalogue");
  // Bytes that do not match their announced digest end the connection without a reply, and the program goes on.
  const std::string long_request =
      core::json::to_text(client::IpcRequest{client::kApiVersion, endpoint.instance_id, reader, "schema.get",
                                             json{{"operation", long_name}}});
  auto unchecked = stream_with_wrong_digest(endpoint, reader, long_request);
  ASSERT_FALSE(unchecked.has_value()) << *unchecked;
  EXPECT_EQ(client::io_error_kind(unchecked.error()), client::IoErrorKind::UnexpectedEof)
      << unchecked.error().full_text();
  EXPECT_EQ(value_of(call(reader, "memos.count", json::object())).value("count", -1), 3);

  // Rewritten grants take effect on the next call: a removed client, then access switched off.
  struct Revocation {
    const char* name;
    automation_access::Grants grants;
    client::Credential refused;
    client::Credential served;  // empty: none
  };
  const std::vector<Revocation> revocations = {
      {"read-only client removed", {.enabled = true, .clients = {full_grant}}, reader, full},
      {"access switched off", {.enabled = false, .clients = {full_grant, reader_grant}}, full, {}},
  };
  for (const Revocation& r : revocations) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(automation_access::save_access_grants(r.grants));
    const core::ApiError e = api_refusal(call(r.refused, "memos.count", json::object()));
    EXPECT_EQ(e.code, ErrorCode::Forbidden);
    EXPECT_EQ(e.message, forbidden_client);
    if (!r.served.client_id.empty()) {
      EXPECT_EQ(value_of(call(r.served, "memos.count", json::object())).value("count", -1), 3);
    }
  }

  EXPECT_EQ(program.stop(), (core::ExitStatus{0, 0}));

  // Neither a token nor a request body reached the log.
  const std::vector<std::string>& log = program.finished_log();
  ASSERT_FALSE(log.empty());
  if (HasFailure()) {
    for (const std::string& line : log) std::cerr << line.substr(0, 300) << '\n';
  }
  for (const std::string& secret : {full.token, reader.token, body_marker}) {
    SCOPED_TRACE(secret);
    for (const std::string& line : log) EXPECT_EQ(line.find(secret), std::string::npos) << line.substr(0, 300);
  }
}

}  // namespace
}  // namespace quillet::app::program_api_test
