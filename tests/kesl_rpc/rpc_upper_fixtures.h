#pragma once
// Shared helpers of the authenticated-channel and channel-interface tests: a
// capture of everything written to the debug log, and a key set made once per
// test program (trust key, client and server keys signed by it, and a second
// trust key with a key of its own for the "signed by someone else" cases).

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/log_writer.h"
#include "core/string_buffer.h"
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
