/*
 * Checks how the program's arguments are read into a launcher version and game and sound-pack
 * server addresses, and what each one logs at debug level 2. A table of argument lists runs
 * through one parameterised test. Each case starts from the default hosts and ports, 3103 for the
 * game and 80 for the sound pack, and says which log lines must appear. Two more tests cover the
 * version length limit and silence below level 2.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/default_hosts.h"
#include "support/log_capture.h"

namespace {

struct command_line_case {
  const char* name;
  // Each case gives only the arguments after the executable name; read adds the name itself.
  std::vector<const char*> args;  // after the executable name
  std::string launcher_version;
  std::string game_host;
  int game_port;
  std::string soundpack_host;
  int soundpack_port;
  // Each line only has to occur somewhere in the captured log, so an empty list places no
  // requirement on logging.
  std::vector<std::string> log_lines;
};

// Puts a fixed executable path in front, since the reader logs argv[0] as the "executable name"
// line.
kesl_command_line read(const std::vector<const char*>& args) {
  std::vector<const char*> argv{"/usr/bin/vellmoor"};
  argv.insert(argv.end(), args.begin(), args.end());
  kesl_command_line out;
  kesl_read_command_line(static_cast<int>(argv.size()), argv.data(), &out);
  return out;
}

const std::string game = kesl_default_game_host;
const std::string pack = kesl_default_soundpack_host;

// A --server or --soundpack-server address is HOST or HOST:PORT. A PORT must be 1 to 65535 and all
// digits, with one colon at most and a non-empty host. A refused address leaves the defaults in
// place and logs "bad --server". Flags match case-insensitively. Unknown arguments, and "-n" in
// the last case, leave every field as it was.
const command_line_case cases[] = {
    {"nothing", {}, "", game, 3103, pack, 80, {"DEBUG - Command line executable name:  /usr/bin/vellmoor\n"}},
    {"launcher", {"-l", "1.7.2"}, "1.7.2", game, 3103, pack, 80,
     {"DEBUG - Command line launcher flag:    -l\n", "DEBUG - Command line launcher version: 1.7.2\n"}},
    {"launcher flag in capitals", {"-L", "2.0"}, "2.0", game, 3103, pack, 80, {}},
    {"launcher flag without a version", {"-l"}, "", game, 3103, pack, 80,
     {"DEBUG - Command line launcher flag:    -l\n"}},
    {"old launcher", {"-N"}, "(old style launcher)", game, 3103, pack, 80,
     {"DEBUG - Command line old launcher:     -N\n"}},
    {"unknown args are only logged", {"--fullscreen", "x"}, "", game, 3103, pack, 80,
     {"DEBUG - Unknown command line arg:      --fullscreen\n", "DEBUG - Unknown command line arg:      x\n"}},
    {"server with port", {"--server", "127.0.0.1:4000"}, "", "127.0.0.1", 4000, pack, 80, {}},
    {"server without port keeps 3103", {"--server", "demo.local"}, "", "demo.local", 3103, pack, 80, {}},
    {"soundpack server", {"--soundpack-server", "localhost:8080"}, "", game, 3103, "localhost", 8080, {}},
    {"soundpack server without port keeps 80", {"--SOUNDPACK-SERVER", "media.test"}, "", game, 3103,
     "media.test", 80, {}},
    {"port 0 is refused", {"--server", "a.test:0"}, "", game, 3103, pack, 80, {"bad --server address 'a.test:0'"}},
    {"port 65536 is refused", {"--server", "a.test:65536"}, "", game, 3103, pack, 80, {"bad --server"}},
    {"port 65535 is taken", {"--server", "a.test:65535"}, "", "a.test", 65535, pack, 80, {}},
    {"non-numeric port is refused", {"--server", "a.test:80x"}, "", game, 3103, pack, 80, {"bad --server"}},
    {"empty port is refused", {"--server", "a.test:"}, "", game, 3103, pack, 80, {"bad --server"}},
    {"empty host is refused", {"--server", ":4000"}, "", game, 3103, pack, 80, {"bad --server"}},
    {"two colons are refused", {"--server", "a:1:2"}, "", game, 3103, pack, 80, {"bad --server"}},
    {"missing address", {"--server"}, "", game, 3103, pack, 80, {"--server needs HOST[:PORT]"}},
    {"flags combine", {"-n", "--server", "h.test:1", "-l", "9"}, "9", "h.test", 1, pack, 80, {}},
};

class command_line_table : public ::testing::TestWithParam<command_line_case> {};

}  // namespace

TEST_P(command_line_table, reads_the_arguments) {
  const command_line_case& c = GetParam();
  // The capture runs at debug level 2, the level the "DEBUG -" lines need.
  log_capture log(2);
  kesl_command_line out = read(c.args);
  EXPECT_EQ(out.launcher_version, c.launcher_version);
  EXPECT_EQ(out.game_server.host, c.game_host);
  EXPECT_EQ(out.game_server.port, c.game_port);
  EXPECT_EQ(out.soundpack_server.host, c.soundpack_host);
  EXPECT_EQ(out.soundpack_server.port, c.soundpack_port);
  for (const std::string& line : c.log_lines) EXPECT_TRUE(log.contains(line)) << line << "\nin:\n" << log.text();
}

INSTANTIATE_TEST_SUITE_P(cases, command_line_table, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<command_line_case>& info) {
                           std::string name;
                           // Turns each case name into a gtest parameter name by replacing every
                           // character that is not a letter or digit with '_'. For example, "port
                           // 0 is refused" becomes "port_0_is_refused".
                           for (const char* p = info.param.name; *p; p++) name += std::isalnum(*p) ? *p : '_';
                           return name;
                         });

TEST(command_line, the_launcher_version_is_cut_at_256_characters) {
  // With 300 characters given, only the first 256 are kept.
  std::string long_version(300, 'v');
  kesl_command_line out = read({"-l", long_version.c_str()});
  EXPECT_EQ(out.launcher_version, std::string(256, 'v'));
}

TEST(command_line, nothing_is_logged_below_debug_level_2) {
  // At level 1 the same arguments produce no "DEBUG -" line at all, not even the executable name.
  log_capture log(1);
  read({"-l", "1.0", "whatever"});
  EXPECT_EQ(log.text().find("DEBUG -"), std::string::npos);
}
