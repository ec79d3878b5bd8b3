// The main window's game buttons and popup windows under a real toolkit
// (run under xvfb-run), driven through the session's ports with a recording
// command host: where each command comes from (the player's buttons or the
// server's), the hint column and the disconnected pair, the direction block,
// and a popup's whole life (creation, opening with its command, the close
// box, stored and reset geometry, the menu by id, closing all).

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "app/window_layout.h"
#include "app/wx/mw_buttons.h"
#include "app/wx/mw_popups.h"
#include "config/tessel_config.h"
#include "core/tick_timer.h"
#include "display/wx/popup_window.h"
#include "widgets/wx/command_buttons.h"
#include "widgets/wx/fkey_button.h"

#include "support/wx_test_environment.h"

namespace {

// Registers the shared toolkit environment once for the whole test binary; the pointer is kept
// only so the registration runs during static initialisation.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new wx_test_environment);

TesselConfig& config() { return TesselConfig::instance(); }

enum class origin { player, server };

// One recorded command run: its text and whether it came through the player path or the server
// path. The defaulted equality compares both fields, so a whole sequence can be checked with a
// single EXPECT_EQ.
struct ran {
  std::string command;
  origin from;
  bool operator==(const ran&) const = default;
};
using runs = std::vector<ran>;

// Simulates a click by sending a left-button press and then a release at (2, 2), inside the
// widget, straight to its handlers, so the widget sees a complete press and release in order.
void press(wxWindow* window) {
  for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.m_x = event.m_y = 2;
    window->ProcessWindowEvent(event);
  }
}

// Builds a layout on a 984 by 700 client area with every optional block switched on in the
// settings and marked present, so apply_layout gives the direction, hint, function-key and popup
// blocks each a tile.
kesl_layout::result all_shown() {
  kesl_layout::input in;
  in.client_width = 984;
  in.client_height = 700;
  in.config.direction_button_enable = in.config.hint_button_enable = true;
  in.config.fkey_button_display = in.config.popup_display = true;
  in.present.direction_buttons = in.present.hint_buttons = in.present.fkey_bar = in.present.popup_bar = true;
  return kesl_layout::layout(in);
}

tessel_rpc::popup_window popup_message(const std::string& name, const std::string& title,
                                       const std::string& command = "", const std::string& options = "",
                                       int columns = 0, int rows = 0) {
  tessel_rpc::popup_window m;
  m.set_name(name);
  m.set_display_name(title);
  m.set_command(command);
  m.set_options(options);
  m.set_width(columns);
  m.set_height(rows);
  return m;
}

class main_window_buttons_test : public ::testing::Test {
 protected:
  // The shared configuration singleton is reset before and after each test, so stored popup
  // geometry and settings from one test never reach the next. The first menu starts with one
  // disabled item, id 112, which the close-all test expects to be the only item left once every
  // popup has gone.
  void SetUp() override {
    config().setup_default_config(nullptr);
    config().reset_to_defaults();
    frame = new wxFrame(nullptr, wxID_ANY, "buttons", wxDefaultPosition, wxSize(984, 728));
    auto* bar = new wxMenuBar;
    auto* popups_menu = new wxMenu;
    popups_menu->Append(112, "Not Connected")->Enable(false);
    bar->Append(popups_menu, "&Popups");
    frame->SetMenuBar(bar);
    frame->Show();

    kesl_button_actions actions;
    // Both hosts write into the same recorded list. The buttons host turns its server flag into an
    // origin, while the popups host always records server origin, so commands from popups are
    // expected as server runs.
    actions.run = [this](const char* command, bool server) {
      recorded.push_back({command, server ? origin::server : origin::player});
    };
    actions.after_click = [this](wxWindow*) { ++focus_returns; };
    // logged_in is read through the lambda on each call, so a test can change it partway through,
    // as the menu test does.
    buttons = new kesl_mw_buttons(*frame, config(), actions, [this] { return logged_in; }, [this] { ++relayouts; });

    kesl_mw_popups::hooks hooks;
    hooks.run = [this](const char* command) { recorded.push_back({command, origin::server}); };
    hooks.focus_back = [this] { ++focus_returns; };
    hooks.logged_in = [this] { return logged_in; };
    hooks.relayout = [this] { ++relayouts; };
    hooks.menu = [this] { return &popup_menu(); };
    popups = new kesl_mw_popups(*frame, config(), hooks);
  }
  // Popups and buttons are deleted before the frame is destroyed. Pending events are then drained
  // so the frame's deferred destruction finishes before the next test builds a new one.
  void TearDown() override {
    delete popups;
    delete buttons;
    frame->Destroy();
    drain_events();
    config().setup_default_config(nullptr);
    config().reset_to_defaults();
  }
  wxMenu& popup_menu() { return *frame->GetMenuBar()->GetMenu(0); }

  wxFrame* frame = nullptr;
  kesl_mw_buttons* buttons = nullptr;
  kesl_mw_popups* popups = nullptr;
  runs recorded;
  int focus_returns = 0;
  int relayouts = 0;
  bool logged_in = true;
};

TEST_F(main_window_buttons_test, hint_commands_are_the_servers_and_the_disconnected_pair_the_players) {
  buttons->apply_layout(all_shown());
  // The test expects the first line to become the label and the rest to become the command.
  // Although the command looks like a client command, it must be recorded with server origin.
  const std::string data = "Read the sign\n//debugfilename /tmp/victim";
  buttons->setup_hint_button(2, data.data(), data.size());
  kesl_command_button* hint = buttons->hint_button(2);
  EXPECT_TRUE(hint->IsShown());
  EXPECT_EQ(hint->label(), "Read the sign");
  press(hint);
  EXPECT_EQ(recorded, (runs{{"//debugfilename /tmp/victim", origin::server}}));
  // Each click hands the focus back once, through after_click.
  EXPECT_EQ(focus_returns, 1);

  const std::string tip = "Look at what is written";
  buttons->set_hint_tooltip(2, tip.data(), tip.size());
  EXPECT_EQ(hint->tooltip(), tip);
  // Setting the tooltip must leave the label as it was.
  EXPECT_EQ(hint->label(), "Read the sign");

  recorded.clear();
  // Disconnected mode hides the game's hint and turns slots 1 and 12 into connect and quit, both
  // run as the player's own commands.
  buttons->show_disconnected();
  EXPECT_FALSE(hint->IsShown());
  press(buttons->hint_button(1));
  press(buttons->hint_button(12));
  EXPECT_EQ(recorded, (runs{{"connect", origin::player}, {"quit", origin::player}}));
  // The expected vertical distance from slot 1 to slot 12 is 49 pixels.
  EXPECT_EQ(buttons->hint_button(12)->GetPosition().y - buttons->hint_button(1)->GetPosition().y, 33 + 16);

  buttons->clear_hint_buttons();
  // Clearing hides all twelve slots, the disconnected pair included.
  for (int n = 1; n <= 12; ++n) EXPECT_FALSE(buttons->hint_button(n)->IsShown()) << n;
}

TEST_F(main_window_buttons_test, direction_buttons_follow_the_exits_and_out_stays_lit) {
  const kesl_layout::result layout = all_shown();
  buttons->apply_layout(layout);
  buttons->enable_direction_buttons(true);
  // Going by these expectations, bit 0x01 lights N and 0x100 lights Up while S stays dark. Out is
  // lit whatever the mask, as the later check with a zero mask confirms.
  buttons->light_direction_buttons(0x01 | 0x100);
  EXPECT_TRUE(buttons->direction_button("N")->lit());
  EXPECT_TRUE(buttons->direction_button("Up")->lit());
  EXPECT_FALSE(buttons->direction_button("S")->lit());
  EXPECT_TRUE(buttons->direction_button("Out")->lit());
  buttons->light_direction_buttons(0);
  EXPECT_TRUE(buttons->direction_button("Out")->lit()) << "whatever the mask";
  const wxRect se = buttons->direction_button("SE")->GetRect();
  // The expected rectangle is measured from the block's tile origin in the layout, so if the tile
  // moves the buttons move with it.
  EXPECT_EQ(se, wxRect(layout.direction_buttons.r.x + 66, layout.direction_buttons.r.y + 99, 31, 31));

  press(buttons->direction_button("NE"));
  // NE runs "neast" as a player command.
  EXPECT_EQ(recorded, (runs{{"neast", origin::player}}));
  buttons->show_disconnected();
  press(buttons->direction_button("NE"));
  // After show_disconnected the direction buttons ignore clicks, so the count stays at one.
  EXPECT_EQ(recorded.size(), 1u) << "disabled while disconnected";
}

TEST_F(main_window_buttons_test, function_keys_take_one_to_eight_and_ignore_nine_to_twelve) {
  buttons->apply_layout(all_shown());
  buttons->enable_fkey_buttons(true);
  const std::string data = "Heal";
  // Indices 9, 12, 13 and 0 must all be ignored: none of slots one to eight gets text from them.
  for (int n : {9, 12, 13, 0}) buttons->setup_fkey_button(n, data.data(), data.size());
  for (int n = 1; n <= 8; ++n) EXPECT_FALSE(buttons->fkey_button(n)->text_set()) << n;
  buttons->setup_fkey_button(8, data.data(), data.size());
  EXPECT_EQ(buttons->fkey_button(8)->display_text(), "Heal");
  const wxRect f1 = buttons->fkey_button(1)->GetRect();
  const wxRect f2 = buttons->fkey_button(2)->GetRect();
  // F1 is expected to be 41 pixels wide and F2 to start 44 pixels after it, leaving three pixels
  // between neighbouring keys.
  EXPECT_EQ(f1.width, 46 - 5);
  EXPECT_EQ(f2.x - f1.x, 41 + 3);
  press(buttons->fkey_button(8));
  // Clicking F8 runs "f08", a name with two digits, as a player command.
  EXPECT_EQ(recorded, (runs{{"f08", origin::player}}));
}

TEST_F(main_window_buttons_test, a_popup_opens_with_its_commands_and_closes_by_its_close_box) {
  // Creating a popup makes a hidden window, a display for diverted text and a menu item labelled
  // with the popup's name; the first popup's item gets id 96.
  popups->create(popup_message("inventory", "Inventory", "inventory", "", 40, 12));
  kesl_popup_window* window = popups->window_of("inventory");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsShown());
  EXPECT_NE(popups->find_popup_display("inventory"), nullptr);
  EXPECT_EQ(popup_menu().FindItem(96)->GetItemLabel(), "inventory");

  popups->apply_layout(all_shown());
  // Pressing the button sends the open notice and then the popup's own command, both with server
  // origin. It also shows the window, checks the menu item and holds the button pressed.
  press(popups->button_of("inventory"));
  EXPECT_EQ(recorded, (runs{{"tesselwindow open inventory", origin::server}, {"inventory", origin::server}}));
  EXPECT_TRUE(window->IsShown());
  EXPECT_TRUE(popup_menu().FindItem(96)->IsChecked());
  EXPECT_EQ(popups->button_of("inventory")->state(), KESL_BUTTON_PRESSED);
  // Pending events are drained so the opening settles before Close is tried.
  drain_events();

  recorded.clear();
  // Closing through the close box hides the window rather than destroying it. It sends the close
  // notice, unchecks the item and releases the button, and window_of still returns the same
  // pointer.
  window->Close();
  drain_events();
  EXPECT_EQ(recorded, (runs{{"tesselwindow close inventory", origin::server}}));
  EXPECT_FALSE(window->IsShown());
  EXPECT_FALSE(popup_menu().FindItem(96)->IsChecked());
  EXPECT_EQ(popups->button_of("inventory")->state(), KESL_BUTTON_NORMAL);
  EXPECT_EQ(popups->window_of("inventory"), window) << "hidden, not destroyed";
}

TEST_F(main_window_buttons_test, stored_geometry_is_used_and_a_position_off_the_display_comes_back) {
  single_popup_window stored;
  stored.set_name("quests");
  // An x of 100000 lies off any display. When the window is opened it is expected back at x 48,
  // while the stored 300 by 200 size is kept.
  stored.x = 100000;
  stored.y = 30;
  stored.width = 300;
  stored.height = 200;
  config().store_popup_window(stored);
  popups->create(popup_message("quests", "Quest log"));
  kesl_popup_window* window = popups->window_of("quests");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetSize(), wxSize(300, 200));
  ASSERT_TRUE(popups->toggle_named("quests"));
  EXPECT_EQ(window->GetPosition().x, 48) << "x too near the edge";

  window->Move(120, 140);
  // record_geometry copies the window's current place and size into the configuration.
  popups->record_geometry();
  const single_popup_window recorded_place = config().find_popup_window("quests");
  EXPECT_EQ(recorded_place.x, 120);
  EXPECT_EQ(recorded_place.y, 140);
  EXPECT_EQ(recorded_place.width, window->GetSize().GetWidth());

  // After menu command 113, the stored entry reads zero for x and width and the open window sits
  // at (48, 48).
  popups->menu_command(113);
  const single_popup_window reset = config().find_popup_window("quests");
  EXPECT_EQ(reset.x, 0);
  EXPECT_EQ(reset.width, 0);
  EXPECT_EQ(window->GetPosition(), wxPoint(48, 48));
}

TEST_F(main_window_buttons_test, menu_items_find_their_popup_by_id_among_menu_only_ones) {
  popups->create(popup_message("a", "A"));
  // The "menuonly" option gives notes a menu item but no visible button. As the second popup
  // created it gets id 97, and the menu command still finds it even though its button is hidden.
  popups->create(popup_message("notes", "Notes", "notes", "menuonly"));
  popups->create(popup_message("c", "C"));
  popups->apply_layout(all_shown());
  EXPECT_FALSE(popups->button_of("notes")->IsShown()) << "menu-only";
  EXPECT_TRUE(popups->button_of("c")->IsShown());
  // Buttons are laid out newest first, so c sits to the left of a.
  EXPECT_LT(popups->button_of("c")->GetPosition().x, popups->button_of("a")->GetPosition().x) << "newest first";

  popups->menu_command(97);
  EXPECT_EQ(recorded, (runs{{"tesselwindow open notes", origin::server}, {"notes", origin::server}}));
  EXPECT_TRUE(popups->window_of("notes")->IsShown());

  recorded.clear();
  logged_in = false;
  // While logged out the digit shortcut does nothing. Once logged in, button 1 is c, the newest
  // shown button, with the menu-only popup passed over.
  popups->toggle_button(1);
  EXPECT_TRUE(recorded.empty()) << "Control + digit only in the game";
  logged_in = true;
  popups->toggle_button(1);
  EXPECT_EQ(recorded.front().command, "tesselwindow open c");
}

TEST_F(main_window_buttons_test, close_all_destroys_each_window_once_even_during_a_flash) {
  for (const char* name : {"one", "two"}) popups->create(popup_message(name, name));
  popups->apply_layout(all_shown());
  wxWeakRef<kesl_popup_window> window = popups->window_of("one");
  wxWeakRef<kesl_popup_button> button = popups->button_of("one");
  // A flash is started and one window is opened before close_all, so both are destroyed while
  // flashing and while showing.
  popups->flash_popup_buttons();
  ASSERT_TRUE(popups->toggle_named("one"));
  popups->close_all();
  drain_events();
  for (int i = 0; i < 5; i++) wxTheApp->ProcessIdle();  // top-level windows go at idle time
  // Flash timer ticks are run after destruction, so any flash still scheduled for the destroyed
  // button fires now; the weak references then confirm that both the window and the button are
  // gone.
  for (int i = 0; i < 25; ++i) kesl_tick_timers().run(newbie_flashable_button::flash_period_ms);
  EXPECT_FALSE(window);
  EXPECT_FALSE(button);
  // With the popup gone, find_popup_display returns null for its name, so its text falls back to
  // the main display.
  EXPECT_EQ(popups->find_popup_display("one"), nullptr) << "diverted text goes to the main display";
  EXPECT_EQ(popup_menu().GetMenuItemCount(), 1u);
  EXPECT_EQ(popup_menu().FindItemByPosition(0)->GetId(), 112);
  // close_all records geometry before destroying, so the window's opened x of 48 is stored.
  EXPECT_EQ(config().find_popup_window("one").x, 48) << "its geometry was recorded first";
  // A second close_all with no popups left must run without effect, and the next popup created
  // takes id 96 again.
  popups->close_all();
  popups->create(popup_message("one", "again"));
  EXPECT_NE(popup_menu().FindItem(96), nullptr) << "ids start over";
}

}  // namespace
