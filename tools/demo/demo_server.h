#pragma once
// The networking of the demo world: a listener on a loopback port, and for
// every accepted connection an RPC socket in the server role (TLS with a
// certificate made at start, negotiation answer, server side of the key
// handshake, keepalive answers) that hands the player's text to a
// kesl_demo_player and moves what the player is sent. No threads: the owner
// calls run_pass() in a loop, as the client's main loop does.

#include <memory>
#include <string>
#include <vector>

#include "kesl_rpc/rk_keys.h"
#include "kesl_rpc/socket_registry.h"
#include "tools/demo/demo_player.h"

struct kesl_demo_settings {
  std::string address = "127.0.0.1";  // dotted IPv4 address to listen on
  int port = 3103;                     // 0: any free port
  std::string keys_dir;                // holds trust.pub and server.key; empty: the development set
  bool allow_flood = false;            // whether "flood N" works
  // Above 0: every connection, once authenticated, skips the login dialogue,
  // plays as a guest and is sent a flood of this many lines at once (what the
  // client's flood benchmark measures).
  int flood_on_connect = 0;
  int clock_minute = -1;               // 0 to 1439: the game clock stands at that minute; -1 runs
  std::string log_file;                // debug log; empty: standard error
  int http_port = -1;                  // the sound pack's web server: -1 none, 0 any free port
  std::string soundpack_dir;           // the pack it serves; empty: the one made with the build
  std::string stall_soundpack_file;    // for tests: a pack file whose download hangs half-way
};

// The trust key and the server's key pair: from `keys_dir`/trust.pub and
// `keys_dir`/server.key (the text forms), or the development set when
// `keys_dir` is empty. The server key must hold its private half and carry
// the trust key's signature, or no client would accept it. On failure
// `error` says why.
bool kesl_demo_load_keys(const std::string& keys_dir, kesl_rk* trust_key, kesl_rk* server_key, std::string* error);

class kesl_demo_server {
 public:
  // `registry` null: the server drives a registry of its own.
  explicit kesl_demo_server(kesl_socket_registry* registry = nullptr);
  // Closes every connection and the listener at once.
  ~kesl_demo_server();
  kesl_demo_server(const kesl_demo_server&) = delete;
  kesl_demo_server& operator=(const kesl_demo_server&) = delete;

  // Loads the keys, makes the TLS identity and listens. False, with the
  // reason in `error`, when any of it fails.
  bool start(const kesl_demo_settings& settings, std::string* error);
  // The port listened on (0 before a successful start).
  int port() const { return port_; }

  // One pass of the sockets: accept, read, run the players, write.
  void run_pass();
  // Whether output is being produced as fast as it goes (a flood runs), so
  // the caller should not pause between passes.
  bool busy() const;

  // Says goodbye to everyone, closes the listener and every connection once
  // its output has gone, and runs passes until they are gone or `max_ms`
  // has passed. Returns whether every connection is gone.
  bool stop(int max_ms = 2000);

  int connection_count() const;
  const kesl_demo_roster& roster() const { return *roster_; }
  kesl_socket_registry& registry() { return *registry_; }

 private:
  class connection;
  struct shared_state;

  void accept(kesl_network_socket& accepted, const char* peer_address, int peer_port);
  void forget_closed_connections();

  std::unique_ptr<kesl_socket_registry> own_registry_;
  kesl_socket_registry* registry_;
  std::shared_ptr<shared_state> shared_;
  std::shared_ptr<kesl_demo_roster> roster_;
  kesl_server_socket_ref listener_;
  std::vector<std::unique_ptr<kesl_server_socket_ref>> connections_;
  int port_ = 0;
};
