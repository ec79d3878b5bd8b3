/*
 * Tests TesselConfig, which keeps per-character settings records alongside the shared system
 * config and stores one file per character under char_configs. It pushes settings to the window
 * through the ports of a recording_config_ports. The fixture loads the system file and fixes the
 * default fonts before the default record is built. Tests then read or steer the recorded calls,
 * menu marks, fonts and audio behaviour. Cases cover first start, switching and resuming
 * characters, login, setters, theme menus, reset, audio switches, size keys, hostile and accented
 * names, unloadable files and subscriber notices.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/system_config.h"
#include "config/tessel_config.h"
#include "config_test_env.h"
#include "recording_config_ports.h"

namespace {

class tessel_config_test : public config_dir_test {
 protected:
  void SetUp() override {
    config_dir_test::SetUp();
    system.load_system_config_file("vellmoor.cfg");
  }
  // Runs as a member initializer declared ahead of config, and members are built in declaration
  // order, so the default record built with config already uses these fonts.
  static bool use_test_fonts() {
    character_config::set_default_fonts("Mono", 9, "Sans", 9);
    return true;
  }
  // Where a character's file lives, relative to the config directory.
  std::string file_of(const std::string& name) const { return path("char_configs/" + name + ".cfg"); }

  bool fonts_chosen = use_test_fonts();  // before the default record is built
  kesl_client_system_config system;
  recording_config_ports window;
  // Declared last so that system and window already exist when it is built from them.
  TesselConfig config{system, window.ports()};
};

TEST_F(tessel_config_test, first_start_uses_the_default_record_and_writes_no_character_file) {
  // A fresh system file holds no earlier name, so the default record becomes active.
  config.setup_default_config(system.curr_config());
  EXPECT_EQ(&config.default_config(), &config.active());
  EXPECT_TRUE(window.called("main font 'Mono' 9"));
  EXPECT_TRUE(window.called("button font 'Sans' 9"));
  EXPECT_TRUE(window.called("compact 0"));
  config.save_character_config_file();
  // The default record is never written, so not even the folder is created.
  EXPECT_FALSE(file_exists(path("char_configs")));
  // Empty and null names both map to the default record.
  EXPECT_EQ(&config.default_config(), config.get_or_load(""));
  EXPECT_EQ(&config.default_config(), config.get_or_load(nullptr));
}

TEST_F(tessel_config_test, logging_in_twice_as_the_same_character_reloads_and_writes_nothing) {
  // Selecting also stores the name as the system's current config.
  config.select_character_config("Alice");
  EXPECT_STREQ("Alice", config.active().name());
  EXPECT_STREQ("Alice", system.curr_config());
  const int system_saves = system.save_count();
  const character_config* first = config.loaded();

  captured_log log;
  // Selecting the active name again reuses the loaded record: no reload, no system save and no
  // file.
  config.select_character_config("Alice");
  EXPECT_EQ(first, config.loaded());
  EXPECT_EQ(system_saves, system.save_count());
  EXPECT_FALSE(file_exists(file_of("Alice")));
  EXPECT_TRUE(log.contains("TesselConfig::get_or_load() - got already loaded config 'Alice'."));
}

TEST_F(tessel_config_test, switching_character_saves_the_old_one_and_copies_it_for_a_new_name) {
  config.select_character_config("Alice");
  // These changes to Alice must both reach her file and seed Bob's new record.
  config.set_sky_bar(0);
  config.set_current_theme(70);
  single_popup_window who;
  who.set_name("who");
  who.x = 5;
  config.store_popup_window(who);

  // Bob has no file, so his record starts as a copy of Alice's.
  config.select_character_config("Bob");
  ASSERT_TRUE(file_exists(file_of("Alice")));
  EXPECT_NE(std::string::npos, read_file(file_of("Alice")).find("<sky_bar>0</sky_bar>"));
  EXPECT_STREQ("Bob", config.active().name());
  EXPECT_EQ(0, config.get_sky_bar());        // copied from Alice
  EXPECT_EQ(70, config.get_current_theme());
  EXPECT_EQ(5, config.find_popup_window("who").x);
  EXPECT_FALSE(file_exists(file_of("Bob")));  // written at the next save
  EXPECT_STREQ("Bob", system.curr_config());

  config.set_sky_bar(1);
  config.select_character_config("Alice");  // saves Bob, loads Alice from her file
  EXPECT_TRUE(file_exists(file_of("Bob")));
  EXPECT_EQ(0, config.get_sky_bar());
  EXPECT_STREQ("Alice", config.active().name());
}

TEST_F(tessel_config_test, start_up_resumes_the_previous_character_from_its_file) {
  {
    kesl_client_system_config first_run_system;
    first_run_system.load_system_config_file("vellmoor.cfg");
    // Built without ports, so nothing is applied to a window.
    TesselConfig first_run(first_run_system);
    first_run.select_character_config("Carol");
    first_run.set_automap_size(13);
    first_run.set_current_layout(0);
    first_run.save_character_config_file();
  }
  // Reloading picks up Carol as the current config.
  ASSERT_TRUE(system.load_system_config_file("vellmoor.cfg"));
  EXPECT_STREQ("Carol", system.curr_config());
  config.setup_default_config(system.curr_config());
  EXPECT_STREQ("Carol", config.active().name());
  EXPECT_EQ(13, config.get_automap_size());
  EXPECT_EQ(0, config.get_current_layout());
}

TEST_F(tessel_config_test, a_login_applies_themes_settings_and_fonts_and_reads_the_live_font_back) {
  // Logged in, so applying the settings also lays out the window again.
  window.layout.logged_in = true;
  config.select_character_config("Dan");
  EXPECT_TRUE(window.menus.marks[KESL_MENU_BUTTON_COLOR_FIRST + 6]);      // Blue (1)
  EXPECT_TRUE(window.menus.marks[KESL_MENU_BACKGROUND_COLOR_FIRST + 0]);  // Red (2)
  EXPECT_TRUE(window.menus.marks[KESL_MENU_STYLE_FIRST + 3]);             // Maze2 (3)
  EXPECT_TRUE(window.called("background 2 3"));
  EXPECT_TRUE(window.called("button theme 1"));
  EXPECT_TRUE(window.called("map scale 9"));
  EXPECT_TRUE(window.called("status display 1"));
  EXPECT_TRUE(window.called("status bar 1"));
  EXPECT_TRUE(window.called("relayout"));
  EXPECT_STREQ("Mono", config.active().font());  // the live font, read back
  EXPECT_EQ(9, config.active().font_size());

  // The window now refuses faces, so only the new size is applied.
  window.fonts.accept_faces = false;
  window.calls.clear();
  config.active().set_font_from("No Such Face", 14);
  config.apply_fonts();
  EXPECT_TRUE(window.called("main size 14"));
}

TEST_F(tessel_config_test, check_mark_setters_always_store_and_mark) {
  // Pairs a setter and a getter, through member pointers, with the menu item the setter must mark.
  struct mark_case {
    void (TesselConfig::*setter)(int);
    int (TesselConfig::*getter)() const;
    int menu_id;
  };
  const mark_case cases[] = {
      {&TesselConfig::set_keypad_walking, &TesselConfig::get_keypad_walking, KESL_MENU_NUMBER_PAD},
      {&TesselConfig::set_url_hotlinking, &TesselConfig::get_url_hotlinking, KESL_MENU_URL_LINKING},
      {&TesselConfig::set_compact_mode, &TesselConfig::get_compact_mode, KESL_MENU_COMPACT_FONT},
      {&TesselConfig::set_cmd_pushthrough, &TesselConfig::get_cmd_pushthrough, KESL_MENU_SELECT_LAST_COMMAND},
      {&TesselConfig::set_cmd_separator, &TesselConfig::get_cmd_separator, KESL_MENU_COMMAND_SEPARATOR},
      {&TesselConfig::set_local_echo, &TesselConfig::get_local_echo, KESL_MENU_LOCAL_ECHO},
      {&TesselConfig::set_button_tooltips, &TesselConfig::get_button_tooltips, KESL_MENU_TOOLTIPS},
      {&TesselConfig::set_colorflash_enable, &TesselConfig::get_colorflash_enable, KESL_MENU_COLOR_FLASH},
      {&TesselConfig::set_group_status_inverted_bars, &TesselConfig::get_group_status_inverted_bars,
       KESL_MENU_GROUP_BAR_INVERT},
      {&TesselConfig::set_locking_scrollback_enable, &TesselConfig::get_locking_scrollback_enable,
       KESL_MENU_LOCKING_SCROLLBACK},
      {&TesselConfig::set_hint_button_enable, &TesselConfig::get_hint_button_enable, KESL_MENU_HINT_BUTTONS},
      {&TesselConfig::set_direction_button_enable, &TesselConfig::get_direction_button_enable,
       KESL_MENU_DIRECTION_BUTTONS},
      {&TesselConfig::set_fkey_button_display, &TesselConfig::get_fkey_button_display,
       KESL_MENU_FUNCTION_KEY_BUTTONS},
      {&TesselConfig::set_popup_display, &TesselConfig::get_popup_display, KESL_MENU_POPUP_BUTTONS},
      {&TesselConfig::set_mw_scrollbar_enable, &TesselConfig::get_mw_scrollbar_enable, KESL_MENU_MAIN_SCROLLBAR},
      {&TesselConfig::set_status_bar, &TesselConfig::get_status_bar, KESL_MENU_STATUS_BAR},
      {&TesselConfig::set_sky_bar, &TesselConfig::get_sky_bar, KESL_MENU_SKY_BAR},
      {&TesselConfig::set_exp_display, &TesselConfig::get_exp_display, KESL_MENU_EXP_BAR},
      {&TesselConfig::set_hpbar_enable, &TesselConfig::get_hpbar_enable, KESL_MENU_HP_BAR},
      {&TesselConfig::set_enemy_hpbar_enable, &TesselConfig::get_enemy_hpbar_enable, KESL_MENU_ENEMY_HP_BAR},
  };
  for (const mark_case& c : cases) {
    // Flips whatever the current value is, so every row sets a new value regardless of its
    // default.
    const int flipped = (config.*(c.getter))() ? 0 : 1;
    (config.*(c.setter))(flipped);
    EXPECT_EQ(flipped, (config.*(c.getter))()) << c.menu_id;
    // count proves the mark was set; operator[] below would otherwise insert a false one.
    ASSERT_TRUE(window.menus.marks.count(c.menu_id)) << c.menu_id;
    EXPECT_EQ(flipped != 0, window.menus.marks[c.menu_id]) << c.menu_id;
  }
}

TEST_F(tessel_config_test, change_only_setters_do_nothing_when_the_value_is_unchanged) {
  window.layout.logged_in = true;
  config.set_status_bar(1);  // already 1
  config.set_hint_button_enable(1);
  config.set_current_layout(2);
  config.set_group_status_display(1);
  // None of the four values differs from the defaults, so no window call or mark is made.
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(window.menus.marks.empty());

  config.set_status_bar(0);
  EXPECT_TRUE(window.called("status bar 0"));
  // Each bar setter reports its status part; once all three are off the status display is switched
  // off too.
  config.set_hpbar_enable(0);
  config.set_exp_display(0);
  config.set_enemy_hpbar_enable(0);
  EXPECT_TRUE(window.called("status display 0"));
  EXPECT_EQ(3, window.count("status parts"));
  config.set_group_status_display(0);
  EXPECT_TRUE(window.called("hide group"));
  EXPECT_TRUE(window.menus.marks[KESL_MENU_GROUP_OFF]);
  config.set_group_status_display(2);
  EXPECT_TRUE(window.menus.marks[KESL_MENU_GROUP_HORIZONTAL]);
  config.set_current_layout(1);
  EXPECT_TRUE(window.called("layout"));
  EXPECT_TRUE(window.menus.marks[KESL_MENU_LAYOUT_LEFT_TOP]);
  config.set_channel_window_enable(1);
  EXPECT_TRUE(window.called("channel 1"));
  // The identical second call must not repeat the palette call.
  config.set_font_colors_setting(2);
  config.set_font_colors_setting(2);
  EXPECT_EQ(1, window.count("palette 2"));
  // Heights are only checked as stored here.
  config.set_input_height(60);
  config.set_channel_window_height(30);
  EXPECT_EQ(60, config.get_input_height());
  EXPECT_EQ(30, config.get_channel_window_height());
}

TEST_F(tessel_config_test, an_unknown_theme_code_marks_nothing_until_the_menu_is_refreshed_with_red) {
  // 33 is no known theme code: it is stored and applied, but no menu item is marked.
  config.set_current_theme(33);
  EXPECT_EQ(33, config.get_current_theme());
  EXPECT_TRUE(window.called("button theme 33"));
  EXPECT_TRUE(window.menus.checked_items.empty());

  config.set_current_background_theme(77);
  config.set_theme_bg_setting(9);
  // Unknown background and style codes likewise mark nothing.
  config.set_current_layout(8);
  EXPECT_TRUE(window.called("background 77 3"));
  EXPECT_TRUE(window.called("background 77 9"));
  EXPECT_TRUE(window.menus.checked_items.empty());

  // A refresh marks every menu from the stored values; unknown codes fall back to the first item
  // of each group.
  config.refresh_preference_menu();
  EXPECT_TRUE(window.menus.marks[KESL_MENU_BUTTON_COLOR_FIRST]);      // Red
  EXPECT_TRUE(window.menus.marks[KESL_MENU_BACKGROUND_COLOR_FIRST]);  // Red
  EXPECT_TRUE(window.menus.marks[KESL_MENU_STYLE_FIRST]);             // None
  EXPECT_TRUE(window.menus.marks[KESL_MENU_LAYOUT_EMBEDDED]);
  EXPECT_TRUE(window.menus.marks[KESL_MENU_ENABLE_SOUNDS]);
  EXPECT_TRUE(window.menus.marks[KESL_MENU_ENABLE_MUSIC]);
  EXPECT_TRUE(window.menus.marks[KESL_MENU_AUTOMAP]);
  EXPECT_FALSE(window.menus.marks[KESL_MENU_CHANNEL_WINDOW]);

  // Style codes and menu positions differ: code 5 marks offset 4.
  config.set_theme_bg_setting(5);
  EXPECT_TRUE(window.menus.marks[KESL_MENU_STYLE_FIRST + 4]);  // Maze3 sits before Bubbles
}

TEST_F(tessel_config_test, reset_to_defaults_keeps_name_fonts_and_popups) {
  config.select_character_config("Erin");
  config.set_local_echo(0);
  config.set_keypad_walking(0);
  config.active().set_font_from("Serif", 15);
  single_popup_window p;
  p.set_name("inv");
  config.store_popup_window(p);
  // Cleared so the checks below only see calls made by the reset.
  window.calls.clear();

  // Settings go back to their defaults and are applied again, while the name, font and stored
  // popups stay.
  config.reset_to_defaults();
  EXPECT_EQ(1, config.get_local_echo());
  EXPECT_EQ(1, config.get_keypad_walking());
  EXPECT_TRUE(window.menus.marks[KESL_MENU_LOCAL_ECHO]);
  EXPECT_TRUE(window.called("keypad 1"));
  EXPECT_TRUE(window.called("url 1"));
  EXPECT_STREQ("Erin", config.active().name());
  EXPECT_STREQ("Serif", config.active().font());
  EXPECT_EQ(1u, config.active().popup_windows().size());
  EXPECT_FALSE(window.called("button theme 1"));  // themes are not re-applied here
}

TEST_F(tessel_config_test, sounds_off_with_music_on_keeps_the_output_then_music_off_stops_it) {
  // Output is running, so the test can see whether turning effects off stops it.
  window.audio.is_running = true;
  // Effects off mutes the effects but keeps output running, because music is still on.
  config.SetSystemAudio(0);
  EXPECT_FALSE(window.called("stop audio"));
  EXPECT_TRUE(window.called("effects muted 1"));
  EXPECT_FALSE(window.menus.marks[KESL_MENU_ENABLE_SOUNDS]);
  EXPECT_EQ(0, system.system_audio_enable());

  // With music off as well nothing needs output, so it stops.
  config.SetSystemMusic(0);
  EXPECT_TRUE(window.called("stop audio"));
  EXPECT_TRUE(window.called("music suspended 1"));
  EXPECT_EQ(0, system.system_music_enable());

  config.SetSystemMusic(1);
  EXPECT_TRUE(window.called("start audio"));
  EXPECT_TRUE(window.called("music suspended 0"));
  EXPECT_TRUE(window.menus.marks[KESL_MENU_ENABLE_MUSIC]);
}

TEST_F(tessel_config_test, sounds_on_without_a_device_stay_off_and_leave_the_file_alone) {
  // Both switches are saved off first, so the file has a state to compare against.
  system.set_system_audio(0);
  system.set_system_music(0);
  const std::string before = read_file(path("vellmoor.cfg"));
  const int saves = system.save_count();
  // The audio device fails to open.
  window.audio.device_works = false;
  captured_log log;
  // Turning sounds on fails: the value stays 0, the menu stays unmarked, nothing is saved and a
  // warning is logged.
  config.SetSystemAudio(1);
  EXPECT_EQ(0, system.system_audio_enable());
  EXPECT_FALSE(window.menus.marks[KESL_MENU_ENABLE_SOUNDS]);
  EXPECT_EQ(saves, system.save_count());
  EXPECT_EQ(before, read_file(path("vellmoor.cfg")));
  EXPECT_TRUE(log.contains("TesselConfig::SetSystemAudio() - unable to start audio.  Disabling."));
}

TEST_F(tessel_config_test, start_up_switches_audio_off_when_no_device_opens) {
  window.audio.device_works = false;
  // Startup tries the device once; on failure it switches both off and mutes both.
  config.start_audio_at_startup();
  EXPECT_EQ(0, system.system_audio_enable());
  EXPECT_EQ(0, system.system_music_enable());
  EXPECT_FALSE(window.menus.marks[KESL_MENU_ENABLE_SOUNDS]);
  EXPECT_FALSE(window.menus.marks[KESL_MENU_ENABLE_MUSIC]);
  EXPECT_TRUE(window.called("effects muted 1"));
  EXPECT_TRUE(window.called("music suspended 1"));
  EXPECT_EQ(1, window.count("start audio"));
}

TEST_F(tessel_config_test, fixed_steps_of_the_size_keys) {
  // Channel height is clamped: +100 gives 80 and -100 gives 10. Input height drops to 24 on -100
  // and then moves in steps of 12, so 24 becomes 36.
  config.change_channel_window_height(+100);
  EXPECT_EQ(80, config.get_channel_window_height());
  config.change_channel_window_height(-100);
  EXPECT_EQ(10, config.get_channel_window_height());
  config.change_input_height(-100);
  EXPECT_EQ(24, config.get_input_height());
  config.change_input_height(+12);
  EXPECT_EQ(36, config.get_input_height());
  // Stops where loading the file still accepts the height.
  config.set_input_height(792);
  // 792 + 12 would be 804, so it stops at 800 and stays there.
  config.change_input_height(+12);
  EXPECT_EQ(800, config.get_input_height());
  config.change_input_height(+12);
  EXPECT_EQ(800, config.get_input_height());

  // 4 is set both in the record and as the fake window's live size.
  config.active().set_font_size(4);
  window.fonts.main_size = 4;
  // Smaller goes from 4 to 3 and then stays at 3. Bigger reads the live font back, so the face
  // becomes the fake window's "Live Mono".
  config.smaller_font();
  EXPECT_EQ(3, config.active().font_size());
  config.smaller_font();
  EXPECT_EQ(3, config.active().font_size());
  config.bigger_font();
  EXPECT_EQ(4, config.active().font_size());
  EXPECT_STREQ("Live Mono", config.active().font());
}

TEST_F(tessel_config_test, a_hostile_login_name_works_in_memory_and_is_never_a_path) {
  // A backup beside the system file must survive.
  write_file(path("vellmoor.cfg.bak"), "keep");
  // As a path, char_configs/../vellmoor would name the system file itself, so the name must stay a
  // name.
  config.select_character_config("../vellmoor");
  EXPECT_STREQ("../vellmoor", config.active().name());
  config.set_sky_bar(0);
  config.save_character_config_file();
  config.select_character_config("Frank");
  // No file appears outside the config directory, and the backup is unchanged.
  EXPECT_FALSE(file_exists(appdata / "vellmoor.cfg"));
  EXPECT_EQ("keep", read_file(path("vellmoor.cfg.bak")));
  // The system configuration file is still a system configuration.
  system.flush_pending_save();  // as at exit: Frank came within a second of the last save
  kesl_client_system_config reread;
  EXPECT_TRUE(reread.load_system_config_file("vellmoor.cfg"));
  EXPECT_STREQ("Frank", reread.curr_config());
}


TEST_F(tessel_config_test, accented_names_and_font_faces_keep_their_settings_across_starts) {
  // Latin-1 and UTF-8 spellings of accented names, and a name with every
  // other byte the file-name rule lets through.
  std::string every_allowed_byte;
  // Builds every byte from 32 to 255 except both slashes and 127.
  for (int c = 32; c < 256; ++c) {
    if (c != '/' && c != '\\' && c != 127) every_allowed_byte += static_cast<char>(c);
  }
  const std::string names[] = {"\xD8rjan", "\xC3\x98rjan", "Bj\xC3\xB6rk", every_allowed_byte};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    {
      kesl_client_system_config first_run_system;
      first_run_system.load_system_config_file("vellmoor.cfg");
      TesselConfig first_run(first_run_system);
      first_run.select_character_config(name.c_str());
      first_run.set_automap_size(17);
      // A face containing non-ASCII bytes must come back byte for byte.
      first_run.active().set_font_from("Caf\xE9 Mono \xC3\xA9\x85", 12);
      first_run.save_character_config_file();
    }
    kesl_client_system_config next_system;
    ASSERT_TRUE(next_system.load_system_config_file("vellmoor.cfg"));
    EXPECT_EQ(name, next_system.curr_config());
    TesselConfig next_start(next_system);
    next_start.setup_default_config(next_system.curr_config());
    EXPECT_EQ(name, next_start.active().name());
    EXPECT_EQ(17, next_start.get_automap_size());
    EXPECT_STREQ("Caf\xE9 Mono \xC3\xA9\x85", next_start.active().font());
    EXPECT_EQ(12, next_start.active().font_size());
    // No notice, because the file loaded without trouble.
    EXPECT_EQ("", next_start.take_player_notice());
  }
}

TEST_F(tessel_config_test, a_file_that_cannot_be_loaded_is_kept_aside_once_and_never_written_over) {
  // The side copy takes the character's file name with .unreadable added.
  const std::string unreadable = file_of("Dora") + ".unreadable";
  // One file names another character and the other is no configuration at all; both must fail to
  // load as Dora.
  const std::string contents[] = {
      "<single_config><name>Somebody else</name><sky_bar>0</sky_bar></single_config>",
      "\x01\x02 not a configuration at all",
  };
  std::filesystem::create_directories(path("char_configs"));
  // An older side copy is already there, to show it gets replaced.
  write_file(unreadable, "an older copy");
  for (const std::string& content : contents) {
    SCOPED_TRACE(content);
    write_file(file_of("Dora"), content);
    // A new TesselConfig each round, so each round starts without Dora loaded.
    TesselConfig start(system);
    start.select_character_config("Dora");
    EXPECT_STREQ("Dora", start.active().name());
    start.set_automap_size(21);
    start.save_character_config_file();

    EXPECT_EQ(content, read_file(unreadable));  // one copy: the latest file that failed
    EXPECT_NE(std::string::npos, read_file(file_of("Dora")).find("<automap_size>21</automap_size>"));
    // The notice names the side copy and is handed out only once.
    const std::string notice = start.take_player_notice();
    EXPECT_NE(std::string::npos, notice.find("Dora.cfg.unreadable")) << notice;
    EXPECT_EQ("", start.take_player_notice());
  }
  // The fresh file loads again: nothing more is moved.
  TesselConfig later(system);
  later.select_character_config("Dora");
  EXPECT_EQ(21, later.get_automap_size());
  EXPECT_EQ("", later.take_player_notice());
  EXPECT_EQ(contents[1], read_file(unreadable));

  // A missing file is only a new character, no news for the player.
  TesselConfig other(system);
  other.select_character_config("Newcomer");
  EXPECT_EQ("", other.take_player_notice());
  EXPECT_FALSE(file_exists(file_of("Newcomer") + ".unreadable"));
}

TEST_F(tessel_config_test, a_file_that_cannot_be_loaded_nor_moved_aside_is_never_saved_over) {
  const std::string content = "<single_config><name>Eve's twin</name></single_config>";
  // A folder with content stands where the side copy would go, so the failing file cannot be moved
  // aside.
  std::filesystem::create_directories(file_of("Eve") + ".unreadable");
  write_file(file_of("Eve") + ".unreadable/occupied", "a folder in the way");
  write_file(file_of("Eve"), content);
  config.select_character_config("Eve");
  config.set_automap_size(30);
  config.save_character_config_file();
  config.select_character_config("Frank");  // the switch saves too
  // Neither save replaced the file that could not be loaded.
  EXPECT_EQ(content, read_file(file_of("Eve")));
  EXPECT_NE(std::string::npos, config.take_player_notice().find("will not be saved"));
}

}  // namespace

namespace {

// Hears every change as "name value" (a face as its name).
class recording_subscriber : public kesl_config_subscriber {
 public:
  // One "name value" line per notice, in the order heard.
  std::vector<std::string> heard;

  void setting_changed(const kesl_setting_change& change) override {
    // A notice carrying text prints the text; any other prints its integer value.
    heard.push_back(name_of(change.setting) + " " + (change.text ? change.text : std::to_string(change.value)));
  }

 private:
  // The four font settings have names of their own; every other setting is cast to a config key
  // with the same value and named from that key's info.
  static std::string name_of(kesl_setting setting) {
    switch (setting) {
      case kesl_setting::font_face: return "font_face";
      case kesl_setting::font_size: return "font_size";
      case kesl_setting::button_font_face: return "button_font_face";
      case kesl_setting::button_font_size: return "button_font_size";
      default: return kesl_config_key_info_of(static_cast<kesl_config_key>(setting)).name;
    }
  }
};

using heard_lines = std::vector<std::string>;

}  // namespace

TEST_F(tessel_config_test, subscribers_hear_each_change_once_with_its_new_value) {
  struct change_case {
    const char* what;
    std::function<void(TesselConfig&)> change;
    heard_lines expected;
  };
  // Rows run in order on one record: the input height key starts from the 60 set one row earlier,
  // so 60 + 12 = 72, and smaller font takes 10 back to 9.
  const change_case cases[] = {
      {"check item", [](TesselConfig& c) { c.set_keypad_walking(0); }, {"keypad_walking 0"}},
      {"change-only item", [](TesselConfig& c) { c.set_status_bar(0); }, {"status_bar 0"}},
      {"unchanged value", [](TesselConfig& c) { c.set_sky_bar(1); }, {}},
      {"unmarked setting", [](TesselConfig& c) { c.set_automap_size(5); }, {"automap_size 5"}},
      {"input height", [](TesselConfig& c) { c.set_input_height(60); }, {"input_height 60"}},
      {"input height key", [](TesselConfig& c) { c.change_input_height(12); }, {"input_height 72"}},
      {"background", [](TesselConfig& c) { c.set_current_background_theme(60); }, {"current_background_theme 60"}},
      {"palette", [](TesselConfig& c) { c.set_font_colors_setting(2); }, {"font_colors_setting 2"}},
      // The live font's face comes back with the new size.
      {"bigger font", [](TesselConfig& c) { c.bigger_font(); }, {"font_size 10"}},
      {"smaller font", [](TesselConfig& c) { c.smaller_font(); }, {"font_size 9"}},
  };
  // Starts from the default record, so the starting values are known.
  config.setup_default_config(nullptr);
  recording_subscriber first;
  recording_subscriber second;
  config.subscribe(first);
  config.subscribe(second);
  // A second subscribe must not double the notices.
  config.subscribe(first);  // once is enough
  for (const change_case& c : cases) {
    first.heard.clear();
    second.heard.clear();
    c.change(config);
    EXPECT_EQ(first.heard, c.expected) << c.what;
    EXPECT_EQ(second.heard, c.expected) << c.what;
  }

  // After unsubscribing, first hears nothing more: its last line stays the one from the final row.
  config.unsubscribe(first);
  config.set_status_bar(1);
  EXPECT_EQ(second.heard.back(), "status_bar 1");
  EXPECT_EQ(first.heard, heard_lines{"font_size 9"});
  // Unsubscribes before the local subscriber goes out of scope, since the config outlives it.
  config.unsubscribe(second);
}

TEST_F(tessel_config_test, switching_records_tells_exactly_the_settings_that_differ) {
  // Starts from the default record so Alice's record is created fresh.
  config.setup_default_config(nullptr);
  config.select_character_config("Alice");
  config.set_status_bar(0);
  config.set_input_height(60);
  config.set_current_theme(80);

  recording_subscriber listener;
  config.subscribe(listener);
  // Going back to the default record announces only the three settings that differ from Alice's,
  // in this order.
  config.setup_default_config(nullptr);
  EXPECT_EQ(listener.heard, (heard_lines{"status_bar 1", "current_theme 1", "input_height 48"}));

  listener.heard.clear();
  config.select_character_config("Alice");
  EXPECT_EQ(listener.heard, (heard_lines{"status_bar 0", "current_theme 80", "input_height 60"}));

  listener.heard.clear();
  // Resetting Alice announces the same three settings going back to their default values.
  config.reset_to_defaults();
  EXPECT_EQ(listener.heard, (heard_lines{"status_bar 1", "current_theme 1", "input_height 48"}));
  config.unsubscribe(listener);
}
