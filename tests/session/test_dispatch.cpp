/*
 * Tests the dispatch layer that turns decoded packets, tagged game text and status messages into
 * calls on the session fixture's recording ports. In the fixture tests, a server channel's queued
 * blocks are pumped into a client channel that has the game services registered, so each send runs
 * the whole decode-and-dispatch path. The other tests call process_tagged_data, process_game_text
 * and the rx_ handlers on a fresh session_fixture directly, then compare the recorded call log,
 * display text and announcements. The output-target tests check that append and divert send text
 * to a popup, and that each way of losing the popup sends text back to the main display.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kesl_rpc/channel_interface.h"
#include "support/log_capture.h"
#include "session/dispatch_services.h"
#include "session/session_fixture.h"

namespace {

using calls = std::vector<std::string>;

// Moves every block `from` queued into `to`.
void deliver(kesl_rpc_channel_interface& from, kesl_rpc_channel_interface& to) {
  // The three out-parameters are reused on every pass; take_outgoing_block fills them for one
  // block, and the loop ends when it returns false, so an empty queue delivers nothing.
  std::unique_ptr<kesl_rpc_frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  while (from.take_outgoing_block(&info, &data, &size)) to.rx_store_block(*info, data.get(), size);
}

// Pairs a sending and a receiving channel; only `client` has the services registered, so a packet
// reaches the dispatch only after deliver moves it across.
class services_test : public ::testing::Test {
 protected:
  // ASSERT in SetUp stops the test unless the first registration returns 1; a second registration
  // is expected to return 0.
  void SetUp() override { ASSERT_EQ(kesl_register_game_services(client, f.dispatch), 1); }

  void send(const char* service, const google::protobuf::MessageLite& message) {
    // Delivery runs synchronously, so by the time send returns the matching handler has already
    // written to f.ports.
    ASSERT_EQ(server.tx_send_packet(service, message), 1);
    deliver(server, client);
  }

  // Declared before the channels, so it is constructed first and destroyed last, and the dispatch
  // handed to `client` in SetUp outlives both channels.
  session_fixture f;
  kesl_rpc_channel_interface server, client;
};

TEST_F(services_test, all_eleven_services_decode_their_messages) {
  kesl_client_rpc::text_block text;
  // ";tmap;" is an inline tag with empty data: it is cut out of the text, leaving "You seea
  // door.\n", and is logged as "map " between "clear received" and "refresh received".
  text.set_text("You see;tmap;a door.\n");
  send("text_block", text);
  kesl_client_rpc::generic_kv_event kv;
  kv.set_key("areaname");
  kv.set_kvalue("Old Town");
  send("kvp", kv);
  tessel_rpc::sky_and_time sky;
  sky.set_minute_of_day(720);
  sky.set_printed_time_of_day_string("noon");
  send("skystate", sky);
  tessel_rpc::popup_window popup;
  popup.set_name("score");
  send("popup_window_create", popup);
  // An hpbar change logs one repaint; the enemy packet below adds a repaint and a "status display
  // 1".
  tessel_rpc::hpbar_data bars;
  bars.set_hp(10);
  send("hpbar", bars);
  tessel_rpc::enemy_hp_data enemy;
  enemy.set_enemy_name("rat");
  enemy.set_enemy_hp_percent(50);
  send("enemyhp", enemy);
  tessel_rpc::icon_bar_data icons;
  // Only the first five icons show up in the logged "icons 1 0 0 0 5", so icon_6 never appears in
  // it.
  icons.set_icon_1(1);
  icons.set_icon_5(5);
  icons.set_icon_6(6);
  send("iconbar", icons);
  kesl_client_rpc::audio_playout_data sound;
  sound.set_short_clip_filename("door.ogg");
  send("sound", sound);
  kesl_soundpack_rpc::music_playout_data music;
  music.set_channel_name("ambient");
  send("music", music);
  kesl_client_rpc::channel_send_data chat;
  // The channel message is logged twice: first a lone "\n" and then the text. Both also reach the
  // main display through its tilde path, followed by a refresh and "repaint tabs".
  chat.set_channel_name("gossip");
  chat.set_sent_message("~Hhello");
  send("channelsend", chat);
  tessel_rpc::room_terrain_metadata terrain;
  // One terrain entry is logged as "terrain 1", a count of the list.
  terrain.add_terrain_list_1(0x00ff00);
  send("room_terrain_metadata", terrain);

  // The expected calls come in the same order as the sends, because each send is delivered before
  // the next one.
  EXPECT_EQ(f.ports.log, (calls{"clear received", "map ", "refresh received", "area Old Town", "sky 720 noon",
                                  "popup score", "repaint status display", "repaint status display",
                                  "status display 1", "icons 1 0 0 0 5", "repaint status bar", "sound door.ogg",
                                  "music ambient", "channel gossip \n", "channel gossip ~Hhello", "repaint tabs",
                                  "terrain 1"}));
  EXPECT_EQ(f.ports.displays.main.ansi, "You seea door.\n");
  EXPECT_EQ(f.ports.displays.main.calls, (calls{"tilde \n", "tilde ~Hhello", "refresh"}));
}

// Data that parses as another message type is dropped before it reaches any handler, and the
// expected type is named in the log.
TEST_F(services_test, registering_twice_is_refused_and_a_wrong_message_is_dropped) {
  log_capture log;
  EXPECT_EQ(kesl_register_game_services(client, f.dispatch), 0);
  tessel_rpc::hpbar_data bars;
  bars.set_hp(5);
  send("kvp", bars);  // the wrong message for the service
  EXPECT_TRUE(f.ports.log.empty());
  EXPECT_TRUE(log.contains("expected proto type 'kesl_client_rpc.generic_kv_event'"));
}

// One row: the tag, its data and the combined record that f.everything() should hold afterwards.
struct tag_case {
  const char* tag;
  std::string data;
  calls expected;
};

TEST(dispatch_tags, each_tag_reaches_its_handler) {
  // fN takes 1..12 and bN takes a number; zero, a missing number, trailing characters, a doubled
  // t, "bf" with a t, a number too large for an int and upper case all match no handler. append or
  // divert to a missing popup prints the notice in the main display, while unappend and undivert
  // aimed at main only refresh it.
  const std::vector<tag_case> cases = {
      {"map", "..#..", {"map ..#.."}},
      {"group", "1 Bob 100", {"group 1 Bob 100"}},
      {"bf1", "north", {"fkey 1 north"}},
      {"bf12", "cast", {"fkey 12 cast"}},
      {"b3", "look", {"hint 3 look"}},
      {"bf0", "x", {}},
      {"b0", "x", {}},
      {"b", "x", {}},
      {"bf", "x", {}},
      {"b3x", "x", {}},
      {"b12t", "Walk to the gate.", {"hint tooltip 12 Walk to the gate."}},
      {"b0t", "x", {}},
      {"bt", "x", {}},
      {"b3tt", "x", {}},
      {"bf3t", "x", {}},
      {"b99999999999", "x", {}},
      {"MAP", "x", {}},
      {"nosuchtag", "x", {}},
      {"append", "nosuch",
       {"main: reset", "main: text \n", "main: text Sorry, no popup window by that name has been defined.\n",
        "main: text \n", "main: refresh"}},
      {"divert", "", {"main: reset", "main: text \n",
                      "main: text Sorry, no popup window by that name has been defined.\n", "main: text \n",
                      "main: refresh"}},
      {"unappend", "", {"main: refresh", "main: follow end"}},
      {"undivert", "", {"main: refresh", "main: resume"}},
  };
  // Each case gets its own fixture, so an output target set by one case cannot leak into the next.
  for (const tag_case& c : cases) {
    SCOPED_TRACE(c.tag);
    session_fixture f;
    f.dispatch.process_tagged_data(c.tag, c.data.c_str(), c.data.size());
    EXPECT_EQ(f.everything(), c.expected);
  }
}

TEST(dispatch_tags, unknown_tags_are_logged_by_name) {
  const int level = kesl_debug_level();
  // Warnings are only written at debug level 2, which is set here; the old level is put back
  // before the checks.
  kesl_set_debug_level(2);
  log_capture log;
  session_fixture f;
  f.dispatch.process_tagged_data("b0", "", 0);
  f.dispatch.process_tagged_data("%s%n", "", 0);
  kesl_set_debug_level(level);
  EXPECT_TRUE(log.contains("Warning in kesl_mw::process_tagged_data(), no handler for tag 'b0'.\n"));
  // The tag is printed literally, "%s%n" included, so the server's text is never used as a format
  // string.
  EXPECT_TRUE(log.contains("Warning in kesl_mw::process_tagged_data(), no handler for tag '%s%n'.\n"));
}

TEST(output_target, append_adds_to_a_popup_until_unappend) {
  session_fixture f;
  recording_display_port& popup = f.ports.displays.add_popup("score");
  popup.ansi = "old\n";
  // Inside game text, ";s<tag>;<data>;e<tag>;" carries a tag with data and ";t<tag>;" carries one
  // without. Text between append and unappend is added after the popup's existing "old\n", and the
  // text on either side goes to main.
  const std::string stream = "main1;sappend;score;eappend;in popup;tunappend;main2";
  f.dispatch.process_game_text(stream.data(), stream.size());
  EXPECT_EQ(popup.ansi, "old\nin popup");
  EXPECT_EQ(popup.calls, (calls{"refresh", "follow end"}));
  EXPECT_EQ(f.ports.displays.main.ansi, "main1main2");
  EXPECT_TRUE(f.dispatch.output_target().is_main());
}

TEST(output_target, divert_refills_a_popup_until_undivert) {
  session_fixture f;
  recording_display_port& popup = f.ports.displays.add_popup("who");
  const std::string stream = ";sdivert;who;edivert;Players: 3;tundivert;after";
  f.dispatch.process_game_text(stream.data(), stream.size());
  // divert suspends and clears the popup when it starts and refreshes and resumes it at undivert,
  // so the popup ends up holding only the diverted text.
  EXPECT_EQ(popup.calls, (calls{"suspend", "clear", "refresh", "resume"}));
  EXPECT_EQ(popup.ansi, "Players: 3");
  EXPECT_EQ(f.ports.displays.main.ansi, "after");
}

TEST(output_target, the_target_survives_text_blocks_and_a_failed_divert_returns_to_main) {
  session_fixture f;
  recording_display_port& popup = f.ports.displays.add_popup("score");
  // 23 is the length of ";sappend;score;eappend;" (9 + 6 + 8); the target set by one text block
  // still holds for the next two blocks.
  f.dispatch.process_game_text(";sappend;score;eappend;", 23);
  f.dispatch.process_game_text("one", 3);
  f.dispatch.process_game_text("two", 3);
  EXPECT_EQ(popup.ansi, "onetwo");
  // An append to a popup that does not exist switches the target back to main, so "three" lands
  // there and not in "score".
  f.dispatch.process_tagged_data("append", "missing", 7);
  f.dispatch.process_game_text("three", 5);
  EXPECT_EQ(popup.ansi, "onetwo");
  EXPECT_EQ(f.ports.displays.main.ansi, "three");
}

TEST(output_target, text_returns_to_the_main_display_when_popups_close) {
  session_fixture f;
  f.ports.displays.add_popup("score");
  f.dispatch.process_tagged_data("divert", "score", 5);
  // popup_windows_closed drops a diverted target, so the next text goes to main.
  f.dispatch.popup_windows_closed();
  f.dispatch.process_game_text("after disconnect", 16);
  EXPECT_EQ(f.ports.displays.main.ansi, "after disconnect");
  EXPECT_TRUE(f.dispatch.output_target().is_main());

  // A window that vanishes without notice is never written to either.
  f.dispatch.process_tagged_data("divert", "score", 5);
  // The popup is removed only from the recording ports and the dispatch is not told, yet the text
  // still falls back to main.
  f.ports.displays.close_popup("score");
  f.dispatch.process_game_text(" again", 6);
  EXPECT_EQ(f.ports.displays.main.ansi, "after disconnect again");
  EXPECT_TRUE(f.dispatch.output_target().is_main());
}

TEST(dispatch_text, telnet_commands_and_the_bell_reach_the_window) {
  session_fixture f;
  // The three telnet command bytes are removed from the displayed text and logged as "hidden 1";
  // the BEL character is logged as "bell".
  const std::string stream = "Password: \xFF\xFE\x01\a";
  f.dispatch.process_game_text(stream.data(), stream.size());
  EXPECT_EQ(f.ports.log, (calls{"clear received", "hidden 1", "bell", "refresh received"}));
  EXPECT_EQ(f.ports.displays.main.ansi, "Password: ");
}

// `before` is the stored experience array to start from; exp_display 1 turns repainting on.
struct xpp_case {
  const char* data;
  std::vector<int> expected;
  bool repaint;
  std::vector<int> before = {0, 0, 0, 0, 0, 0, 0, 0};
  int exp_display = 1;
};

TEST(dispatch_status, experience_values_are_read_sorted_and_repainted_on_change) {
  const int max = 2147483647;
  // Values are sorted in descending order, only the first eight read are kept, missing slots are
  // 0, a number too large is clamped to INT_MAX, and non-numeric input stores nothing. "5 3 9"
  // over a stored 9 5 3 still repaints, so the change test does not compare the sorted result.
  // With exp_display 0 the values are stored but nothing is repainted.
  const std::vector<xpp_case> cases = {
      {"5 3 9", {9, 5, 3, 0, 0, 0, 0, 0}, true},
      {"1 2", {2, 1, 0, 0, 0, 0, 0, 0}, true, {7, 7, 7, 7, 7, 7, 7, 7}},
      {"1 2 3 4 5 6 7 8 9 10", {8, 7, 6, 5, 4, 3, 2, 1}, true},
      {"9 5 3", {9, 5, 3, 0, 0, 0, 0, 0}, false, {9, 5, 3, 0, 0, 0, 0, 0}},
      {"5 3 9", {9, 5, 3, 0, 0, 0, 0, 0}, true, {9, 5, 3, 0, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"x 5", {0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"-4 99999999999", {max, 0, 0, 0, 0, 0, 0, -4}, true},
      {"5 3 9", {9, 5, 3, 0, 0, 0, 0, 0}, false, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const xpp_case& c : cases) {
    SCOPED_TRACE(c.data);
    session_fixture f;
    f.config.set_exp_display(c.exp_display);
    // status().exp is a writable array of eight ints, seeded straight from the case.
    for (int i = 0; i < 8; ++i) f.dispatch.status().exp[i] = c.before[i];
    f.dispatch.process_tagged_data("xpp", c.data, std::string(c.data).size());
    EXPECT_EQ(std::vector<int>(f.dispatch.status().exp, f.dispatch.status().exp + 8), c.expected);
    EXPECT_EQ(f.ports.logged("repaint status display"), c.repaint);
  }
}

// Fields left unset arrive as 0; the second, identical packet changes nothing and so does not
// repaint.
TEST(dispatch_status, point_bars_repaint_only_when_a_value_changed) {
  session_fixture f;
  tessel_rpc::hpbar_data bars;
  bars.set_hp(50);
  bars.set_max_hp(100);
  bars.set_max_move(80);
  f.dispatch.rx_hpbar(bars);
  f.dispatch.rx_hpbar(bars);
  bars.set_move(1);
  f.dispatch.rx_hpbar(bars);
  EXPECT_EQ(f.ports.log, (calls{"repaint status display", "repaint status display"}));
  const kesl_status_values& v = f.dispatch.status();
  EXPECT_EQ((std::vector<int>{v.hp, v.max_hp, v.mana, v.max_mana, v.move, v.max_move}),
            (std::vector<int>{50, 100, 0, 0, 1, 80}));
}

TEST(dispatch_status, the_opponent_repaints_on_a_new_name_or_percentage) {
  session_fixture f;
  tessel_rpc::enemy_hp_data enemy;
  enemy.set_enemy_name("rat");
  enemy.set_enemy_hp_percent(90);
  // Every packet logs "status display" with the current switch, but only a new name or percentage
  // adds a repaint.
  f.dispatch.rx_enemy_hp(enemy);  // new name
  f.dispatch.rx_enemy_hp(enemy);  // nothing new
  enemy.set_enemy_hp_percent(40);
  f.dispatch.rx_enemy_hp(enemy);  // new percentage
  EXPECT_EQ(f.ports.log, (calls{"repaint status display", "status display 1", "status display 1",
                                  "repaint status display", "status display 1"}));
  EXPECT_EQ(f.dispatch.status().enemy_name, "rat");
  EXPECT_EQ(f.dispatch.status().enemy_hp_percent, 40);

  f.ports.log.clear();
  // With every status part switched off, a new name still repaints and shows "status display 0".
  // An empty name hides the opponent and stores "(no enemy)" and -1.
  f.config.set_enemy_hpbar_enable(0);
  f.config.set_hpbar_enable(0);
  f.config.set_exp_display(0);
  enemy.set_enemy_name("bat");
  f.dispatch.rx_enemy_hp(enemy);
  enemy.set_enemy_name("");
  f.dispatch.rx_enemy_hp(enemy);
  EXPECT_EQ(f.ports.log, (calls{"repaint status display", "status display 0", "hide opponent"}));
  EXPECT_EQ(f.dispatch.status().enemy_name, "(no enemy)");
  EXPECT_EQ(f.dispatch.status().enemy_hp_percent, -1);
}

TEST(dispatch_audio, sounds_play_only_when_switched_on_and_named) {
  session_fixture f;
  kesl_client_rpc::audio_playout_data sound;
  // A packet with no file name plays nothing, and neither does one that arrives after system audio
  // is switched off.
  f.dispatch.rx_sound(sound);
  sound.set_short_clip_filename("bump.ogg");
  f.dispatch.rx_sound(sound);
  f.system.set_system_audio(0);
  f.dispatch.rx_sound(sound);
  EXPECT_EQ(f.ports.log, (calls{"sound bump.ogg"}));
}

TEST(dispatch_audio, a_failed_music_operation_is_logged_with_its_reason) {
  log_capture log;
  session_fixture f;
  // `fails` makes the recording audio port report an error, and its reason text is copied into the
  // log line.
  f.ports.audio.fails = true;
  kesl_soundpack_rpc::music_playout_data music;
  music.set_channel_name("battle");
  f.dispatch.rx_music(music);
  EXPECT_TRUE(log.contains(
      "Error in kesl_mw::process_rx_music_playout_data(), failure reason 'no such channel'.\n"));
}

TEST(dispatch_channels, a_channel_message_goes_to_the_main_display_unless_the_channel_window_keeps_it) {
  struct channel_case {
    int window_enable;
    int dupe;
    bool in_main;
  };
  // Only a channel window that is switched on with duplication off keeps the message out of main.
  // The channel port log is the same in all four cases.
  for (const channel_case& c : {channel_case{0, 0, true}, channel_case{0, 1, true}, channel_case{1, 1, true},
                                channel_case{1, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.window_enable) + std::to_string(c.dupe));
    session_fixture f;
    f.config.set_channel_window_enable(c.window_enable);
    f.config.set_channel_window_dupe(c.dupe);
    kesl_client_rpc::channel_send_data chat;
    chat.set_channel_name("ooc");
    chat.set_sent_message("hi");
    f.dispatch.rx_channel_send(chat);
    EXPECT_EQ(f.ports.log, (calls{"channel ooc \n", "channel ooc hi", "repaint tabs"}));
    const calls in_main = {"tilde \n", "tilde hi", "refresh"};
    EXPECT_EQ(f.ports.displays.main.calls, c.in_main ? in_main : calls{});
    // Announced once either way, saying whether the main display shows it.
    EXPECT_EQ(f.ports.announcements.channel_messages,
              std::vector<std::string>{c.in_main ? "ooc hi main" : "ooc hi window only"});
  }
}

}  // namespace
