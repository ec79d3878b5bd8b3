/*
 * Turns the demo's command-line words into kesl_demo_settings and returns demo_parse_run,
 * demo_parse_help or demo_parse_error. Each option takes its value from the next word or from
 * after an "=". Values are checked before they are stored. The first bad or unknown word stops the
 * parse with a message in `error`, and options read before it stay written to `settings`. Options
 * that are not given keep whatever `settings` already held.
 */
#include "tools/demo/demo_options.h"

#include <arpa/inet.h>

#include "core/words.h"

namespace {

bool is_dotted_ipv4(const std::string& text) {
  in_addr address{};
  // inet_pton with AF_INET returns 1 only for a four-part dotted decimal address, so host names
  // and IPv6 addresses are refused.
  return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool read_port(const std::string& text, int* port) {
  if (text.empty()) return false;
  // Digits only, checked before converting: "-1", "+80" and " 80" are refused, while "0" passes
  // and keeps its meaning of a free port. On failure *port is left as it was.
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  int value = 0;
  if (!parse_integer(text.c_str(), &value) || value < 0 || value > 65535) return false;
  *port = value;
  return true;
}

}  // namespace

const char* kesl_demo_usage() {
  return "usage: vellmoor-demo [--port N] [--address A.B.C.D] [--keys DIR] [--allow-flood] [--flood-on-connect N]\n"
         "                     [--clock-minute N] [--log FILE] [--http-port N] [--soundpack DIR]\n"
         "                     [--stall-file NAME]\n"
         "  --port N          port to listen on (default 3103; 0 picks a free one)\n"
         "  --address A.B.C.D address to listen on (default 127.0.0.1)\n"
         "  --keys DIR        trust.pub and server.key from DIR (default: the development set)\n"
         "  --allow-flood     let players use 'flood N'\n"
         "  --flood-on-connect N  skip the login, send each connection N flood lines at once\n"
         "  --clock-minute N  the game clock stands at minute N of the day (0 to 1439)\n"
         "  --log FILE        debug log file (default: standard error)\n"
         "  --http-port N     serve the sound pack over HTTP on this port (0 picks a free one)\n"
         "  --soundpack DIR   the sound pack to serve (default: the one made with the build)\n"
         "  --stall-file NAME for tests: the download of this pack file hangs half-way\n"
         "The first line printed is \"listening on ADDRESS:PORT\"; with --http-port the second is\n"
         "\"sound pack on http://ADDRESS:PORT/soundpack/\". SIGINT or SIGTERM stops the world.\n";
}

int kesl_demo_parse_arguments(const std::vector<std::string>& arguments, kesl_demo_settings* settings,
                              std::string* error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string option = arguments[i];
    std::string value;
    bool has_value = false;
    // Only words starting with "--" are split, and only at the first "=": "--log=a=b" gives option
    // "--log" and value "a=b". "--port=" gives an empty value, which the option's own check then
    // refuses.
    if (std::size_t equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
      has_value = true;
    }
    // Without an "=" value the next word is consumed whatever it looks like, so "--log --port"
    // names the log file "--port". i moves past that word so the loop does not read it as an
    // option.
    auto take_value = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= arguments.size()) {
        *error = option + " needs a value";
        return false;
      }
      value = arguments[++i];
      return true;
    };
    // Help wins at once, even written as "--help=x", and the words after it are never read,
    // unknown ones included.
    if (option == "--help" || option == "-h") return demo_parse_help;
    if (option == "--allow-flood") {
      if (has_value) {
        *error = "--allow-flood takes no value";
        return demo_parse_error;
      }
      settings->allow_flood = true;
    } else if (option == "--port") {
      if (!take_value()) return demo_parse_error;
      if (!read_port(value, &settings->port)) {
        *error = "--port wants a number from 0 to 65535, not '" + value + "'";
        return demo_parse_error;
      }
    } else if (option == "--address") {
      if (!take_value()) return demo_parse_error;
      if (!is_dotted_ipv4(value)) {
        *error = "--address wants a dotted IPv4 address, not '" + value + "'";
        return demo_parse_error;
      }
      settings->address = value;
    } else if (option == "--keys") {
      if (!take_value()) return demo_parse_error;
      if (value.empty()) {
        *error = "--keys needs a folder";
        return demo_parse_error;
      }
      settings->keys_dir = value;
    } else if (option == "--flood-on-connect") {
      if (!take_value()) return demo_parse_error;
      int lines = 0;
      // Same digits-only rule as read_port; after that the count must lie from 1 to
      // kesl_demo_player::max_flood_lines.
      bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || !parse_integer(value.c_str(), &lines) || lines < 1 || lines > kesl_demo_player::max_flood_lines) {
        *error = "--flood-on-connect wants a line count from 1 to " +
                 std::to_string(kesl_demo_player::max_flood_lines) + ", not '" + value + "'";
        return demo_parse_error;
      }
      settings->flood_on_connect = lines;
    } else if (option == "--clock-minute") {
      if (!take_value()) return demo_parse_error;
      int minute = 0;
      bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
      // No lower bound is needed here: a value of digits only cannot give a negative minute.
      if (!digits || !parse_integer(value.c_str(), &minute) || minute > 1439) {
        *error = "--clock-minute wants a minute of the day from 0 to 1439, not '" + value + "'";
        return demo_parse_error;
      }
      settings->clock_minute = minute;
    } else if (option == "--http-port") {
      if (!take_value()) return demo_parse_error;
      if (!read_port(value, &settings->http_port)) {
        *error = "--http-port wants a number from 0 to 65535, not '" + value + "'";
        return demo_parse_error;
      }
    } else if (option == "--soundpack") {
      if (!take_value()) return demo_parse_error;
      if (value.empty()) {
        *error = "--soundpack needs a folder";
        return demo_parse_error;
      }
      settings->soundpack_dir = value;
    } else if (option == "--stall-file") {
      if (!take_value()) return demo_parse_error;
      if (value.empty()) {
        *error = "--stall-file needs a file name of the sound pack";
        return demo_parse_error;
      }
      settings->stall_soundpack_file = value;
    } else if (option == "--log") {
      if (!take_value()) return demo_parse_error;
      if (value.empty()) {
        *error = "--log needs a file name";
        return demo_parse_error;
      }
      settings->log_file = value;
    } else {
      *error = "unknown argument '" + arguments[i] + "'";
      return demo_parse_error;
    }
  }
  return demo_parse_run;
}
