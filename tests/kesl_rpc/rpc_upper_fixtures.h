#pragma once
// Shared helpers of the authenticated-channel and channel-interface tests: a
// capture of everything written to the debug log, and a key set made once per
// test program (trust key, client and server keys signed by it, and a second
// trust key with a key of its own for the "signed by someone else" cases).

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/log_writer.h"
#include "core/string_buffer.h"
#include "kesl_rpc/channel_base.h"
#include "kesl_rpc/proto/kesl_rpc.pb.h"
#include "kesl_rpc/rk_keys.h"

class log_capture {
 public:
  log_capture() {
    text().clear();
    kesl_signal_safe_logfile::instance().set_write_function(&capture);
  }
  ~log_capture() { kesl_signal_safe_logfile::instance().set_write_function(nullptr); }
  log_capture(const log_capture&) = delete;
  log_capture& operator=(const log_capture&) = delete;

  const std::string& logged() const { return text(); }
  bool contains(const std::string& needle) const { return text().find(needle) != std::string::npos; }
  void clear() { text().clear(); }

 private:
  static std::string& text() {
    static std::string captured;
    return captured;
  }
  static long capture(int, const void* data, std::size_t count) {
    text().append(static_cast<const char*>(data), count);
    return static_cast<long>(count);
  }
};

struct test_key_set {
  kesl_rk trust;
  kesl_rk client;          // signed by trust
  kesl_rk server;          // signed by trust
  kesl_rk other_trust;
  kesl_rk stranger;        // signed by other_trust only

  static const test_key_set& get() {
    static test_key_set* keys = [] {
      auto* set = new test_key_set;
      bool ok = set->trust.generate(2048, "test-trust", "trust-1") &&
                set->client.generate(2048, "test-client", "client-1") &&
                set->server.generate(2048, "test-server", "server-1") &&
                set->other_trust.generate(2048, "other-trust", "trust-2") &&
                set->stranger.generate(2048, "stranger", "stranger-1") &&
                set->client.add_signature_by(set->trust) && set->server.add_signature_by(set->trust) &&
                set->stranger.add_signature_by(set->other_trust);
      if (!ok) ADD_FAILURE() << "could not make the test key set";
      return set;
    }();
    return *keys;
  }
};

inline std::string public_text(const kesl_rk& key) {
  string_buffer out(20000);
  key.epkt(out);
  return out.c_str();
}

inline std::string private_text(const kesl_rk& key) {
  string_buffer out(20000);
  key.evkt(out);
  return out.c_str();
}

// Moves bytes both ways between two ends of a connection (anything with
// tx_get_bytes and rx_store_bytes) until nothing moves; returns the bytes moved.
template <class end_a, class end_b>
int pump_bytes(end_a& a, end_b& b, int max_rounds = 50) {
  static unsigned char buffer[65536];
  int total = 0;
  for (int round = 0; round < max_rounds; ++round) {
    int moved = 0;
    int n = a.tx_get_bytes(buffer, sizeof buffer);
    if (n > 0) b.rx_store_bytes(buffer, n);
    moved += n > 0 ? n : 0;
    n = b.tx_get_bytes(buffer, sizeof buffer);
    if (n > 0) a.rx_store_bytes(buffer, n);
    moved += n > 0 ? n : 0;
    total += moved;
    if (moved == 0) break;
  }
  return total;
}

// A bare channel base standing in for the peer of an authenticated channel,
// so that a test can send whatever handshake messages it likes.
class scripted_peer {
 public:
  using frame_info = kesl_rpc_channel_base::frame_info;
  explicit scripted_peer(int role) : base_(role) {}

  int tx_get_bytes(void* buffer, int capacity) { return base_.tx_get_bytes(buffer, capacity); }
  int rx_store_bytes(const void* bytes, int count) { return base_.rx_store_bytes(bytes, count); }

  // The next block received; false when none is complete.
  bool next_block(frame_info* info, std::string* data) {
    std::unique_ptr<frame_info> got;
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    if (!base_.rx_get_block(&got, &bytes, &size)) return false;
    *info = *got;
    data->assign(reinterpret_cast<const char*>(bytes.get()), size);
    return true;
  }
  // The next block as a handshake message; false when none, or not one.
  bool next_auth(kesl_rpc::kesl_rpc_channel_auth* message) {
    frame_info info;
    std::string data;
    return next_block(&info, &data) && info.owner() == kesl_rpc::OWNER_AUTH &&
           message->ParseFromString(data);
  }
  void send_block(const frame_info& info, const std::string& data) {
    base_.tx_send_block(info, data.data(), data.size());
  }
  void send_auth(const kesl_rpc::kesl_rpc_channel_auth& message) {
    frame_info info;
    info.set_owner(kesl_rpc::OWNER_AUTH);
    info.set_proto_name("kesl_rpc.kesl_rpc_channel_auth");
    send_block(info, message.SerializeAsString());
  }
  void send_application_block(const std::string& data) {
    frame_info info;
    info.set_proto_name("kesl_client_rpc.text_block");
    info.set_rpc_service_name("text_block");
    info.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
    send_block(info, data);
  }

 private:
  kesl_rpc_channel_base base_;
};

inline std::string signature_of(const kesl_rk& key, const std::string& text) {
  string_buffer out(4000);
  key.ss(text.c_str(), out);
  return out.c_str();
}

// Records what a status callback heard.
struct status_record {
  int calls = 0;
  bool last_was_success = false;
  std::string last_reason;
  static void callback(void* argument, const char* reason) {
    auto* record = static_cast<status_record*>(argument);
    ++record->calls;
    record->last_was_success = reason == nullptr;
    record->last_reason = reason ? reason : "";
  }
};

// Replaces the process clocks with a hand-moved one for the life of the
// object. The wall clock follows the same time, so the millisecond clock
// needs no drift correction and reads exactly what the test set.
class fake_clock {
 public:
  fake_clock() {
    now() = 0;
    kesl_set_time_source([] { return now(); }, [] { return (base_ms + now() + 500) / 1000; });
  }
  ~fake_clock() { kesl_set_time_source({}, {}); }
  fake_clock(const fake_clock&) = delete;
  fake_clock& operator=(const fake_clock&) = delete;
  void advance_ms(int64_t ms) { now() += ms; }

 private:
  static constexpr int64_t base_ms = 1700000000000;
  static int64_t& now() {
    static int64_t value = 0;
    return value;
  }
};
