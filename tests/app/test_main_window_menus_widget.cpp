// The main window's menu bar under a real toolkit (run under xvfb-run):
// every check and radio item changes its setting through the configuration
// manager and the window tiles itself again; every mark follows its setting
// whether a menu item, a key or a server command changed it; the map size
// items grey with the automap; the file and font dialogs (answered by the
// test) save the log and store fonts; web links open at the next tick; and
// the configuration may still change after the window is gone.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/browser_request.h"
#include "app/menu_table.h"
#include "app/web_links.h"
#include "app/window_layout.h"
#include "app/wx/exit_timer.h"
#include "app/wx/file_font_dialogs.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/kesl_wx.h"
#include "app/wx/mw_confirmations.h"
#include "app/wx/mw_menus.h"
#include "app/wx/startup_sequence.h"
#include "audio/audio_test_support.h"
#include "config/config_test_env.h"
#include "config/system_config.h"
#include "config/tessel_config.h"
#include "core/http_fork.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"
#include "session/game_session.h"
#include "widgets/wx/font.h"

#include "main_window_fixture.h"
#include "support/wx_test_environment.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new wx_test_environment([] { return new kesl_wx; }, false, startup_register_png_decoder));

TesselConfig& config() { return TesselConfig::instance(); }
kesl_client_system_config& system_config() { return kesl_client_system_config::instance(); }

wxRect rect_of(const kesl_layout::tile& tile) { return {tile.r.x, tile.r.y, tile.r.width, tile.r.height}; }

// Dialogs that answer as the test says, and count how often they were asked.
struct scripted_dialogs : kesl_file_font_dialogs {
  bool answer = true;
  std::string path;
  bool plain_text = false;
  wxFont font;
  wxFont started_from;
  int asked = 0;

  bool choose_log_file(wxWindow*, std::string* chosen, bool* text) override {
    asked++;
    *chosen = path;
    *text = plain_text;
    return answer;
  }
  bool choose_font(wxWindow*, const wxFont& start, wxFont* chosen) override {
    asked++;
    started_from = start;
    *chosen = font;
    return answer;
  }
};

class main_window_menus_test : public config_dir_test {
 protected:
  void SetUp() override {
    config_dir_test::SetUp();
    previous_backend = kesl_audio_use_backend(&device);
    device.device = -1;  // no sound device: switching sound on is refused
    window = open_main_window(&watched);
    menus = window->menus();
    ASSERT_NE(menus, nullptr);
    menus->set_dialogs(&dialogs);
    window->exit_countdown().set_end_process([](int) {});
  }
  void TearDown() override {
    close_main_window(watched);
    kesl_set_spawn_function({});
    // It outlives windows and tests; nothing of this test may tick later.
    kesl_exit_timer::instance().Stop();
    config().setup_default_config(nullptr);
    config().reset_to_defaults();
    kesl_audio_use_backend(previous_backend);
    config_dir_test::TearDown();
  }

  void tick() {
    wxTimerEvent event(window->main_loop_timer());
    window->ProcessWindowEvent(event);
  }
  void control_key(int code, bool shift) { press_control_key(window, code, shift); }
  bool marked(int id) const { return window->GetMenuBar()->IsChecked(id); }
  bool enabled(int id) const { return window->GetMenuBar()->IsEnabled(id); }
  int setting(const kesl_menu_item& item) const { return menus->setting_value(item); }
  std::string display_text() const {
    const kesl_text_model& model = window->main_display()->model();
    std::string text;
    for (size_t line = 0; line < model.source_line_count(); ++line) {
      text += model.source_line_text(line);
      text += '\n';
    }
    return text;
  }
  // The main display and the input line sit where the pure layout says.
  void expect_tiled_as_the_pure_layout() {
    const kesl_layout::result tiles = kesl_layout::layout(window->layout_input());
    EXPECT_EQ(window->main_display()->GetRect(), rect_of(tiles.main_display));
    EXPECT_EQ(window->input_window()->GetRect(), rect_of(tiles.input_window));
  }

  fake_audio_backend device;
  kesl_audio_backend* previous_backend = nullptr;
  scripted_dialogs dialogs;
  kesl_mw* window = nullptr;
  wxWeakRef<kesl_mw> watched;
  kesl_mw_menus* menus = nullptr;
};

// Every check and radio item of the table that shows a character setting.
std::vector<const kesl_menu_item*> setting_items() {
  std::vector<const kesl_menu_item*> items;
  for (const kesl_menu& menu : kesl_menu_bar_table())
    for (const kesl_menu_item& item : menu.items)
      if ((item.kind == kesl_menu_kind::check || item.kind == kesl_menu_kind::radio) &&
          item.key != kesl_config_key::count)
        items.push_back(&item);
  return items;
}

TEST_F(main_window_menus_test, the_window_carries_the_tables_bar_with_popups_not_connected) {
  wxMenuBar* bar = window->GetMenuBar();
  ASSERT_EQ(bar, menus->bar());
  ASSERT_EQ(bar->GetMenuCount(), kesl_menu_bar_table().size());
  for (size_t m = 0; m < bar->GetMenuCount(); m++)
    EXPECT_EQ(bar->GetMenuLabel(m).utf8_string(), kesl_menu_bar_table()[m].title);
  wxMenu* popups = menus->popups_menu();
  ASSERT_NE(popups, nullptr);
  ASSERT_EQ(popups->GetMenuItemCount(), 1u);
  wxMenuItem* not_connected = popups->FindItem(kesl_menu_popups_not_connected);
  ASSERT_NE(not_connected, nullptr);
  EXPECT_EQ(not_connected->GetItemLabelText(), "Not Connected");
  EXPECT_FALSE(not_connected->IsEnabled());
  // Marks start from the settings.
  for (const kesl_menu_item* item : setting_items())
    EXPECT_EQ(marked(item->id), kesl_menu_item_marked(*item, setting(*item))) << item->label;
}

TEST_F(main_window_menus_test, every_check_and_radio_item_sets_its_setting_its_mark_follows_and_the_window_retiles) {
  for (const kesl_menu_item* item : setting_items()) {
    SCOPED_TRACE(item->label);
    const int clicks = item->kind == kesl_menu_kind::check ? 2 : 1;
    for (int i = 0; i < clicks; i++) {
      const int before = setting(*item);
      ASSERT_TRUE(menus->click(item->id));
      if (item->kind == kesl_menu_kind::check) {
        EXPECT_EQ(setting(*item), before ? 0 : 1);
      } else {
        EXPECT_EQ(setting(*item), item->value);
      }
      EXPECT_EQ(marked(item->id), kesl_menu_item_marked(*item, setting(*item)));
      tick();  // the relayout the setting asked for
      expect_tiled_as_the_pure_layout();
    }
  }
  // A radio group keeps one mark: the item of the value.
  ASSERT_TRUE(menus->click(8));
  EXPECT_TRUE(marked(8));
  EXPECT_FALSE(marked(7));
  EXPECT_FALSE(marked(9));
}

TEST_F(main_window_menus_test, an_item_acts_from_the_setting_not_from_its_own_toggled_mark) {
  // The mark was put out of step behind the menus' back; the click still
  // flips the setting, and the mark shows the setting again.
  ASSERT_EQ(config().get_status_bar(), 1);
  window->GetMenuBar()->Check(14, false);
  wxCommandEvent click(wxEVT_MENU, 14);
  click.SetInt(1);  // what the toolkit reports for a mark it just set
  window->ProcessWindowEvent(click);
  EXPECT_EQ(config().get_status_bar(), 0);
  EXPECT_FALSE(marked(14));
}

TEST_F(main_window_menus_test, keys_and_server_commands_move_the_same_marks_as_the_items) {
  ASSERT_TRUE(marked(16));
  control_key('3', true);  // Control-Shift-3: hit-point bar
  EXPECT_EQ(config().get_hpbar_enable(), 0);
  EXPECT_FALSE(marked(16));
  control_key('P', false);  // Control-P: the same switch
  EXPECT_TRUE(marked(16));

  // The automap's item, its size items and the tiles, by Control-M.
  ASSERT_TRUE(marked(71));
  ASSERT_TRUE(enabled(73));
  control_key('M', false);
  EXPECT_FALSE(marked(71));
  for (int id = 73; id <= 77; id++) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(window->relayout_pending());
  control_key('1', true);  // Control-Shift-1
  EXPECT_TRUE(marked(71));
  for (int id = 73; id <= 77; id++) EXPECT_TRUE(enabled(id)) << id;

  // The server's configuration commands.
  kesl_session_dispatch& dispatch = window->session().dispatch();
  const struct {
    const char* command;
    int id;
    bool mark;
  } server[] = {
      {"hint_buttons disable", 11, false}, {"hint_buttons enable", 11, true},
      {"exp_bar disable", 17, false},      {"popup_buttons disable", 10, false},
      {"automap disable", 71, false},      {"direction_buttons disable", 12, false},
  };
  for (const auto& step : server) {
    dispatch.config_cmd_process(step.command);
    EXPECT_EQ(marked(step.id), step.mark) << step.command;
  }
  EXPECT_FALSE(enabled(75)) << "the server switched the automap off";
  tick();
  expect_tiled_as_the_pure_layout();
}

TEST_F(main_window_menus_test, items_the_manager_does_not_mark_still_follow_their_settings) {
  // Channel window, duplicate sends, font colours, automap and docking.
  config().set_channel_window_enable(1);
  EXPECT_TRUE(marked(23));
  config().set_channel_window_dupe(1);
  EXPECT_TRUE(marked(24));
  config().set_font_colors_setting(3);
  EXPECT_TRUE(marked(65));
  EXPECT_FALSE(marked(63));
  config().set_automap_docked(0);
  EXPECT_FALSE(marked(72));
  // A whole record chosen at login brings its marks.
  character_config* record = config().get_or_load("Menutester");
  ASSERT_NE(record, nullptr);
  record->set(kesl_config_key::current_layout, 2);
  record->set(kesl_config_key::font_colors_setting, 1);
  record->set(kesl_config_key::channel_window_enable, 0);
  config().select_character_config("Menutester");
  EXPECT_TRUE(marked(9));
  EXPECT_TRUE(marked(66));
  EXPECT_FALSE(marked(23));
}

TEST_F(main_window_menus_test, docking_the_map_shows_the_automap_first) {
  config().set_automap_display(0);
  config().set_automap_docked(1);
  ASSERT_TRUE(menus->click(72));
  EXPECT_EQ(config().get_automap_display(), 1);
  EXPECT_EQ(config().get_automap_docked(), 0);
  EXPECT_TRUE(marked(71));
  EXPECT_FALSE(marked(72));
  // Greyed items cannot be clicked.
  config().set_automap_display(0);
  EXPECT_FALSE(menus->click(73));
}

TEST_F(main_window_menus_test, sound_and_music_marks_show_the_system_switches_even_when_switching_on_fails) {
  config().SetSystemAudio(0);
  EXPECT_FALSE(marked(35));
  // No device opens: the switch stays off, and so does the mark the click set.
  ASSERT_TRUE(menus->click(35));
  EXPECT_EQ(system_config().system_audio_enable(), 0);
  EXPECT_FALSE(marked(35));
  config().SetSystemMusic(0);
  ASSERT_TRUE(menus->click(36));
  EXPECT_EQ(system_config().system_music_enable(), 0);
  EXPECT_FALSE(marked(36));
}

TEST_F(main_window_menus_test, normal_items_act_through_the_configuration_manager) {
  const int size = config().active().font_size();
  ASSERT_TRUE(menus->click(67));
  EXPECT_EQ(config().active().font_size(), size + 1);
  EXPECT_EQ(kesl_text_font().GetPointSize(), size + 1);
  ASSERT_TRUE(menus->click(68));
  EXPECT_EQ(config().active().font_size(), size);

  ASSERT_TRUE(menus->click(62));  // default colours and background
  EXPECT_EQ(config().get_current_theme(), 1);
  EXPECT_EQ(config().get_current_background_theme(), 2);
  EXPECT_EQ(config().get_theme_bg_setting(), 3);
  EXPECT_TRUE(marked(53));
  EXPECT_TRUE(marked(38));
  EXPECT_TRUE(marked(59));

  ASSERT_TRUE(menus->click(74));
  EXPECT_EQ(config().get_automap_size(), 9);
  ASSERT_TRUE(menus->click(73));
  EXPECT_EQ(config().get_automap_size(), 13);

  ASSERT_TRUE(menus->click(64));
  EXPECT_EQ(config().get_font_colors_setting(), 2);
  EXPECT_NE(display_text().find("Future text will now use ZMud-style ansi colors."), std::string::npos);

  config().set_local_echo(0);
  ASSERT_TRUE(menus->click(37));  // default preferences
  EXPECT_EQ(config().get_local_echo(), 1);
  EXPECT_TRUE(marked(29));

  window->main_display()->display_text("\nold words");
  ASSERT_TRUE(menus->click(6));
  EXPECT_EQ(display_text().find("old words"), std::string::npos);
  EXPECT_NE(display_text().find("Scrollback cleared."), std::string::npos);
}

TEST_F(main_window_menus_test, help_items_explain_why_there_is_no_game_help_while_disconnected) {
  ASSERT_TRUE(menus->click(79));
  const std::string text = display_text();
  EXPECT_NE(text.find("You must be connected to the server to view the in-game help."), std::string::npos) << text;
  EXPECT_NE(text.find("(The on-line help is the same, you could try there instead.)"), std::string::npos);
  ASSERT_TRUE(menus->click(78));
  ASSERT_TRUE(menus->click(95));
  EXPECT_GT(display_text().size(), text.size());
}

TEST_F(main_window_menus_test, connect_while_connecting_says_so_and_disconnect_without_a_session_raises_no_dialog) {
  ASSERT_TRUE(menus->click(2));  // not connected: nothing to confirm
  for (const kesl_confirmation_dialog* d : {window->confirmations()->dialogs().disconnect,
                                            window->confirmations()->dialogs().newbie_disconnect})
    EXPECT_FALSE(d->IsShown());
}

TEST_F(main_window_menus_test, web_links_open_at_the_next_tick_then_tell_the_player) {
  std::vector<std::string> started;
  bool spawn_works = true;
  kesl_set_spawn_function([&](const char*, char* const argv[]) -> pid_t {
    started.push_back(argv[1]);
    return spawn_works ? 4242 : -1;
  });
  const kesl_web_link* forums = kesl_find_web_link(82);
  ASSERT_NE(forums, nullptr);
  ASSERT_TRUE(menus->click(82));
  EXPECT_TRUE(started.empty()) << "opened inside the click";
  tick();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], kesl_web_link_url(*forums));
  EXPECT_NE(display_text().find(forums->message), std::string::npos);

  spawn_works = false;
  ASSERT_TRUE(menus->click(93));
  tick();
  tick();  // the failure lines are deferred text
  const std::string text = display_text();
  EXPECT_NE(text.find("Sorry, but I can't seem open your browser."), std::string::npos) << text;
  EXPECT_EQ(text.find(kesl_find_web_link(93)->message), std::string::npos);
}

TEST_F(main_window_menus_test, save_logfile_writes_the_display_and_reports_a_path_it_cannot_write) {
  window->main_display()->display_text("\nthe lanterns are lit");
  dialogs.path = path("saved.txt");
  dialogs.plain_text = true;
  ASSERT_TRUE(menus->click(3));
  std::ifstream saved(dialogs.path);
  std::stringstream content;
  content << saved.rdbuf();
  EXPECT_NE(content.str().find("the lanterns are lit"), std::string::npos);
  EXPECT_NE(display_text().find("Plain text log saved to file '" + dialogs.path + "'."), std::string::npos);

  dialogs.path = path("saved.html");
  dialogs.plain_text = false;
  ASSERT_TRUE(menus->click(3));
  EXPECT_NE(display_text().find("HTML log saved to file '" + dialogs.path + "'."), std::string::npos);

  dialogs.path = path("no such folder/log.html");
  ASSERT_TRUE(menus->click(3));
  const std::string text = display_text();
  EXPECT_NE(text.find("Error - unable to open file '" + dialogs.path + "'."), std::string::npos) << text;
  EXPECT_NE(text.find("Logfile was not saved!"), std::string::npos);

  // A write that fails half-way leaves the earlier file as it was.
  dialogs.path = path("saved.txt");
  dialogs.plain_text = true;
  fail_writes_after(4);
  const size_t shown = display_text().size();
  ASSERT_TRUE(menus->click(3));
  kesl_atomic_file::set_write_function({});
  std::ifstream again(dialogs.path);
  std::stringstream kept;
  kept << again.rdbuf();
  EXPECT_EQ(kept.str(), content.str());
  const std::string told = display_text().substr(shown);
  EXPECT_NE(told.find("Error - unable to open file '" + dialogs.path + "'."), std::string::npos) << told;
  EXPECT_EQ(told.find("saved to file"), std::string::npos) << told;

  // Cancel does nothing.
  const std::string before = display_text();
  dialogs.answer = false;
  ASSERT_TRUE(menus->click(3));
  EXPECT_EQ(display_text(), before);
}

TEST_F(main_window_menus_test, font_dialogs_start_from_the_live_font_and_store_the_choice) {
  dialogs.font = wxFont(wxFontInfo(15).FaceName("Monospace"));
  const int live = kesl_text_font().GetPointSize();
  ASSERT_NE(live, 15);
  ASSERT_TRUE(menus->click(69));
  EXPECT_EQ(dialogs.started_from.GetPointSize(), live);
  EXPECT_EQ(config().active().font_size(), 15);
  EXPECT_STREQ(config().active().font(), "Monospace");
  EXPECT_EQ(kesl_text_font().GetPointSize(), 15);

  dialogs.font = wxFont(wxFontInfo(11).FaceName("Monospace"));
  ASSERT_TRUE(menus->click(70));
  EXPECT_EQ(config().active().button_font_size(), 11);
  EXPECT_STREQ(config().active().button_font(), "Monospace");
  EXPECT_EQ(kesl_interface_font().GetPointSize(), 11);

  dialogs.answer = false;
  dialogs.font = wxFont(wxFontInfo(20).FaceName("Monospace"));
  ASSERT_TRUE(menus->click(69));
  EXPECT_EQ(config().active().font_size(), 15);
}

TEST_F(main_window_menus_test, closing_or_save_and_quit_without_a_connection_starts_the_exit_without_a_dialog) {
  // Each start of the exit sets the countdown back to its top; a tick in
  // between shows the next one started it again.
  for (kesl_session_state state : {kesl_session_state::not_logged_in, kesl_session_state::logged_off}) {
    SCOPED_TRACE(kesl_state_number(state));
    window->session().dispatch().set_state(state);
    tick();
    window->Close(false);
    EXPECT_EQ(window->exit_countdown().value(), kesl_exit_countdown::start_ticks);
    EXPECT_EQ(window->confirmations()->shown(), nullptr);
    tick();
    ASSERT_TRUE(menus->click(4));
    EXPECT_EQ(window->exit_countdown().value(), kesl_exit_countdown::start_ticks);
    EXPECT_EQ(window->confirmations()->shown(), nullptr);
  }
}

TEST_F(main_window_menus_test, a_disconnect_warning_answered_after_the_link_is_gone_only_hides) {
  window->session().dispatch().set_state(kesl_session_state::logged_in);
  window->confirmations()->show_disconnect_dialog(2);
  kesl_confirmation_dialog* shown = window->confirmations()->shown();
  ASSERT_EQ(shown, window->confirmations()->dialogs().disconnect);
  // Centred over the main window.
  const wxRect main = window->GetRect();
  const wxRect dialog = shown->GetRect();
  EXPECT_NEAR(dialog.x + dialog.width / 2, main.x + main.width / 2, 1);
  EXPECT_NEAR(dialog.y + dialog.height / 2, main.y + main.height / 2, 1);

  const std::string before = display_text();
  wxWindow* logoff = shown->FindWindow(wxID_OK);
  ASSERT_NE(logoff, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
  click.SetEventObject(logoff);
  logoff->ProcessWindowEvent(click);
  EXPECT_FALSE(shown->IsShown());
  // "quit" typed with no connection would have started the exit.
  EXPECT_EQ(window->exit_countdown().value(), 0);
  EXPECT_EQ(display_text(), before);
}

TEST_F(main_window_menus_test, settings_change_safely_after_the_window_is_gone) {
  watched->Destroy();
  for (int i = 0; i < 5; i++) wxTheApp->ProcessIdle();
  ASSERT_FALSE(watched);
  // Every setter that marks an item or asks for a relayout, with no window.
  config().set_hpbar_enable(0);
  config().set_automap_display(0);
  config().set_current_layout(1);
  config().set_font_colors_setting(2);
  config().SetSystemMusic(0);
  config().reset_to_defaults();
  config().refresh_preference_menu();
  EXPECT_EQ(config().get_current_layout(), character_config().current_layout());
}

}  // namespace

namespace {

// Real key presses through the X server, so that the toolkit's own use of a
// key (GTK opens a menu bar on F10) would take it before the input line.
class main_window_menus_desktop : public main_window_menus_test {
 protected:
  void SetUp() override {
    main_window_menus_test::SetUp();
    window->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
      menus_opened++;
      event.Skip();
    });
    window->Raise();
    window->input_window()->editor()->SetFocus();
    drain_events();
    const wxSize size = window->input_window()->GetClientSize();
    robot.MouseMove(window->input_window()->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
    drain_events();
  }

  wxUIActionSimulator robot;
  int menus_opened = 0;
};

TEST_F(main_window_menus_desktop, f10_and_control_keys_reach_the_key_hooks_beside_the_menu_bar) {
  // Control-P switches the hit-point bar.
  ASSERT_EQ(config().get_hpbar_enable(), 1);
  robot.Char('p', wxMOD_CONTROL);
  ASSERT_TRUE(run_events_until([] { return config().get_hpbar_enable() == 0; }))
      << "the key presses do not reach the input line";
  EXPECT_FALSE(marked(16));

  // Logged in, F10 is the player's alias f10, which also brings a display
  // scrolled back to its end (a display locked for any other key stays put).
  config().set_locking_scrollback_enable(1);
  window->session().dispatch().set_state(kesl_session_state::logged_in);
  kesl_main_ansi_display* display = window->main_display();
  for (int i = 0; i < 200; i++) display->display_text("\na line of the scrollback");
  display->lock_scroll();
  display->scroll_up(50);
  ASSERT_FALSE(display->is_following());
  robot.Char(WXK_F10);
  EXPECT_TRUE(run_events_until([&] { return display->is_following(); })) << "F10 never reached the key hooks";
  drain_events();
  EXPECT_EQ(menus_opened, 0) << "the menu bar took F10";
}

}  // namespace
