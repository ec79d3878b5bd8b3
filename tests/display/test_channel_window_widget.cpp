// The channel window as windows: "(no channel)" until the first message,
// tabs made in name order with their displays and tooltips, marks and
// clicks, the operations on the current tab, clearing, and the frame that
// joins a locked tab to its page.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <string>

#include "display/wx/channel_window.h"
#include "support/wx_test_environment.h"
#include "widgets/bitmap.h"

namespace {

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new wx_test_environment);

// Everything a display holds, one source line after the other.
std::string text_of(kesl_channel_display* display) {
  // Appends every source line with a '|' after it, so a model holding "a" and "b" gives "a|b|".
  // Tests can then search one string for text that spans the model.
  std::string out;
  const kesl_text_model& model = display->model();
  for (size_t i = 0; i < model.source_line_count(); ++i) {
    out += model.source_line_text(i);
    out += '|';
  }
  return out;
}

// Sends only a button-down, with no button-up, straight through the window's own handlers. The
// window is set as the event object so that a handler can tell which tab was pressed.
void left_press(wxWindow* window) {
  wxMouseEvent event(wxEVT_LEFT_DOWN);
  event.SetEventObject(window);
  window->ProcessWindowEvent(event);
}

class channel_window_test : public ::testing::Test {
 protected:
  // A new channel window stays hidden until it has a layout, so SetUp gives it a rectangle and
  // makes it visible before any test looks at what is shown.
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "channel window test", wxDefaultPosition, wxSize(640, 400));
    frame->Show();
    channels = std::make_unique<kesl_channel_window>(frame);
    channels->set_rect(0, 0, 600, 200);
    channels->set_visible(true);
  }
  // The channel window is released while its parent frame still exists. The frame's deletion is
  // deferred, so draining the events lets that deletion finish before the next test.
  void TearDown() override {
    channels.reset();
    frame->Destroy();
    drain_events();
  }
  // The text goes in as a pointer and a length, so it need not end in a NUL.
  void say(const std::string& channel, const std::string& text) {
    channels->display_tilde_text(channel, text.data(), text.size());
  }
  std::vector<std::string> tab_names() const {
    std::vector<std::string> out;
    for (auto* panel : channels->tabs()) out.push_back(panel->name());
    return out;
  }
  kesl_channel_window_panel* channel(const char* name) { return channels->find_channel(name); }
  // placeholder() returns a base pointer, so the cast is needed to reach its name, display and tab
  // button.
  kesl_channel_window_panel* placeholder() {
    return static_cast<kesl_channel_window_panel*>(channels->placeholder());
  }

  wxFrame* frame = nullptr;
  std::unique_ptr<kesl_channel_window> channels;
};

TEST_F(channel_window_test, before_the_first_message_only_no_channel_shows) {
  EXPECT_TRUE(channels->tabs().empty());
  ASSERT_NE(placeholder(), nullptr);
  EXPECT_EQ(placeholder()->name(), "(no channel)");
  EXPECT_TRUE(placeholder()->display()->IsShown());
  EXPECT_TRUE(placeholder()->tab_button()->IsShown());
  EXPECT_NE(text_of(placeholder()->display()).find("(Tabbed channel window - messages from other players will "
                                                   "appear here.)"),
            std::string::npos);
  EXPECT_EQ(placeholder()->display()->tooltip(),
            "There are no channels to display yet. When\nthere are, they will be displayed here.");
  EXPECT_EQ(channels->current_display(), placeholder()->display());

  // This second window is never given a rectangle or made visible, so it shows how every window
  // starts: hidden, with its placeholder display hidden too.
  kesl_channel_window hidden(frame);
  EXPECT_FALSE(hidden.visible()) << "a new window waits for its layout";
  EXPECT_FALSE(static_cast<kesl_channel_window_panel*>(hidden.placeholder())->display()->IsShown());
}

// One message to a new channel creates two tabs. "(all)" comes first in the name order and becomes
// current. "chat" is marked as holding unseen text, and the placeholder's tab disappears.
TEST_F(channel_window_test, the_first_message_makes_all_and_the_channel_tab) {
  say("chat", "hello");
  EXPECT_EQ(tab_names(), (std::vector<std::string>{"(all)", "chat"}));
  kesl_channel_window_panel* all = channel("(all)");
  kesl_channel_window_panel* chat = channel("chat");
  EXPECT_EQ(channels->current(), all);
  EXPECT_EQ(all->tab_button()->state(), KESL_BUTTON_NORMAL) << "current, unmarked";
  EXPECT_EQ(chat->tab_button()->state(), KESL_BUTTON_PRESSED) << "unseen text: the red label";
  EXPECT_TRUE(all->display()->IsShown());
  EXPECT_FALSE(chat->display()->IsShown());
  EXPECT_FALSE(placeholder()->tab_button()->IsShown());
  EXPECT_NE(text_of(chat->display()).find("Tabbed display for channel 'chat'.hello"), std::string::npos)
      << text_of(chat->display());
  EXPECT_NE(text_of(all->display()).find("Tabbed display for all channels combined.hello"), std::string::npos);
  EXPECT_EQ(chat->tab_button()->tooltip(), "Tabbed display for channel 'chat'.");
  EXPECT_EQ(chat->display()->GetName(), "chat");
  EXPECT_EQ(all->display()->tooltip(), "Display of all channels combined.");
  // Channel displays are children of the panel area, not of the channel window itself.
  EXPECT_EQ(chat->display()->GetParent(), channels->panel_area());

  // A name made of format specifiers appears in the tooltip as it stands.
  say("%s%n", "format");
  EXPECT_EQ(channel("%s%n")->tab_button()->tooltip(), "Tabbed display for channel '%s%n'.")
      << "a name is only ever an argument";
}

// A message sets the received flag on both the channel's display and the "(all)" display.
// Repainting leaves the flags set, and clear_received_flags resets them for the next block.
TEST_F(channel_window_test, received_flags_are_cleared_and_repainted_per_block) {
  say("chat", "one");
  EXPECT_TRUE(channel("chat")->display()->text_received());
  EXPECT_TRUE(channel("(all)")->display()->text_received());
  channels->repaint_received_channels();
  channels->clear_received_flags();
  EXPECT_FALSE(channel("chat")->display()->text_received());
  EXPECT_FALSE(channel("(all)")->display()->text_received());
}

TEST_F(channel_window_test, a_click_selects_a_tab_and_the_current_tab_operations_follow_it) {
  say("chat", "one\n");
  say("trade", "two\n");
  kesl_channel_window_panel* chat = channel("chat");
  // Pressing the tab button alone makes that tab current, unmarks it, shows its display and hides
  // the display of "(all)".
  left_press(chat->tab_button());
  EXPECT_EQ(channels->current(), chat);
  EXPECT_EQ(chat->tab_button()->state(), KESL_BUTTON_NORMAL);
  EXPECT_EQ(channels->current_display(), chat->display());
  EXPECT_TRUE(chat->display()->IsShown());
  EXPECT_FALSE(channel("(all)")->display()->IsShown());

  EXPECT_TRUE(channels->is_current_following());
  channels->set_current_following(false);
  EXPECT_FALSE(channels->is_current_following());
  EXPECT_TRUE(channel("(all)")->display()->is_following()) << "other tabs keep their own state";
  channels->set_current_following(true);
  EXPECT_TRUE(chat->display()->is_following());

  // The test sets a selection on the model so that clearing it through the window can be seen on
  // the display.
  chat->display()->model().set_selection_active(true);
  channels->clear_current_selection();
  EXPECT_FALSE(chat->display()->has_selection());

  // Text for the current tab leaves it unmarked, while "(all)" also receives the text and, not
  // being current, is marked.
  say("chat", "three\n");
  EXPECT_EQ(chat->tab_button()->state(), KESL_BUTTON_NORMAL) << "the current tab is never marked";
  EXPECT_EQ(channel("(all)")->tab_button()->state(), KESL_BUTTON_PRESSED);
}

TEST_F(channel_window_test, a_locked_tab_is_framed_and_joined_to_its_tab) {
  say("chat", "line\n");
  kesl_channel_window_panel* all = channel("(all)");
  kesl_channel_display* display = all->display();
  // The display is rendered once while following, to show that the frame colour is absent at
  // column 0.
  kesl_bitmap unlocked(display->GetClientSize().GetWidth(), display->GetClientSize().GetHeight());
  display->render(unlocked);
  const kesl_textctrl_frame& frame_record = display->model().frame();
  const kesl_pixel outer{static_cast<uint8_t>(frame_record.outer_locked.r),
                         static_cast<uint8_t>(frame_record.outer_locked.g),
                         static_cast<uint8_t>(frame_record.outer_locked.b), 255};
  EXPECT_NE(unlocked.GetPixel(0, 5), outer) << "no frame while following";

  channels->set_current_following(false);
  kesl_bitmap locked(unlocked.GetWidth(), unlocked.GetHeight());
  display->render(locked);
  const wxRect tab = all->tab_button()->GetRect();
  // This is the tab's left edge in the display's own coordinates: the tab's x minus the offsets of
  // the panel area and of the display.
  const int left = tab.x - channels->panel_area()->GetPosition().x - display->GetPosition().x;
  EXPECT_EQ(locked.GetPixel(0, 5), outer) << "framed while locked";
  const kesl_pixel black{0, 0, 0, 255};
  // For every row of the outer and inner frame widths, the columns 3 pixels in from the tab's left
  // edge and 1 pixel in from its right edge stay black. The frame is open where the tab joins its
  // page.
  for (int row = 0; row < frame_record.outer_width + frame_record.inner_width; ++row) {
    EXPECT_EQ(locked.GetPixel(left + 3, row), black) << "open under its tab, row " << row;
    EXPECT_EQ(locked.GetPixel(left + tab.width - 1, row), black);
  }
  EXPECT_EQ(locked.GetPixel(left + tab.width + 2, 0), outer) << "closed beside the tab";
}

TEST_F(channel_window_test, clearing_leaves_the_placeholder_until_the_next_message) {
  say("chat", "a");
  say("trade", "b");
  // Weak references become null when their windows are deleted, which is how the test proves that
  // removing the tabs destroyed their windows.
  wxWeakRef<wxWindow> chat_display = channel("chat")->display();
  wxWeakRef<wxWindow> chat_tab = channel("chat")->tab_button();
  channels->remove_all_tabs();
  EXPECT_FALSE(chat_display);
  EXPECT_FALSE(chat_tab);
  EXPECT_TRUE(channels->tabs().empty());
  EXPECT_TRUE(placeholder()->display()->IsShown());
  EXPECT_EQ(channels->current_display(), placeholder()->display());

  // With no tabs left, the current display is the placeholder's, so the following state set here
  // belongs to it.
  channels->set_current_following(false);
  EXPECT_FALSE(placeholder()->display()->is_following()) << "acts on the placeholder's display";
  EXPECT_FALSE(channels->is_current_following());

  // The next message rebuilds "(all)" plus only the channel it names, and "(all)" is current
  // again.
  say("trade", "again");
  EXPECT_EQ(tab_names(), (std::vector<std::string>{"(all)", "trade"}));
  EXPECT_EQ(channels->current(), channel("(all)"));
  EXPECT_FALSE(placeholder()->display()->IsShown());
}

TEST_F(channel_window_test, many_channels_stop_at_the_cap_and_the_parent_may_go_first) {
  // 70 distinct channels, "ch100" to "ch169", are more than the routing cap allows. The tab count
  // stops at one more than the cap, since "(all)" is among the tabs. Every tab button keeps a
  // width of at least 1 pixel.
  for (int i = 0; i < 70; ++i) say("ch" + std::to_string(100 + i), "x");
  EXPECT_EQ(channels->tabs().size(), kesl_channel_routing::max_channel_tabs + 1);
  for (auto* panel : channels->tabs()) EXPECT_GE(panel->tab_button()->GetSize().GetWidth(), 1);
  channels->swap_pages();
  // A message to a channel that already has a tab, sent after the pages are swapped, adds no tab.
  say("ch100", "on the other page");
  EXPECT_EQ(channels->tabs().size(), kesl_channel_routing::max_channel_tabs + 1);

  // The parent frame is destroyed while the channel window still exists. The later calls must then
  // run on a window whose parent is gone, and TearDown destroys the replacement frame.
  frame->Destroy();
  frame = new wxFrame(nullptr, wxID_ANY, "replacement");
  wxTheApp->ProcessIdle();  // top-level windows go at idle time
  channels->clear_received_flags();
  channels->repaint_received_channels();
  channels->remove_all_tabs();
}

}  // namespace
