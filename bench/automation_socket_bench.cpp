// The automation socket's round trip: connect, send one request, read the reply, close, as an outside client does
// for every call. Each kind is measured against a bare Unix-socket echo of the same bytes (a server that reads one
// packet and writes back the reply bytes of that kind), all on sockets in a private temporary folder, each with 1
// and 8 clients calling at once. Each benchmark reports the median or the 99th percentile of the single round
// trips as its time.
//
//  - server: the socket server's whole path (framing, strict request reading, version, instance, credential
//    checks before and after, admission, the worker, the reply) around a fake API entry that answers at once, so
//    the ratio is the server's own cost; its echo sends the request bytes back.
//  - identity, list: the program's own socket, published as the program publishes it, with the real credential
//    check against an access file, the catalogue admission and the API entry over a database in a temporary
//    data folder: app.identity, and memos.list of 100 memos. Their echoes answer the API's reply bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/automation_endpoint.h"
#include "automation_access/access_grants.h"
#include "automation_access/request_context.h"
#include "automation_client/client.h"
#include "automation_client/connection_files.h"
#include "automation_client/framing.h"
#include "automation_ipc/connection.h"
#include "automation_ipc/socket_server.h"
#include "bench_main.h"
#include "core/crypto.h"
#include "core/error.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/sqlite.h"
#include "db/db.h"
#include "documents/store/store_tables.h"
#include "memos/migrations/driver.h"

namespace {

namespace fs = std::filesystem;
namespace client = quillet::automation_client;
namespace ipc = quillet::automation_ipc;
namespace core = quillet::core;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kCallsPerClient1 = 4000;
constexpr int kCallsPerClient8 = 500;
constexpr const char* kBenchInstance = "6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10";
const client::Credential kBenchCredential{"7d0c6d7e-1b2a-4c3d-9e8f-0a1b2c3d4e5f",
                                          "3f1d2c3b-4a5b-4c6d-8e7f-8091a2b3c4d5e6f7a8b9-4c0d-4e1f-9a2b-3c4d5e6f7a8b"};

[[noreturn]] void die(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::exit(1);
}

// A private temporary folder holding both sockets; removed at exit.
struct SocketBenchFolder {
  fs::path path;
  SocketBenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "qlt-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) die("mkdtemp", pattern);
    path = pattern;
  }
  ~SocketBenchFolder() { fs::remove_all(path); }
};

const SocketBenchFolder& bench_folder() {
  static const SocketBenchFolder folder;
  return folder;
}

std::string request_packet_text(const std::string& instance, const char* operation, Json arguments) {
  return core::json::to_text(
      client::IpcRequest{client::kApiVersion, instance, kBenchCredential, operation, std::move(arguments)});
}

// The baseline: a listener that reads one packet and writes back `reply`, or the packet itself when `reply` is
// empty, one connection after another on each of eight threads that accept on the same socket.
std::string start_echo(const std::string& name, std::string reply) {
  const std::string path = (bench_folder().path / (name + ".sock")).string();
  auto listener = client::bind_unix_listener(path);
  if (!listener) die("echo bind", listener.error().full_text());
  auto shared = std::make_shared<core::UniqueFd>(std::move(*listener));
  for (int i = 0; i < 8; ++i) {
    std::thread([shared, reply] {
      for (;;) {
        core::UniqueFd connection(::accept4(shared->get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid()) continue;
        auto packet = client::read_ipc_packet(connection.get());
        if (packet) (void)client::write_ipc_packet(connection.get(), reply.empty() ? *packet : reply);
      }
    }).detach();
  }
  return path;
}

// The automation server with a fake entry: every credential is the one paired client, every operation is
// admitted, and the entry answers the identity of this run.
const std::string& server_address() {
  static const std::string address = [] {
    const std::string path = (bench_folder().path / "api.sock").string();
    auto listener = client::bind_unix_listener(path);
    if (!listener) die("server bind", listener.error().full_text());
    ipc::ConnectionSettings settings{.instance_id = kBenchInstance, .profile_id = std::string(64, 'a'),
                                     .data_dir = bench_folder().path.string()};
    ipc::ApiFunctions functions{
        .check_credential = [](const client::Credential& credential)
            -> core::Result<quillet::automation_access::ApiRequestContext> {
          return quillet::automation_access::ApiRequestContext{
              .client_id = credential.client_id, .caller_reference = {}, .endpoint_identity = {},
              .read_only = false, .automation_caller = true};
        },
        .admit_operation = [](bool, std::string_view) -> core::Result<void> { return {}; },
        .call_operation = [](const quillet::automation_access::ApiRequestContext& context, std::string_view,
                             Json) -> core::Result<Json> {
          return Json{{"api_version", context.endpoint_identity->api_version},
                      {"instance_id", context.endpoint_identity->instance_id},
                      {"profile_id", context.endpoint_identity->profile_id}};
        },
    };
    auto started = ipc::start_automation_server(std::move(*listener), ::geteuid(), std::move(settings),
                                                std::move(functions), std::make_shared<ipc::ConnectionPermits>(16));
    if (!started) die("server start", started.error().full_text());
    return path;
  }();
  return address;
}

core::UniqueFd connect_to(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  core::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) die("connect", path);
  return fd;
}

// One round trip: connect, send the request packet, read one reply packet.
std::string round_trip(const std::string& path, const std::string& request) {
  core::UniqueFd fd = connect_to(path);
  if (auto sent = client::write_ipc_packet(fd.get(), request); !sent) die("send", sent.error().full_text());
  auto reply = client::read_ipc_packet(fd.get());
  if (!reply) die("reply", reply.error().full_text());
  return std::move(*reply);
}

// Where a kind of round trip goes and the request packet it sends.
struct RoundTripTarget {
  std::string address;
  std::string request;
};

// The program's socket over a temporary data folder with 100 memos and the bench client paired, and the echoes
// of its two exchanges.
struct ApiBench {
  RoundTripTarget identity;
  RoundTripTarget list;
  RoundTripTarget identity_echo;
  RoundTripTarget list_echo;
};

const ApiBench& api_bench() {
  static const ApiBench bench = [] {
    const fs::path data = bench_folder().path / "data";
    const fs::path run = bench_folder().path / "run";
    for (const fs::path& dir : {data, run}) {
      if (::mkdir(dir.c_str(), 0700) != 0) die("mkdir", dir.string());
    }
    ::setenv("QUILLET_DATA_DIR", data.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);

    quillet::db::AppDatabase& database = quillet::db::app_database();
    if (auto opened = database.init(data, &quillet::memos::bootstrap_schema); !opened)
      die("database", opened.error().full_text());
    database.set_document_store_hooks({[] { return true; }, {}, {}});
    auto filled = database.with_connection([](core::Connection& c) -> core::Result<void> {
      QUILLET_TRY(quillet::documents::ensure_document_store_tables(c));
      return c.execute(
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
          "INSERT INTO memos (id, content, title, created_at) "
          "SELECT printf('bench-memo-%03d', i), 'Notes on the weekly plan, point ' || i || ': budget and travel', "
          "'Weekly plan ' || i, printf('2024-05-%02dT10:%02d:00Z', 1 + i % 28, i % 60) FROM n");
    });
    if (!filled) die("memos", filled.error().full_text());

    namespace access = quillet::automation_access;
    auto saved = access::save_access_grants(
        {.enabled = true,
         .clients = {{kBenchCredential.client_id, core::sha256_hex(kBenchCredential.token), false}}});
    if (!saved) die("grants", saved.error().full_text());
    auto published = quillet::app::publish_automation_endpoint(data, quillet::app::application_api_functions());
    if (!published) die("publish", published.error().full_text());

    ApiBench made;
    const std::string& instance = published->endpoint.instance_id;
    made.identity = {published->endpoint.address, request_packet_text(instance, "app.identity", Json::object())};
    made.list = {published->endpoint.address, request_packet_text(instance, "memos.list", Json{{"limit", 100}})};
    const std::string identity_reply = round_trip(made.identity.address, made.identity.request);
    const std::string list_reply = round_trip(made.list.address, made.list.request);
    auto listed = client::read_reply_text(list_reply);
    if (!listed || listed->kind != client::Reply::Kind::Success || listed->result["items"].size() != 100)
      die("memos.list", list_reply.substr(0, 300));
    made.identity_echo = {start_echo("identity-echo", identity_reply), made.identity.request};
    made.list_echo = {start_echo("list-echo", list_reply), made.list.request};
    return made;
  }();
  return bench;
}

enum class Target { Echo, Server, IdentityEcho, Identity, ListEcho, List };

RoundTripTarget target_of(Target target) {
  switch (target) {
    case Target::Echo: {
      static const std::string echo = start_echo("echo", {});
      return {echo, request_packet_text(kBenchInstance, "app.identity", Json::object())};
    }
    case Target::Server:
      return {server_address(), request_packet_text(kBenchInstance, "app.identity", Json::object())};
    case Target::IdentityEcho: return api_bench().identity_echo;
    case Target::Identity: return api_bench().identity;
    case Target::ListEcho: return api_bench().list_echo;
    case Target::List: return api_bench().list;
  }
  return {};
}
enum class Statistic { Median, P99 };

// The single round trips of `clients` clients calling at once, each `calls` times, in microseconds, sorted.
std::vector<double> round_trip_times(Target target, int clients) {
  const RoundTripTarget chosen = target_of(target);
  const std::string& path = chosen.address;
  const std::string& request = chosen.request;
  // A memos.list call costs far more than the others: its kind makes a tenth of the calls.
  const int share = target == Target::List || target == Target::ListEcho ? 10 : 1;
  const int calls = (clients == 1 ? kCallsPerClient1 : kCallsPerClient8) / share;
  for (int i = 0; i < 100 / share; ++i) round_trip(path, request);  // warm up
  std::vector<std::vector<double>> per_client(static_cast<std::size_t>(clients));
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      auto& times = per_client[static_cast<std::size_t>(c)];
      times.reserve(static_cast<std::size_t>(calls));
      for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(round_trip(path, request));
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::vector<double> all;
  for (const auto& times : per_client) all.insert(all.end(), times.begin(), times.end());
  std::sort(all.begin(), all.end());
  return all;
}

double percentile(const std::vector<double>& sorted, double fraction) {
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
  return sorted[index];
}

void socket_round_trip(benchmark::State& state, Target target, int clients, Statistic statistic) {
  for (auto _ : state) {
    const std::vector<double> times = round_trip_times(target, clients);
    const double chosen = percentile(times, statistic == Statistic::Median ? 0.5 : 0.99);
    state.SetIterationTime(chosen / 1e6);
    state.counters["calls"] = static_cast<double>(times.size());
  }
}

#define QUILLET_SOCKET_BENCH(name, ...)                                                                       \
  BENCHMARK_CAPTURE(socket_round_trip, name, __VA_ARGS__)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond)

QUILLET_SOCKET_BENCH(echo_1_median, Target::Echo, 1, Statistic::Median);
QUILLET_SOCKET_BENCH(server_1_median, Target::Server, 1, Statistic::Median);
QUILLET_SOCKET_BENCH(echo_1_p99, Target::Echo, 1, Statistic::P99);
QUILLET_SOCKET_BENCH(server_1_p99, Target::Server, 1, Statistic::P99);
QUILLET_SOCKET_BENCH(echo_8_median, Target::Echo, 8, Statistic::Median);
QUILLET_SOCKET_BENCH(server_8_median, Target::Server, 8, Statistic::Median);
QUILLET_SOCKET_BENCH(echo_8_p99, Target::Echo, 8, Statistic::P99);
QUILLET_SOCKET_BENCH(server_8_p99, Target::Server, 8, Statistic::P99);
QUILLET_SOCKET_BENCH(identity_echo_1_median, Target::IdentityEcho, 1, Statistic::Median);
QUILLET_SOCKET_BENCH(identity_1_median, Target::Identity, 1, Statistic::Median);
QUILLET_SOCKET_BENCH(identity_echo_1_p99, Target::IdentityEcho, 1, Statistic::P99);
QUILLET_SOCKET_BENCH(identity_1_p99, Target::Identity, 1, Statistic::P99);
QUILLET_SOCKET_BENCH(identity_echo_8_median, Target::IdentityEcho, 8, Statistic::Median);
QUILLET_SOCKET_BENCH(identity_8_median, Target::Identity, 8, Statistic::Median);
QUILLET_SOCKET_BENCH(identity_echo_8_p99, Target::IdentityEcho, 8, Statistic::P99);
QUILLET_SOCKET_BENCH(identity_8_p99, Target::Identity, 8, Statistic::P99);
QUILLET_SOCKET_BENCH(list_echo_1_median, Target::ListEcho, 1, Statistic::Median);
QUILLET_SOCKET_BENCH(list_1_median, Target::List, 1, Statistic::Median);
QUILLET_SOCKET_BENCH(list_echo_1_p99, Target::ListEcho, 1, Statistic::P99);
QUILLET_SOCKET_BENCH(list_1_p99, Target::List, 1, Statistic::P99);
QUILLET_SOCKET_BENCH(list_echo_8_median, Target::ListEcho, 8, Statistic::Median);
QUILLET_SOCKET_BENCH(list_8_median, Target::List, 8, Statistic::Median);
QUILLET_SOCKET_BENCH(list_echo_8_p99, Target::ListEcho, 8, Statistic::P99);
QUILLET_SOCKET_BENCH(list_8_p99, Target::List, 8, Statistic::P99);

std::string socket_bench_name(const char* name) {
  return std::string("socket_round_trip/") + name + "/iterations:1/manual_time";
}

const bool registered = [] {
  // memos.list has no goal of its own: its ratio is reported.
  const double no_goal = std::numeric_limits<double>::infinity();
  struct Pair {
    const char* name;
    const char* measured;
    const char* baseline;
    double goal;
  };
  const Pair pairs[] = {
      {"socket call / echo, 1 client, median", "server_1_median", "echo_1_median", 5.0},
      {"socket call / echo, 1 client, p99", "server_1_p99", "echo_1_p99", 5.0},
      {"socket call / echo, 8 clients, median", "server_8_median", "echo_8_median", 5.0},
      {"socket call / echo, 8 clients, p99", "server_8_p99", "echo_8_p99", 5.0},
      {"app.identity / echo, 1 client, median", "identity_1_median", "identity_echo_1_median", 5.0},
      {"app.identity / echo, 1 client, p99", "identity_1_p99", "identity_echo_1_p99", 5.0},
      {"app.identity / echo, 8 clients, median", "identity_8_median", "identity_echo_8_median", 5.0},
      {"app.identity / echo, 8 clients, p99", "identity_8_p99", "identity_echo_8_p99", 5.0},
      {"memos.list 100 / echo, 1 client, median", "list_1_median", "list_echo_1_median", no_goal},
      {"memos.list 100 / echo, 1 client, p99", "list_1_p99", "list_echo_1_p99", no_goal},
      {"memos.list 100 / echo, 8 clients, median", "list_8_median", "list_echo_8_median", no_goal},
      {"memos.list 100 / echo, 8 clients, p99", "list_8_p99", "list_echo_8_p99", no_goal},
  };
  for (const Pair& pair : pairs) {
    quillet::bench::report_ratio(pair.name, socket_bench_name(pair.measured), socket_bench_name(pair.baseline),
                                 pair.goal);
  }
  return true;
}();

}  // namespace
