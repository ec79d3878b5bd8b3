/*
 * Parses the client's arguments into a kesl_command_line that starts from the built-in servers,
 * and keeps the process-wide copy the rest of the client reads. kesl_read_command_line walks argv
 * once, letting -l and the two server flags consume the argument after them, and hands each server
 * value to kesl_parse_server_address through read_server_flag.
 */
#include "app/command_line.h"

#include <strings.h>

#include <cstring>

#include "core/log.h"
#include "session/default_hosts.h"

kesl_command_line::kesl_command_line()
    : game_server{kesl_default_game_host, kesl_default_game_port},
      soundpack_server{kesl_default_soundpack_host, kesl_default_soundpack_port} {}

namespace {

// Host bytes are printable ASCII other than space, ':', '/' and '\'; no further hostname syntax is
// checked.
bool is_host_byte(unsigned char c) {
  return c > ' ' && c < 0x7f && c != ':' && c != '/' && c != '\\';
}

// strnlen caps the stored version at 256 bytes without reading past that many.
void set_launcher_version(kesl_command_line* out, const char* version) {
  out->launcher_version.assign(version, strnlen(version, kesl_command_line::launcher_version_max));
}

// Handles "--server" and "--soundpack-server"; returns how many arguments after
// the flag it used.
int read_server_flag(const char* flag, const char* value, int default_port, kesl_server_address* address) {
  if (value == nullptr) {
    kesl_log_at(1, "Warning in kesl_read_command_line(), %s needs HOST[:PORT], keeping %s:%d.\n", flag,
                address->host.c_str(), address->port);
    return 0;
  }
  if (kesl_parse_server_address(value, default_port, address)) {
    kesl_log_at(2, "DEBUG - Command line server (%s): %s:%d\n", flag, address->host.c_str(), address->port);
  } else {
    kesl_log_at(1, "Warning in kesl_read_command_line(), bad %s address '%s', keeping %s:%d.\n", flag, value,
                address->host.c_str(), address->port);
  }
  // The value is consumed even when it failed to parse, so a bad address is never read as the next
  // flag.
  return 1;
}

}  // namespace

bool kesl_parse_server_address(const char* text, int default_port, kesl_server_address* address) {
  if (text == nullptr || address == nullptr) return false;
  const char* colon = std::strchr(text, ':');
  // Only the first colon splits: "a:b:c" takes "b:c" as the port and fails on its colon.
  std::size_t host_length = colon != nullptr ? static_cast<std::size_t>(colon - text) : std::strlen(text);
  if (host_length == 0 || host_length > 253) return false;
  for (std::size_t i = 0; i < host_length; i++) {
    if (!is_host_byte(static_cast<unsigned char>(text[i]))) return false;
  }
  int port = default_port;
  if (colon != nullptr) {
    const char* digits = colon + 1;
    // Five digits at most keeps the sum within int; "host:123456" fails here and "host:" fails as
    // empty.
    if (*digits == '\0' || std::strlen(digits) > 5) return false;
    port = 0;
    for (const char* p = digits; *p != '\0'; p++) {
      if (*p < '0' || *p > '9') return false;
      port = port * 10 + (*p - '0');
    }
    // Zero and values above 65535, such as "host:70000", fail here, leaving the caller's address
    // as it was.
    if (port < 1 || port > 65535) return false;
  }
  address->host.assign(text, host_length);
  address->port = port;
  return true;
}

void kesl_read_command_line(int argc, const char* const* argv, kesl_command_line* out) {
  if (argc < 1 || argv == nullptr || out == nullptr) return;
  kesl_log_at(2, "DEBUG - Command line executable name:  %s\n", argv[0] != nullptr ? argv[0] : "(null)");
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i] != nullptr ? argv[i] : "";
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (strcasecmp(arg, "-l") == 0) {
      kesl_log_at(2, "DEBUG - Command line launcher flag:    %s\n", arg);
      // A trailing -l with nothing after it only logs the flag and leaves the version unchanged.
      if (next != nullptr) {
        kesl_log_at(2, "DEBUG - Command line launcher version: %s\n", next);
        set_launcher_version(out, next);
        i++;
      }
    } else if (strcasecmp(arg, "-n") == 0) {
      kesl_log_at(2, "DEBUG - Command line old launcher:     %s\n", arg);
      set_launcher_version(out, "(old style launcher)");
    } else if (strcasecmp(arg, "--server") == 0) {
      i += read_server_flag("--server", next, kesl_default_game_port, &out->game_server);
    } else if (strcasecmp(arg, "--soundpack-server") == 0) {
      i += read_server_flag("--soundpack-server", next, kesl_default_soundpack_port, &out->soundpack_server);
    } else {
      kesl_log_at(2, "DEBUG - Unknown command line arg:      %s\n", arg);
    }
  }
}

kesl_command_line& kesl_app_command_line() {
  static kesl_command_line command_line;
  return command_line;
}

const char* kesl_launcher_version() { return kesl_app_command_line().launcher_version.c_str(); }
