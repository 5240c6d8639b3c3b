// The automation socket's round trip: connect, send one tiny request, read the reply, close, as an outside
// client does for every call. Measured against a bare Unix-socket echo of the same request bytes (a server that
// reads one packet and writes it back), both on sockets in a private temporary folder, each with 1 and 8 clients
// calling at once. The server runs its whole path (framing, strict request reading, version, instance,
// credential checks before and after, admission, the worker, the reply) around a fake API entry that answers
// at once, so the ratio is the server's own cost. Each benchmark reports the median or the 99th percentile of
// the single round trips as its time.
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
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "automation_access/request_context.h"
#include "automation_client/client.h"
#include "automation_client/connection_files.h"
#include "automation_client/framing.h"
#include "automation_ipc/connection.h"
#include "automation_ipc/socket_server.h"
#include "bench_main.h"
#include "core/error.h"
#include "core/files.h"
#include "core/json/codec_io.h"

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

std::string request_packet_text() {
  return core::json::to_text(
      client::IpcRequest{client::kApiVersion, kBenchInstance, kBenchCredential, "app.identity", Json::object()});
}

// The baseline: reads one packet and writes the same bytes back, one connection after another on each of eight
// threads that accept on the same socket.
const std::string& echo_address() {
  static const std::string address = [] {
    const std::string path = (bench_folder().path / "echo.sock").string();
    auto listener = client::bind_unix_listener(path);
    if (!listener) die("echo bind", listener.error().full_text());
    auto shared = std::make_shared<core::UniqueFd>(std::move(*listener));
    for (int i = 0; i < 8; ++i) {
      std::thread([shared] {
        for (;;) {
          core::UniqueFd connection(::accept4(shared->get(), nullptr, nullptr, SOCK_CLOEXEC));
          if (!connection.valid()) continue;
          auto packet = client::read_ipc_packet(connection.get());
          if (packet) (void)client::write_ipc_packet(connection.get(), *packet);
        }
      }).detach();
    }
    return path;
  }();
  return address;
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
void round_trip(const std::string& path, const std::string& request) {
  core::UniqueFd fd = connect_to(path);
  if (auto sent = client::write_ipc_packet(fd.get(), request); !sent) die("send", sent.error().full_text());
  auto reply = client::read_ipc_packet(fd.get());
  if (!reply) die("reply", reply.error().full_text());
  benchmark::DoNotOptimize(reply->data());
}

enum class Target { Echo, Server };
enum class Statistic { Median, P99 };

// The single round trips of `clients` clients calling at once, each `calls` times, in microseconds, sorted.
std::vector<double> round_trip_times(Target target, int clients) {
  const std::string& path = target == Target::Echo ? echo_address() : server_address();
  const std::string request = request_packet_text();
  const int calls = clients == 1 ? kCallsPerClient1 : kCallsPerClient8;
  for (int i = 0; i < 100; ++i) round_trip(path, request);  // warm up
  std::vector<std::vector<double>> per_client(static_cast<std::size_t>(clients));
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      auto& times = per_client[static_cast<std::size_t>(c)];
      times.reserve(static_cast<std::size_t>(calls));
      for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        round_trip(path, request);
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

std::string socket_bench_name(const char* name) {
  return std::string("socket_round_trip/") + name + "/iterations:1/manual_time";
}

const bool registered = [] {
  const char* pairs[][3] = {
      {"socket call / echo, 1 client, median", "server_1_median", "echo_1_median"},
      {"socket call / echo, 1 client, p99", "server_1_p99", "echo_1_p99"},
      {"socket call / echo, 8 clients, median", "server_8_median", "echo_8_median"},
      {"socket call / echo, 8 clients, p99", "server_8_p99", "echo_8_p99"},
  };
  for (const auto& pair : pairs) {
    quillet::bench::report_ratio(pair[0], socket_bench_name(pair[1]), socket_bench_name(pair[2]), 5.0);
  }
  return true;
}();

}  // namespace
