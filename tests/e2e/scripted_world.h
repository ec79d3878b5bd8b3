#pragma once
// A game server for fault cases, built from the same RPC stack as the demo
// world (TLS with a throw-away certificate, the server side of the key
// handshake) but scripted by the test: it greets each authenticated client
// with one text block, records the text blocks it receives, and on request
// corrupts its output or refuses every client's key. Loopback only; driven
// by the caller's passes, no threads.

#include <memory>
#include <string>
#include <vector>

#include "kesl_rpc/rk_keys.h"
#include "kesl_rpc/socket_registry.h"

class e2e_scripted_world {
 public:
  static constexpr const char* greeting = "The scripted world is listening.\n";

  e2e_scripted_world();
  ~e2e_scripted_world();
  e2e_scripted_world(const e2e_scripted_world&) = delete;
  e2e_scripted_world& operator=(const e2e_scripted_world&) = delete;

  // `refuse_clients`: the world trusts a stranger key instead of the one
  // that signed the clients' keys, so every key handshake fails on its side.
  bool start(bool refuse_clients, std::string* error);
  int port() const { return port_; }
  void run_pass();

  // Sends a text block to every authenticated client.
  void send_text(const std::string& text);
  // Sends a keyed event ("kvp") to every authenticated client.
  void send_event(const std::string& key, const std::string& value);
  // Sends a popup window definition to every authenticated client.
  void send_popup_window(const std::string& name, const std::string& title, const std::string& command,
                         const std::string& options);
  // Ends every connection once what was sent has gone: sent before the next
  // pass, the last blocks, TLS's close and the end of the stream leave in
  // one write.
  void close_clients(const char* reason);
  // The next framed output to a client has its last byte inverted. The flip
  // happens before TLS, which then carries the bad frame intact: the
  // client's own frame check has to catch it.
  void corrupt_next_output() { corrupt_pending_ = true; }
  bool corruption_sent() const { return corruption_sent_; }
  // While set, the clients' keepalive requests are dropped unanswered.
  void set_withhold_keepalive(bool on) { withhold_keepalive_ = on; }
  int withheld_keepalives() const { return withheld_; }

  int connection_count() const;
  int authenticated_count() const { return authenticated_; }
  int refused_count() const { return refused_; }
  const std::vector<std::string>& received_text() const { return received_; }
  // The client versions reported, one per connection that reported.
  const std::vector<std::string>& client_versions() const { return client_versions_; }

 private:
  class connection;
  friend class connection;

  kesl_socket_registry registry_;
  kesl_rk trust_key_;
  kesl_rk server_key_;
  kesl_server_socket_ref listener_;
  std::vector<std::unique_ptr<kesl_server_socket_ref>> connections_;
  int port_ = 0;
  int authenticated_ = 0;
  int refused_ = 0;
  bool corrupt_pending_ = false;
  bool corruption_sent_ = false;
  bool withhold_keepalive_ = false;
  int withheld_ = 0;
  std::vector<std::string> received_;
  std::vector<std::string> client_versions_;
};
