#pragma once
// The client's command line:
//   -l VERSION                     launcher version (shown by //version)
//   -n                             started by the old launcher
//   --server HOST[:PORT]           game server (default port 3103)
//   --soundpack-server HOST[:PORT] web server of the sound pack (default port 80)
// Flags are compared without regard to case; anything else is only logged.

#include <string>

struct kesl_server_address {
  std::string host;
  int port = 0;
};

struct kesl_command_line {
  static constexpr int launcher_version_max = 256;

  std::string launcher_version;  // empty unless a launcher said which it is
  kesl_server_address game_server;
  kesl_server_address soundpack_server;

  kesl_command_line();  // the built-in servers, no launcher version
};

// Reads argv into `out` (starting from the defaults) and logs every argument
// at debug level 2. A bad server address is logged and leaves the default.
void kesl_read_command_line(int argc, const char* const* argv, kesl_command_line* out);

// Parses "HOST" or "HOST:PORT" (port 1..65535). Returns false, leaving
// `address` unchanged, when the text is not such an address.
bool kesl_parse_server_address(const char* text, int default_port, kesl_server_address* address);

// What the start-up read, for the rest of the client.
kesl_command_line& kesl_app_command_line();
const char* kesl_launcher_version();
