/*
 * Checks what process_rx_kv_pair does for each key a server can send: window steps logged through
 * the recording ports, state changes, colour flashes, the installation id and warnings. A table
 * runs each key, value and number on a fresh session_fixture, and an optional hook changes the
 * configuration before the log is cleared. Further tests cover the target of a colour flash,
 * clearing the opponent, the truncation of uuid values, the kvp packet path and the fact that log
 * text takes the server's strings as plain data.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "session/session_fixture.h"

namespace {

using calls = std::vector<std::string>;

// `before`, when set, runs on the new fixture ahead of the call so that one case can switch a
// setting off.
struct kv_case {
  const char* key;
  const char* value;  // null: none sent
  int number;
  calls expected;
  std::function<void(session_fixture&)> before = {};
};

// What a login does with default settings, ending with "state 2", the logged-in state.
const calls logged_in_steps = {"history logged_in", "keep last 0", "map menu",         "fkey buttons 1",
                               "status bar 1",      "sky bar 1",   "status display 1", "status parts",
                               "hidden 0",          "relayout",    "state 2"};

TEST(keyed_events, each_key_drives_the_window_as_described) {
  const std::vector<kv_case> cases = {
      {"dirs", nullptr, 5, {"dir buttons 1", "light 5", "map exits 5"}},
      {"dirs", "ON", 0, {"dir buttons 1"}},
      {"dirs", "off now", 0, {"dir buttons 0"}},
      {"dirs", "on!", 0, {}},
      {"dirs", "onward", 0, {}},
      {"event", "colorflash ff0000 000000 10", 0, {"main: colorflash ff0000 000000 10"}},
      {"event", "COLORFLASH 00ff00 000000 3", 0, {"main: colorflash 00ff00 000000 3"}},
      {"event", "colorflash ff0000 000000 10", 0, {}, [](session_fixture& f) { f.config.set_colorflash_enable(0); }},
      {"event", "colorflash", 0, {"main: colorflash "}},
      {"event", "newcreate", 0, {"state 1"}},
      {"event", "NEWCREATE", 0, {}},
      {"event", "newcreate now", 0, {}},
      {"event", "logoff", 0, {"state 3"}},
      {"event", "dance", 0, {}},
      {"event", nullptr, 0, {}},
      {"areaname", "The Dark Forest", 0, {"area The Dark Forest"}},
      {"walkfail", nullptr, 3, {"walkfail 3"}},
      {"walkfail", nullptr, 0, {"walkfail 0"}},
      {"walkfail", nullptr, 7, {"walkfail 7"}},
      {"walkfail", nullptr, 8, {}},
      {"walkfail", nullptr, -1, {}},
      {"combat", nullptr, 0, {"combat 1"}},
      {"ncombat", nullptr, 0, {"combat 0", "repaint status display"}},
      {"ncombat", nullptr, 0, {"combat 0", "hide opponent"},
       [](session_fixture& f) { f.config.set_enemy_hpbar_enable(0); }},
      {"bclear", nullptr, 0, {"clear hints"}},
      {"login", nullptr, 0, logged_in_steps},
      {"Login", "Bob", 0, {}},
      {"nosuchkey", "x", 1, {}},
  };
  for (const kv_case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / " + (c.value ? c.value : "(none)") + " / " + std::to_string(c.number));
    session_fixture f;
    if (c.before) c.before(f);
    // The log is cleared after the hook, so calls made while changing settings are not counted.
    f.ports.log.clear();
    f.dispatch.process_rx_kv_pair(c.key, c.value, c.number);
    EXPECT_EQ(f.everything(), c.expected);
  }
}

TEST(keyed_events, an_event_colour_flash_goes_to_the_current_output_target) {
  session_fixture f;
  recording_display_port& popup = f.ports.displays.add_popup("score");
  f.dispatch.process_tagged_data("append", "score", 5);
  // While text is being appended to a popup, the flash goes to the popup and not to the main
  // display.
  f.dispatch.process_rx_kv_pair("event", "colorflash 0000ff 000000 4", 0);
  EXPECT_EQ(popup.calls, (calls{"colorflash 0000ff 000000 4"}));
  EXPECT_TRUE(f.ports.displays.main.calls.empty());
}

TEST(keyed_events, ncombat_clears_the_opponent) {
  session_fixture f;
  tessel_rpc::enemy_hp_data enemy;
  enemy.set_enemy_name("a goblin");
  enemy.set_enemy_hp_percent(40);
  f.dispatch.rx_enemy_hp(enemy);
  f.dispatch.process_rx_kv_pair("ncombat", nullptr, 0);
  EXPECT_EQ(f.dispatch.status().enemy_name, "(no enemy)");
  EXPECT_EQ(f.dispatch.status().enemy_hp_percent, -1);
}

TEST(keyed_events, uuid_becomes_the_installation_identifier) {
  session_fixture f;
  f.dispatch.process_rx_kv_pair("uuid", "0123456789abcdef0123456789abcdef-and-more", 0);
  // Only the first 33 characters of the value are stored.
  EXPECT_STREQ(f.system.uuid(), std::string("0123456789abcdef0123456789abcdef-and-more").substr(0, 33).c_str());
}

TEST(keyed_events, kvp_packets_pass_an_empty_value_as_none_and_ignore_an_empty_key) {
  const int level = kesl_debug_level();
  kesl_set_debug_level(1);
  log_capture log;
  session_fixture f;
  kesl_client_rpc::generic_kv_event event;
  event.set_key("dirs");
  // A packet with only a number sends no value, so "dirs" takes the numeric path just as with
  // nullptr.
  event.set_ivalue(9);
  f.dispatch.rx_kv_pair(event);
  EXPECT_EQ(f.ports.log, (calls{"dir buttons 1", "light 9", "map exits 9"}));

  f.ports.log.clear();
  // An empty key is ignored even though the value is valid, and a warning is logged at debug level
  // 1.
  event.set_key("");
  event.set_kvalue("login");
  f.dispatch.rx_kv_pair(event);
  EXPECT_TRUE(f.ports.log.empty());
  EXPECT_TRUE(log.contains("tessel_rpc_receive_kv_pair::do_packet_handler() - got null key?  Ignoring.\n"));
  kesl_set_debug_level(level);
}

TEST(keyed_events, unknown_and_malformed_events_are_logged_with_the_servers_text_as_data) {
  struct log_case {
    const char* key;
    const char* value;
    int number;
    std::string line;
  };
  const std::vector<log_case> cases = {
      {"nosuchkey", "%s%n", 0, "Warning in kesl_mw::process_rx_kv_pair(), no handler for key 'nosuchkey', value '%s%n'.\n"},
      {"dirs", "on!", 0, "Warning in kesl_mw::process_tagged_data(), bad dirs string 'on!'.\n"},
      {"event", "NEWCREATE", 0, "Warning in kesl_mw::process_tagged_data(), got unhandled event 'NEWCREATE'.\n"},
      {"walkfail", nullptr, 12, "bad walkfail direction 12"},
  };
  const int level = kesl_debug_level();
  kesl_set_debug_level(2);
  for (const log_case& c : cases) {
    SCOPED_TRACE(c.key);
    log_capture log;
    session_fixture f;
    f.dispatch.process_rx_kv_pair(c.key, c.value, c.number);
    EXPECT_TRUE(log.contains(c.line)) << log.text();
  }
  kesl_set_debug_level(level);
}

}  // namespace
