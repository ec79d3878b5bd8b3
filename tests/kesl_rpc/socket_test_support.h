#pragma once
// Helpers of the socket tests: a process TLS context that can accept
// (certificate made at test time), the development key set, a bounded
// driver for registry passes, and a plain loopback peer for tests that need
// the other end under direct control.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/clock.h"
#include "kesl_rpc/builtin_keys.h"
#include "kesl_rpc/network_socket.h"
#include "kesl_rpc/rk_keys.h"
#include "kesl_rpc/socket_registry.h"
#include "kesl_rpc/ssl_init.h"
#include "kesl_rpc/testing/self_signed_certificate.h"
#include "tools/dev_keys/dev_server_key.h"

// Makes the process TLS context once, with a fresh certificate and key, so
// the same process can both connect and accept.
inline bool socket_test_tls_ready() {
  static const bool ready = [] {
    kesl_tls_identity identity;
    if (!kesl_make_self_signed_identity("localhost", 1, &identity)) return false;
    kesl_ssl_settings settings;
    settings.certificate_pem = identity.certificate_pem;
    settings.private_key_pem = identity.private_key_pem;
    return init_ssl(&settings) == 1;
  }();
  return ready;
}

// The server half of the development key set (the client half and the trust
// key are built in).
inline const kesl_rk* dev_server_key() {
  static kesl_rk* key = [] {
    auto* k = new kesl_rk;
    if (!k->ivkt(kesl_dev_server_key_text)) {
      delete k;
      return static_cast<kesl_rk*>(nullptr);
    }
    return k;
  }();
  return key;
}

// Which steps a driven pass runs. Tests that count seconds themselves drive
// input and output only, so that the wall clock crossing a second boundary
// during a slow run cannot add a once-a-second step they did not ask for.
enum class pass_steps { whole, input_output_only };

inline void run_one_pass(kesl_socket_registry* registry, pass_steps steps) {
  if (steps == pass_steps::whole) {
    registry->run_pass();
    return;
  }
  registry->read_all();
  registry->process_input_all();
  registry->write_all();
}

// Runs passes of the registries until `done` holds, at most `max_passes`
// passes and `max_ms` milliseconds; returns whether it held.
inline bool drive_until(std::initializer_list<kesl_socket_registry*> registries, const std::function<bool()>& done,
                        int max_passes = 2000, int max_ms = 5000, pass_steps steps = pass_steps::whole) {
  auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < max_passes; ++pass) {
    if (done()) return true;
    for (kesl_socket_registry* registry : registries) run_one_pass(registry, steps);
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(max_ms)) break;
    if (pass > 20) usleep(1000);  // give the kernel a moment once the quick passes are spent
  }
  return done();
}

inline void drive_passes(std::initializer_list<kesl_socket_registry*> registries, int passes,
                         pass_steps steps = pass_steps::whole) {
  for (int pass = 0; pass < passes; ++pass)
    for (kesl_socket_registry* registry : registries) run_one_pass(registry, steps);
}

// A listening loopback socket run by the test itself, not by a registry.
class raw_listener {
 public:
  raw_listener() {
    socket_.create_tcp();
    socket_.listen_ipv4("127.0.0.1", 0, 8);
    port_ = socket_.local_port();
  }
  int port() const { return port_; }
  // Waits (bounded) for one connection; the peer socket, or an invalid one.
  kesl_network_socket accept_one(int max_ms = 2000) {
    kesl_network_socket accepted;
    pollfd entry{socket_.fd(), POLLIN, 0};
    if (::poll(&entry, 1, max_ms) == 1) socket_.accept(&accepted, nullptr, nullptr);
    return accepted;
  }
  void close() { socket_.close(); }

 private:
  kesl_network_socket socket_;
  int port_ = 0;
};

// Reads what is there within `max_ms` (bounded); returns the bytes.
inline std::string read_available(kesl_network_socket& socket, int max_ms = 200) {
  std::string bytes;
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(max_ms)) {
    pollfd entry{socket.fd(), POLLIN, 0};
    if (::poll(&entry, 1, 10) != 1) {
      if (!bytes.empty()) break;
      continue;
    }
    char buffer[65536];
    ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

// Moves the process clocks by a chosen number of seconds for the life of
// the object, while they keep running at the real pace.
class shifted_clock {
 public:
  shifted_clock() {
    shift_ms() = 0;
    kesl_set_time_source(
        [] {
          timespec now{};
          clock_gettime(CLOCK_MONOTONIC, &now);
          return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + shift_ms();
        },
        [] {
          timespec now{};
          clock_gettime(CLOCK_REALTIME, &now);
          return static_cast<int64_t>(now.tv_sec) + shift_ms() / 1000;
        });
  }
  ~shifted_clock() { kesl_set_time_source({}, {}); }
  shifted_clock(const shifted_clock&) = delete;
  shifted_clock& operator=(const shifted_clock&) = delete;
  void advance_seconds(int seconds) { shift_ms() += int64_t{1000} * seconds; }

 private:
  static int64_t& shift_ms() {
    static int64_t value = 0;
    return value;
  }
};
