// bench-libs: vellmoor_session vellmoor_rpc vellmoor_config vellmoor_core
//
// Time from connect to authenticated on loopback: host lookup of a dotted
// address, TCP connect, TLS handshake, the protocol negotiation and the
// three-way key handshake, until the server holds the client's version
// report. Client and server (the project's own stack in the server role, on
// 127.0.0.1) run in one process and one registry, driven pass after pass
// without sleeping. 20 connections; the median is the figure kept.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "session/connection.h"
#include "session/host_cache.h"
#include "tests/session/connection_fixtures.h"
#include "tests/session/connection_test_server.h"

namespace {

constexpr int connections = 20;

double process_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_ConnectToAuthenticated(benchmark::State& state) {
  if (!socket_test_tls_ready() || !dev_server_key()) {
    state.SkipWithError("no TLS identity or server key");
    return;
  }
  kesl_socket_registry registry;
  connection_test_server server(&registry);
  recording_owner owner;
  kesl_host_cache cache;
  std::vector<double> samples_ms;
  std::vector<double> cpu_samples_ms;
  for (auto _ : state) {
    game_connection connection(&owner, &cache, &registry);
    connection.set_server("127.0.0.1", server.port());
    std::size_t before = server.sockets.size();
    auto start = std::chrono::steady_clock::now();
    double cpu_start = process_cpu_ms();
    bool started = connection.connect(0);
    bool done = false;
    for (int pass = 0; started && pass < 200000 && !done; ++pass) {
      registry.run_pass();
      done = server.sockets.size() > before && !server.last()->versions.empty();
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) break;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!done) {
      state.SkipWithError("connection did not authenticate within 5 s");
      break;
    }
    state.SetIterationTime(seconds);
    samples_ms.push_back(seconds * 1000.0);
    cpu_samples_ms.push_back(process_cpu_ms() - cpu_start);
    connection.close_connection();
    for (int pass = 0; pass < 50; ++pass) registry.run_pass();
  }
  if (samples_ms.empty()) return;
  double median = median_of(samples_ms);
  double cpu_median = median_of(cpu_samples_ms);
  std::sort(samples_ms.begin(), samples_ms.end());
  state.counters["median_ms"] = median;
  state.counters["min_ms"] = samples_ms.front();
  state.counters["max_ms"] = samples_ms.back();
  state.counters["cpu_median_ms"] = cpu_median;
  // CPU time covers both ends (client and test server share the process).
  std::printf(
      "connect to authenticated on loopback: %zu connections, median %.2f ms wall (min %.2f, max %.2f), "
      "median %.2f ms CPU for both ends\n",
      samples_ms.size(), median, samples_ms.front(), samples_ms.back(), cpu_median);
}

BENCHMARK(BM_ConnectToAuthenticated)->Iterations(connections)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
