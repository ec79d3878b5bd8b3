#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/character_config.h"
#include "config/config_name.h"
#include "config_test_env.h"
#include "core/xml_reader.h"

namespace {

class character_config_test : public config_dir_test {
 protected:
  void SetUp() override {
    config_dir_test::SetUp();
    // Every test starts with these default fonts, so the expected "Mono"/9 and "Sans"/10 in saved
    // files and fallbacks come from here.
    character_config::set_default_fonts("Mono", 9, "Sans", 10);
  }
  std::string file_of(const std::string& name) const { return path("char_configs/" + name + ".cfg"); }
  void write_config(const std::string& name, const std::string& body) const {
    // Tests write raw files before any save, so the folder may not exist yet.
    std::filesystem::create_directories(path("char_configs"));
    write_file(file_of(name), body);
  }
};

// Expected text for every integer setting of a fresh record, in file order, between the font lines
// and the popup list.
const char* const default_settings_block =
    "  <keypad_walking>1</keypad_walking>\n"
    "  <url_hotlinking>1</url_hotlinking>\n"
    "  <compact_mode>0</compact_mode>\n"
    "  <local_echo>1</local_echo>\n"
    "  <cmd_separator>1</cmd_separator>\n"
    "  <cmd_pushthrough>0</cmd_pushthrough>\n"
    "  <hint_button_enable>1</hint_button_enable>\n"
    "  <direction_button_enable>0</direction_button_enable>\n"
    "  <fkey_button_display>1</fkey_button_display>\n"
    "  <button_tooltips>1</button_tooltips>\n"
    "  <status_bar>1</status_bar>\n"
    "  <sky_bar>1</sky_bar>\n"
    "  <exp_display>1</exp_display>\n"
    "  <hpbar_enable>1</hpbar_enable>\n"
    "  <enemy_hpbar_enable>1</enemy_hpbar_enable>\n"
    "  <group_status_display>1</group_status_display>\n"
    "  <group_status_inverted_bars>1</group_status_inverted_bars>\n"
    "  <popup_display>1</popup_display>\n"
    "  <locking_scrollback_enable>0</locking_scrollback_enable>\n"
    "  <mw_scrollbar_enable>1</mw_scrollbar_enable>\n"
    "  <current_layout>2</current_layout>\n"
    "  <current_theme>1</current_theme>\n"
    "  <current_background_theme>2</current_background_theme>\n"
    "  <font_colors_setting>0</font_colors_setting>\n"
    "  <theme_bg_setting>3</theme_bg_setting>\n"
    "  <automap_docked>1</automap_docked>\n"
    "  <automap_display>1</automap_display>\n"
    "  <automap_size>9</automap_size>\n"
    "  <input_height>48</input_height>\n"
    "  <channel_window_enable>0</channel_window_enable>\n"
    "  <channel_window_height>25</channel_window_height>\n"
    "  <channel_window_dupe>1</channel_window_dupe>\n"
    "  <colorflash_enable>1</colorflash_enable>\n"
    "  <speech_output>0</speech_output>\n"
    "  <reader_mode>0</reader_mode>\n"
    "  <speech_cut_on_typing>1</speech_cut_on_typing>\n";

// The saved text must match exactly. The popup stored last is written first, "&" is escaped, and a
// popup with no position set is written with x and y of 48 and a zero size.
TEST_F(character_config_test, saves_the_exact_layout_with_settings_in_file_order_and_popups_front_first) {
  character_config c;
  c.set_name("Bob");
  single_popup_window first;
  first.set_name("map & more");
  first.x = 10;
  first.y = 20;
  first.width = 300;
  first.height = 200;
  c.store_popup_window(first);
  single_popup_window second;
  second.set_name("who");
  c.store_popup_window(second);
  ASSERT_TRUE(c.save_config_xml());
  EXPECT_EQ(std::string("<single_config>\n"
                        "  <name>Bob</name>\n"
                        "  <font>Mono</font>\n"
                        "  <font_size>9</font_size>\n"
                        "  <button_font>Sans</button_font>\n"
                        "  <button_font_lsize>10</button_font_lsize>\n") +
                default_settings_block +
                "  <popup_window_list>\n"
                "    <single_popup_window>\n"
                "      <name>who</name>\n"
                "      <x>48</x>\n"
                "      <y>48</y>\n"
                "      <width>0</width>\n"
                "      <height>0</height>\n"
                "    </single_popup_window>\n"
                "    <single_popup_window>\n"
                "      <name>map &amp; more</name>\n"
                "      <x>10</x>\n"
                "      <y>20</y>\n"
                "      <width>300</width>\n"
                "      <height>200</height>\n"
                "    </single_popup_window>\n"
                "  </popup_window_list>\n"
                "</single_config>\n",
            read_file(file_of("Bob")));
}

TEST_F(character_config_test, a_saved_record_loads_back_with_its_popups_in_reverse_order) {
  character_config c;
  c.set_name("Bob");
  // Names with "<" and "&" test that escaping survives a save and load.
  c.set_font_from("Fancy <Mono>", 12);
  c.set_button_font_from("Sans & Serif", 11);
  c.set(kesl_config_key::current_theme, 70);
  c.set(kesl_config_key::automap_size, 13);
  c.set(kesl_config_key::keypad_walking, 0);
  for (const char* name : {"a", "b", "c"}) {
    single_popup_window p;
    p.set_name(name);
    // Each x is set to its name's character code, so popups can be told apart after loading.
    p.x = name[0];
    c.store_popup_window(p);
  }
  ASSERT_TRUE(c.save_config_xml());

  character_config loaded;
  ASSERT_TRUE(fixme_temporary_extract_function("Bob", &loaded));
  EXPECT_STREQ("Bob", loaded.name());
  EXPECT_STREQ("Fancy <Mono>", loaded.font());
  EXPECT_EQ(12, loaded.font_size());
  EXPECT_STREQ("Sans & Serif", loaded.button_font());
  EXPECT_EQ(11, loaded.button_font_size());
  EXPECT_EQ(70, loaded.current_theme());
  EXPECT_EQ(13, loaded.automap_size());
  EXPECT_EQ(0, loaded.keypad_walking());
  // One save and load reverses the popup order.
  std::vector<std::string> order;
  for (const single_popup_window& p : loaded.popup_windows()) order.push_back(p.name);
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), order);  // saved c, b, a
  EXPECT_EQ('b', loaded.find_popup_window("b").x);
}

TEST_F(character_config_test, speech_settings_round_trip_and_a_file_from_before_them_loads_with_speech_off) {
  struct speech_case {
    int speech_output, reader_mode, cut_on_typing;
  };
  // Each flag takes a different value in each case, so two swapped fields would show up.
  for (const speech_case& c : {speech_case{1, 1, 0}, speech_case{0, 1, 1}, speech_case{1, 0, 1}}) {
    character_config saved;
    saved.set_name("Speaker");
    saved.set(kesl_config_key::speech_output, c.speech_output);
    saved.set(kesl_config_key::reader_mode, c.reader_mode);
    saved.set(kesl_config_key::speech_cut_on_typing, c.cut_on_typing);
    ASSERT_TRUE(saved.save_config_xml());
    character_config loaded;
    ASSERT_TRUE(fixme_temporary_extract_function("Speaker", &loaded));
    EXPECT_EQ(c.speech_output, loaded.speech_output());
    EXPECT_EQ(c.reader_mode, loaded.reader_mode());
    EXPECT_EQ(c.cut_on_typing, loaded.speech_cut_on_typing());
  }

  // A file written before speech existed: speech off, reader mode off, and
  // typing cuts speech short once it is switched on.
  character_config old_record;
  old_record.set(kesl_config_key::speech_output, 1);  // whatever the record held is reset by load_defaults
  old_record.load_defaults();
  // The file holds only local_echo. The three speech values therefore show what a load leaves for
  // absent elements after load_defaults.
  write_config("Old", std::string("<single_config><name>Old</name>") + "<local_echo>0</local_echo>" +
                          "</single_config>");
  ASSERT_TRUE(fixme_temporary_extract_function("Old", &old_record));
  EXPECT_EQ(0, old_record.local_echo());
  EXPECT_EQ(0, old_record.speech_output());
  EXPECT_EQ(0, old_record.reader_mode());
  EXPECT_EQ(1, old_record.speech_cut_on_typing());
}

// An element name, the value written for it in the file, and the value expected after loading.
struct range_case {
  const char* key;
  int in_file;
  int loaded;
};

TEST_F(character_config_test, values_out_of_range_are_corrected_after_every_load) {
  // Worked bounds from these cases: font_size keeps 2 and 150 but turns 1 and 151 into 10.
  // automap_size keeps 400 but turns 0 and 401 into 9. input_height keeps 24 but turns 23 and 801
  // into 48. channel_window_height keeps 80 but turns 9 and 81 into 25. keypad_walking goes from 3
  // to 1 but from 2 to 0. current_theme, current_background_theme and button_font_lsize are taken
  // as written.
  const range_case cases[] = {
      {"font_size", 1, 10},
      {"font_size", 151, 10},
      {"font_size", 2, 2},
      {"font_size", 150, 150},
      {"keypad_walking", 3, 1},
      {"keypad_walking", 2, 0},
      {"colorflash_enable", -1, 1},
      {"group_status_display", 3, 0},
      {"group_status_display", -1, 0},
      {"group_status_display", 2, 2},
      {"current_layout", -5, 0},
      {"current_layout", 7, 2},
      {"current_layout", 1, 1},
      {"font_colors_setting", 4, 0},
      {"font_colors_setting", 3, 3},
      {"theme_bg_setting", -1, 3},
      {"theme_bg_setting", 99, 99},
      {"automap_size", 0, 9},
      {"automap_size", 401, 9},
      {"automap_size", 400, 400},
      {"input_height", 23, 48},
      {"input_height", 801, 48},
      {"input_height", 24, 24},
      {"channel_window_height", 81, 25},
      {"channel_window_height", 9, 25},
      {"channel_window_height", 80, 80},
      {"current_theme", 33, 33},
      {"speech_output", 3, 1},
      {"reader_mode", 2, 0},
      {"speech_cut_on_typing", -2, 0},
      {"current_background_theme", -7, -7},
      {"button_font_lsize", 1000, 1000},
  };
  for (const range_case& c : cases) {
    const std::string key = c.key;
    // Only one element is written, so every other setting keeps its default and cannot hide a
    // miscorrection.
    write_config("R", "<single_config><name>R</name><" + key + ">" + std::to_string(c.in_file) + "</" + key +
                          "></single_config>");
    character_config record;
    ASSERT_TRUE(fixme_temporary_extract_function("R", &record)) << key;
    int value = 0;
    // The two font sizes are read through their own getters. Any other key is found by its element
    // name in the file-order key table.
    if (key == "font_size") value = record.font_size();
    else if (key == "button_font_lsize") value = record.button_font_size();
    else {
      for (int i = 0; i < kesl_config_int_key_count; ++i) {
        if (key == kesl_config_keys_in_file_order()[i].name) value = record.get(kesl_config_keys_in_file_order()[i].key);
      }
    }
    EXPECT_EQ(c.loaded, value) << key << " " << c.in_file;
  }
}

// A file body using old element names, and the three values expected after loading it.
struct legacy_case {
  const char* body;
  int button_font_size;
  int current_layout;
  int font_colors_setting;
};

TEST_F(character_config_test, legacy_keys_are_understood_on_read) {
  // The later element wins. button_font_lsize 14 after the old size gives 14, but the old size 8
  // after it gives 10, and 8 alone gives 10. use_new_layout 5 gives layout 1, and 0 overrides an
  // earlier current_layout of 2. Nonzero bright, zmud and gmud color flags give colour settings 1,
  // 2 and 3, while zmud 0 leaves an earlier 3 in place.
  const legacy_case cases[] = {
      {"<button_font_size>8</button_font_size>", 10, 2, 0},
      {"<button_font_size>8</button_font_size><button_font_lsize>14</button_font_lsize>", 14, 2, 0},
      {"<button_font_lsize>14</button_font_lsize><button_font_size>8</button_font_size>", 10, 2, 0},
      {"<button_font_size>2147483647</button_font_size>", 2147483647, 2, 0},
      {"<use_new_layout>5</use_new_layout>", 10, 1, 0},
      {"<current_layout>2</current_layout><use_new_layout>0</use_new_layout>", 10, 0, 0},
      {"<bright_color_display>1</bright_color_display>", 10, 2, 1},
      {"<zmud_color_display>7</zmud_color_display>", 10, 2, 2},
      {"<gmud_color_display>1</gmud_color_display>", 10, 2, 3},
      {"<font_colors_setting>3</font_colors_setting><zmud_color_display>0</zmud_color_display>", 10, 2, 3},
  };
  for (const legacy_case& c : cases) {
    write_config("L", std::string("<single_config><name>L</name>") + c.body + "</single_config>");
    character_config record;
    ASSERT_TRUE(fixme_temporary_extract_function("L", &record)) << c.body;
    EXPECT_EQ(c.button_font_size, record.button_font_size()) << c.body;
    EXPECT_EQ(c.current_layout, record.current_layout()) << c.body;
    EXPECT_EQ(c.font_colors_setting, record.font_colors_setting()) << c.body;
  }
}

TEST_F(character_config_test, element_names_match_without_case_and_unknown_elements_are_skipped_at_every_level) {
  // The record nested in prelude would fail the name check, so it must be skipped. Mixed-case
  // names still match; unknown elements are skipped with everything inside them, in the list and
  // in a popup. The popup's missing y takes the default 48.
  write_config("Mix", "<prelude><single_config><name>Wrong</name></single_config></prelude>\n"
                      "<SINGLE_CONFIG>\n"
                      "  <Name>Mix</Name>\n"
                      "  <FONT_SIZE>12</FONT_SIZE>\n"
                      "  <unknown><nested><deeper>1</deeper></nested></unknown>\n"
                      "  <popup_window_list>\n"
                      "    <stray>1</stray>\n"
                      "    <Single_Popup_Window><NAME>p</NAME><extra>9</extra><X>5</X></Single_Popup_Window>\n"
                      "  </popup_window_list>\n"
                      "  <sky_bar>0</sky_bar>\n"
                      "</SINGLE_CONFIG>\n");
  character_config record;
  ASSERT_TRUE(fixme_temporary_extract_function("Mix", &record));
  EXPECT_EQ(12, record.font_size());
  EXPECT_EQ(0, record.sky_bar());
  ASSERT_EQ(1u, record.popup_windows().size());
  EXPECT_STREQ("p", record.popup_windows().front().name);
  EXPECT_EQ(5, record.popup_windows().front().x);
  EXPECT_EQ(48, record.popup_windows().front().y);
}

TEST_F(character_config_test, a_record_of_another_name_is_not_loaded) {
  // The file name and the stored name must agree. A record named "Robert" in Bob.cfg is refused,
  // and so is a record with no name at all.
  write_config("Bob", "<single_config><name>Robert</name><font_size>20</font_size></single_config>");
  captured_log log;
  character_config record;
  EXPECT_FALSE(fixme_temporary_extract_function("Bob", &record));
  EXPECT_TRUE(log.contains("Error in FIXME::fixme_temporary_extract_function(), got bad name 'Robert' for loaded "
                           "config 'Bob'."));

  write_config("Bob", "<single_config><font_size>20</font_size></single_config>");
  character_config unnamed;
  EXPECT_FALSE(fixme_temporary_extract_function("Bob", &unnamed));
  EXPECT_TRUE(log.contains("Error in FIXME::fixme_temporary_extract_function(), missing name for loaded config."));
}

TEST_F(character_config_test, the_second_record_wins_when_the_first_has_the_wrong_name) {
  write_config("Bob", "<single_config><name>Other</name><font_size>20</font_size><sky_bar>0</sky_bar>"
                      "</single_config>"
                      "<single_config><name>Bob</name><font_size>14</font_size></single_config>"
                      "<single_config><name>Bob</name><font_size>30</font_size></single_config>");
  character_config record;
  ASSERT_TRUE(fixme_temporary_extract_function("Bob", &record));
  EXPECT_EQ(14, record.font_size());  // reading stops at the first match
  EXPECT_EQ(0, record.sky_bar());     // values of the first record stay underneath
}

TEST_F(character_config_test, a_missing_file_is_no_error_and_a_truncated_one_keeps_what_was_read) {
  captured_log log;
  character_config missing;
  // A missing file makes the load return false and logs a note naming the expected path.
  EXPECT_FALSE(fixme_temporary_extract_function("Nobody", &missing));
  EXPECT_TRUE(log.contains("FIXME::FIXME_temporary_load_function() - no config file for '" + file_of("Nobody") +
                           "'."));

  // The name matched before the cut, so the partial record counts as loaded.
  write_config("Cut", "<single_config>\n  <name>Cut</name>\n  <sky_bar>0</sky_bar>\n  <status_bar>0");
  character_config cut;
  EXPECT_TRUE(fixme_temporary_extract_function("Cut", &cut));
  EXPECT_STREQ("Cut", cut.name());
  EXPECT_EQ(0, cut.sky_bar());
  // The status_bar element was cut off before its value ended, so it keeps its default of 1.
  EXPECT_EQ(1, cut.status_bar());
}

TEST_F(character_config_test, corrupt_values_keep_the_previous_setting_and_do_not_lose_the_rest) {
  // A control character in the font name and a non-numeric size are each rejected on their own,
  // leaving Mono and 9, while the automap_size after them still loads.
  write_config("Bad", "<single_config><name>Bad</name>"
                      "<font>Caf\x07</font>"
                      "<font_size>big</font_size>"
                      "<automap_size>12</automap_size>"
                      "</single_config>");
  character_config record;
  ASSERT_TRUE(fixme_temporary_extract_function("Bad", &record));
  EXPECT_STREQ("Mono", record.font());
  EXPECT_EQ(9, record.font_size());
  EXPECT_EQ(12, record.automap_size());
}

TEST_F(character_config_test, hostile_names_never_touch_anything_outside_char_configs) {
  // Something a hostile name could reach: the system configuration.
  write_file(path("vellmoor.cfg"), "system file");
  write_config("victim", "<single_config><name>victim</name></single_config>");
  const std::string outside_before = read_file(path("vellmoor.cfg"));

  // 300 characters is above the 250-character limit that plain_file_name_rule checks.
  const std::string long_name(300, 'x');
  const std::vector<std::string> names = {"../vellmoor", "../../x", "a/b", "..", ".", long_name,
                                          "bell\x07", "new\nline", "back\\slash", "del\x7F"};
  for (const std::string& name : names) {
    captured_log log;
    character_config c;
    c.set_name(name.c_str());
    // Each name must be refused both when saving, with a log line, and when loading.
    EXPECT_FALSE(c.save_config_xml()) << name;
    EXPECT_TRUE(log.contains("Unable to save config file '")) << name;

    character_config loaded;
    EXPECT_FALSE(fixme_temporary_extract_function(name.c_str(), &loaded)) << name;
  }
  EXPECT_EQ(outside_before, read_file(path("vellmoor.cfg")));
  EXPECT_FALSE(file_exists(appdata / "x.cfg"));
  EXPECT_FALSE(file_exists(path("a")));
  std::vector<std::string> outside;
  // Walks all of APPDATA so that any file created by a hostile name would show up. Only the config
  // directory, its char_configs folder, the victim file and the system file may be present.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(appdata.path())) {
    outside.push_back(entry.path().string());
  }
  std::sort(outside.begin(), outside.end());
  EXPECT_EQ((std::vector<std::string>{dir, path("char_configs"), file_of("victim"), path("vellmoor.cfg")}), outside);

  // A long plain name is still a file name (its temporary file beside it
  // needs a few bytes more than the name itself).
  character_config long_plain;
  // 240 characters is under the 250 limit, so a long name with no bad characters must still save.
  long_plain.set_name(std::string(240, 'y').c_str());
  EXPECT_TRUE(long_plain.save_config_xml());
}

TEST_F(character_config_test, plain_file_name_rule) {
  struct name_case {
    const char* name;
    bool plain;
  };
  // The empty name counts as plain, and so do dots inside a name and a byte above 0x7F. Null, "."
  // and "..", any slash or backslash, tabs, escape characters and 0x7F do not.
  const name_case cases[] = {
      {"Bob", true},   {"", true},       {"...", true},     {"a.b", true},  {"caf\xE9", true},
      {nullptr, false}, {".", false},    {"..", false},     {"a/b", false}, {"/abs", false},
      {"a\\b", false}, {"tab\tx", false}, {"\x1b[31m", false}, {"x\x7F", false},
  };
  for (const name_case& c : cases) {
    EXPECT_EQ(c.plain, kesl_config_name_is_plain_file_name(c.name)) << (c.name ? c.name : "(null)");
  }
  // The limit is exact: 250 characters pass and 251 fail.
  EXPECT_TRUE(kesl_config_name_is_plain_file_name(std::string(250, 'n').c_str()));
  EXPECT_FALSE(kesl_config_name_is_plain_file_name(std::string(251, 'n').c_str()));
}

TEST_F(character_config_test, a_failed_save_leaves_the_old_file_intact) {
  character_config c;
  c.set_name("Keep");
  ASSERT_TRUE(c.save_config_xml());
  const std::string before = read_file(file_of("Keep"));
  c.set(kesl_config_key::automap_size, 20);
  // Each budget stops the write at a different point, from before the first byte onward. Every one
  // must fail the save and leave the earlier file unchanged.
  for (long budget : {0L, 100L, 1500L}) {
    fail_writes_after(budget);
    captured_log log;
    EXPECT_FALSE(c.save_config_xml()) << budget;
    EXPECT_TRUE(log.contains("Unable to save config file '" + file_of("Keep") + "'.")) << budget;
    EXPECT_EQ(before, read_file(file_of("Keep"))) << budget;
  }
  kesl_atomic_file::set_write_function({});
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path("char_configs"))) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(1, entries);  // no temporary files left
}

TEST_F(character_config_test, a_record_is_written_only_when_it_differs_from_its_file) {
  // A rewrite shows as a new inode, so an unchanged inode means the save wrote nothing.
  const auto inode_of = [&](const std::string& name) {
    struct stat st {};
    stat(file_of(name).c_str(), &st);
    return st.st_ino;
  };
  character_config c;
  c.set_name("Same");
  ASSERT_TRUE(c.save_config_xml());
  const ino_t first = inode_of("Same");
  EXPECT_TRUE(c.save_config_xml());  // nothing changed: no write, and no failure either
  EXPECT_EQ(first, inode_of("Same"));

  // A record just loaded matches its file, so saving it must neither write nor fail.
  character_config loaded;
  ASSERT_TRUE(fixme_temporary_extract_function("Same", &loaded));
  EXPECT_TRUE(loaded.save_config_xml());
  EXPECT_EQ(first, inode_of("Same"));

  loaded.set(kesl_config_key::automap_size, 33);
  EXPECT_TRUE(loaded.save_config_xml());
  EXPECT_NE(first, inode_of("Same"));
  EXPECT_NE(std::string::npos, read_file(file_of("Same")).find("<automap_size>33</automap_size>"));

  // A save that failed does not count as stored: the next one tries again.
  loaded.set(kesl_config_key::automap_size, 34);
  fail_writes_after(0);
  EXPECT_FALSE(loaded.save_config_xml());
  kesl_atomic_file::set_write_function({});
  EXPECT_TRUE(loaded.save_config_xml());
  EXPECT_NE(std::string::npos, read_file(file_of("Same")).find("<automap_size>34</automap_size>"));
}

TEST_F(character_config_test, a_folder_that_cannot_be_created_fails_the_save) {
  // A plain file where the folder should be makes directory creation fail. Both the check line and
  // the error line are expected in the log.
  write_file(path("char_configs"), "a file in the way");
  captured_log log;
  character_config c;
  c.set_name("Bob");
  EXPECT_FALSE(c.save_config_xml());
  EXPECT_TRUE(log.contains("Checking config directory: " + path("char_configs") + " [FAIL]"));
  EXPECT_TRUE(log.contains("Unable to create directory for config file '" + path("char_configs") + "'."));
}

TEST_F(character_config_test, defaults_copies_and_popup_records) {
  character_config source;
  source.set_name("A");
  source.set_font_from("Serif", 14);
  source.set(kesl_config_key::sky_bar, 0);
  single_popup_window p1;
  p1.set_name("one");
  single_popup_window p2;
  p2.set_name("two");
  source.store_popup_window(p1);
  source.store_popup_window(p2);  // list: two, one

  // copy has its own name and popup, so the test can show what copyfrom keeps and what it
  // replaces.
  character_config copy;
  copy.set_name("B");
  single_popup_window own;
  own.set_name("own");
  copy.store_popup_window(own);
  // The name stays "B" while the settings come from source. source's list two, one arrives as one,
  // two, placed ahead of the copy's own popup.
  copy.copyfrom(source);
  EXPECT_STREQ("B", copy.name());
  EXPECT_STREQ("Serif", copy.font());
  EXPECT_EQ(14, copy.font_size());
  EXPECT_EQ(0, copy.sky_bar());
  std::vector<std::string> order;
  for (const single_popup_window& p : copy.popup_windows()) order.push_back(p.name);
  EXPECT_EQ((std::vector<std::string>{"one", "two", "own"}), order);

  single_popup_window moved = copy.find_popup_window("two");
  moved.x = 1;
  moved.height = 99;
  // Storing a popup under an existing name replaces it in place, so the count stays at 3.
  copy.store_popup_window(moved);
  EXPECT_EQ(3u, copy.popup_windows().size());
  EXPECT_EQ(99, copy.find_popup_window("two").height);

  // An unknown name yields a new record with that name, x and y of 48 and zero width.
  single_popup_window fresh = copy.find_popup_window("none");
  EXPECT_STREQ("none", fresh.name);
  EXPECT_EQ(48, fresh.x);
  EXPECT_EQ(48, fresh.y);
  EXPECT_EQ(0, fresh.width);

  single_popup_window long_name;
  // Names are cut to 99 characters.
  long_name.set_name(std::string(150, 'p').c_str());
  EXPECT_EQ(std::string(99, 'p'), long_name.name);

  // load_defaults resets settings such as sky_bar to 1 but keeps the name, fonts and popup list.
  copy.load_defaults();
  EXPECT_EQ(1, copy.sky_bar());
  EXPECT_STREQ("B", copy.name());
  EXPECT_STREQ("Serif", copy.font());
  EXPECT_EQ(14, copy.font_size());
  EXPECT_EQ(3u, copy.popup_windows().size());

  // Names compare with case, so "b" does not match "B". A record with no name matches both "" and
  // nullptr yet reports has_name false.
  EXPECT_TRUE(copy.is_named("B"));
  EXPECT_FALSE(copy.is_named("b"));
  character_config unnamed;
  EXPECT_TRUE(unnamed.is_named(""));
  EXPECT_TRUE(unnamed.is_named(nullptr));
  EXPECT_FALSE(unnamed.has_name());
}

}  // namespace
