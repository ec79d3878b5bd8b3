/*
 * Checks how the session dispatch handles configuration commands such as "automap flash". Each
 * command case runs on a fresh session_fixture, so no case sees another case's settings. A case
 * compares every integer character setting before and after the command, together with the calls
 * the ports logged. Further tests cover a command arriving as a "config" key-value event, a null
 * command, and the warning or error line written to the debug log for each malformed command.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "session/session_fixture.h"

namespace {

using calls = std::vector<std::string>;
using key = kesl_config_key;

std::map<std::string, int> all_settings(const TesselConfig& config) {
  std::map<std::string, int> values;
// X-macro: KESL_CHARACTER_CONFIG_INT_KEYS expands this once per key, storing the active value
// under the key's name, so the map holds every integer key in that list.
#define KESL_READ_SETTING(name, value) values[#name] = config.active().get(key::name);
  KESL_CHARACTER_CONFIG_INT_KEYS(KESL_READ_SETTING)
#undef KESL_READ_SETTING
  return values;
}

struct command_case {
  const char* command;
  std::map<std::string, int> changed;  // settings that must end with these values; all others untouched
  calls expected;                      // what the window was asked to do
  // Applied to the fixture's configuration before the snapshot, to set a starting value such as a
  // hidden automap.
  std::function<void(TesselConfig&)> before = {};
};

TEST(config_commands, each_feature_switches_its_setting_or_flashes_its_widget) {
  const std::vector<command_case> cases = {
      {"automap disable", {{"automap_display", 0}}, {"show automap 0"}},
      {"AUTOMAP Enable", {{"automap_display", 1}}, {"show automap 1"},
       [](TesselConfig& c) { c.set_automap_display(0); }},
      {"automap enable", {}, {}},  // already shown: nothing moves
      {"automap flash", {{"automap_display", 1}}, {"show automap 1", "flash automap"},
       [](TesselConfig& c) { c.set_automap_display(0); }},
      {"automap flash", {}, {"flash automap"}},
      {"hint_buttons disable", {{"hint_button_enable", 0}}, {}},
      {"hint_buttons flash", {{"hint_button_enable", 1}}, {"flash hint buttons"},
       [](TesselConfig& c) { c.set_hint_button_enable(0); }},
      {"fkey_buttons disable", {{"fkey_button_display", 0}}, {}},
      {"fkey_buttons flash", {}, {}},
      {"status_bar disable", {{"hpbar_enable", 0}}, {}},
      {"status_bar flash", {{"hpbar_enable", 1}}, {"flash status display"},
       [](TesselConfig& c) { c.set_hpbar_enable(0); }},
      {"popup_buttons disable", {{"popup_display", 0}}, {}},
      {"popup_buttons flash", {}, {"flash popup buttons"}},
      {"main_window flash", {}, {"flash main display"}},
      {"main_window disable", {}, {}},
      {"input_window FLASH", {}, {"flash input window"}},
      {"input_window enable", {}, {}},
      {"direction_buttons enable", {{"direction_button_enable", 1}}, {}},
      {"direction_buttons flash", {}, {}},
      {"exp_bar disable", {{"exp_display", 0}}, {}},
      {"exp_bar enable", {{"exp_display", 1}}, {}, [](TesselConfig& c) { c.set_exp_display(0); }},
      {"exp_bar", {}, {}},
      {"exp_bar   ", {}, {}},
      {"exp_bar toggle", {}, {}},
      {"", {}, {}},
      {"self_destruct enable", {}, {}},
  };
  for (const command_case& c : cases) {
    SCOPED_TRACE(c.command);
    session_fixture f;
    if (c.before) c.before(f.config);
    // The snapshot is taken after `before`, so only the command's own effect counts, and an empty
    // `changed` asserts that no setting moved. For example, "automap flash" after hiding the
    // automap expects automap_display 1 and the log "show automap 1", "flash automap".
    std::map<std::string, int> expected_settings = all_settings(f.config);
    for (const auto& [name, value] : c.changed) expected_settings[name] = value;
    f.dispatch.config_cmd_process(c.command);
    EXPECT_EQ(all_settings(f.config), expected_settings);
    // Compares only the shared port log; the main display's own calls are not part of it.
    EXPECT_EQ(f.ports.log, c.expected);
  }
}

TEST(config_commands, arrive_as_the_config_keyed_event) {
  session_fixture f;
  // The value of a "config" pair is handled as a configuration command, so this sets exp_display
  // to 0.
  f.dispatch.process_rx_kv_pair("config", "exp_bar disable", 0);
  EXPECT_EQ(f.config.get_exp_display(), 0);
  // A null value leaves the setting where the previous command put it.
  f.dispatch.process_rx_kv_pair("config", nullptr, 0);  // logged, nothing else
  EXPECT_EQ(f.config.get_exp_display(), 0);
}

TEST(config_commands, a_null_command_does_nothing) {
  session_fixture f;
  const auto before = all_settings(f.config);
  // Besides leaving every setting unchanged, a null command calls no port.
  f.dispatch.config_cmd_process(nullptr);
  EXPECT_EQ(all_settings(f.config), before);
  EXPECT_TRUE(f.ports.log.empty());
}

TEST(config_commands, bad_commands_are_logged) {
  struct log_case {
    const char* command;
    std::string line;
  };
  const std::vector<log_case> cases = {
      {"", "Warning in kesl_mw::config_cmd_process() - got null string?\n"},
      {"warp_drive enable", "Warning in kesl_mw::config_cmd_process() - got unknown command 'warp_drive enable'.\n"},
      {"automap %n", "Error in kesl_mw::parse_cmd_automap(), bad command '%n'.\n"},
      {"hint_buttons x", "Error in kesl_mw::parse_cmd_hint_buttons(), bad command 'x'.\n"},
      {"fkey_buttons flash", "Error in kesl_mw::parse_cmd_fkey_buttons(), bad command 'flash'.\n"},
      {"status_bar x", "Error in kesl_mw::parse_cmd_status_bar(), bad command 'x'.\n"},
      {"popup_buttons x", "Error in kesl_mw::parse_cmd_popup_display(), bad command 'x'.\n"},
      {"main_window enable", "Error in kesl_mw::parse_cmd_main_display(), bad command 'enable'.\n"},
      {"input_window x", "Error in kesl_mw::parse_cmd_input_window(), bad command 'x'.\n"},
      {"direction_buttons flash", "Error in kesl_mw::parse_cmd_direction_buttons(), bad command 'flash'.\n"},
      {"exp_bar flash", "Error in kesl_mw::parse_cmd_exp_bar(), bad command 'flash'.\n"},
  };
  // The level is saved here and restored after the loop; a failing EXPECT does not stop the loop,
  // so the restore still runs.
  const int level = kesl_debug_level();
  // The expected lines below are checked at debug level 2.
  kesl_set_debug_level(2);
  for (const log_case& c : cases) {
    SCOPED_TRACE(c.command);
    // Created for each case, around that case's command alone.
    log_capture log;
    session_fixture f;
    f.dispatch.config_cmd_process(c.command);
    EXPECT_TRUE(log.contains(c.line)) << log.text();
  }
  kesl_set_debug_level(level);
}

}  // namespace
