// The ANSI display windows under a real toolkit (run under xvfb-run): the
// frame drawn while following, coloured game text in the control, the reset
// code sized to the window, and the main window's hooks for clicked
// addresses, middle clicks, scroll-lock changes and docked widgets.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "display/ansi_palette.h"
#include "display/wx/ansi_display.h"

#include "support/wx_test_environment.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new wx_test_environment);

class ansi_display_widget : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from a shown 500 by 300 frame holding a 400 by 200 display at its origin,
    // and set_size hands that size to the display again once the frame is on screen.
    frame = new wxFrame(nullptr, wxID_ANY, "ansi display test", wxDefaultPosition, wxSize(500, 300));
    display = new kesl_main_ansi_display(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
    frame->Show(true);
    display->set_size(400, 200);
  }
  // Destroying the frame takes the display with it as a child window, so the fixture never deletes
  // display on its own.
  void TearDown() override { frame->Destroy(); }

  // Builds a mouse event by hand and runs it through the display's own handlers; the wheel delta
  // is fixed at 120, so a wheel value of 120 is one notch and left_down sets the held-button state
  // that a drag or click check reads.
  void mouse(wxEventType type, int x, int y, bool left_down = false, int wheel = 0) {
    wxMouseEvent event(type);
    event.SetEventObject(display);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = left_down;
    event.m_wheelRotation = wheel;
    event.m_wheelDelta = 120;
    display->ProcessWindowEvent(event);
  }
  // The text goes in with an explicit length, so escape bytes and any NUL in it reach the parser
  // as they are.
  void game_text(const std::string& text) { display->xdisplay_ansi_text(text.data(), text.size()); }
  // Renders into the back buffer before reading it, so the pixel reflects the model now and not an
  // earlier paint.
  kesl_color pixel(int x, int y) {
    display->render(display->back_buffer());
    const kesl_pixel p = display->back_buffer().GetPixel(x, y);
    return {p.r, p.g, p.b};
  }
  // The y of the middle of the bottom text row; for example a client height of 200, an inset of 4
  // and a line height of 16 give 200 - 4 - 1 - 8 = 187.
  int bottom_row_y() {
    const kesl_text_model& m = display->model();
    return display->GetClientSize().GetHeight() - m.inset() - 1 - m.line_height() / 2;
  }

  wxFrame* frame = nullptr;
  kesl_main_ansi_display* display = nullptr;
};

}  // namespace

TEST_F(ansi_display_widget, starts_white_on_black_with_the_frame_shown_while_following) {
  const kesl_text_model& model = display->model();
  EXPECT_EQ(model.foreground(), kesl_color(0xa0, 0xa0, 0xa0));
  EXPECT_EQ(model.base_background(), kesl_color(0, 0, 0));
  ASSERT_TRUE(model.is_following());
  EXPECT_TRUE(model.frame_visible());
  // The corner pixel is where the frame ring is drawn, so this grey shows the frame is really
  // painted while following.
  EXPECT_EQ(pixel(0, 0), kesl_color(128, 128, 128));  // the outer ring in its normal colour
}

TEST_F(ansi_display_widget, coloured_game_text_reaches_the_control) {
  // The semicolon ends the code after its first parameter, so "1" makes the text bold white and
  // "31m" shows as text; "0m" then gives normal a0a0a0 and "32m" green 00aa00, making three runs.
  game_text("\x1b[1;31mwarning\x1b[0m: \x1b[32mok\n");
  const kesl_text_model& model = display->model();
  std::vector<std::pair<std::string, kesl_color>> runs;
  model.for_each_run(0, [&](const char* t, size_t n, const kesl_color& c) {
    runs.emplace_back(std::string(t, n), c);
  });
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], std::make_pair(std::string("31mwarning"), kesl_color(255, 255, 255)));
  EXPECT_EQ(runs[1], std::make_pair(std::string(": "), kesl_color(0xa0, 0xa0, 0xa0)));
  EXPECT_EQ(runs[2], std::make_pair(std::string("ok\n"), kesl_color(0, 0xaa, 0)));
  EXPECT_TRUE(display->text_received());
}

TEST_F(ansi_display_widget, reset_code_feeds_twice_the_visible_rows_and_one) {
  game_text("old\n");
  const size_t before = display->model().row_count();
  const int rows = display->visible_rows();
  ASSERT_GT(rows, 1);
  // With, say, 10 visible rows the reset code adds 2 * 10 + 1 = 21 rows, pushing the old text out
  // of view.
  game_text("\x1b" "c");
  EXPECT_EQ(display->model().row_count(), before + static_cast<size_t>(2 * rows + 1));
}

TEST_F(ansi_display_widget, hooks_reach_the_main_window) {
  std::vector<std::string> calls;
  // The hooks are given in the order: open an address, paste on a middle click, report a
  // scroll-lock change.
  display->set_hooks({[&](const char* url) { calls.push_back(std::string("open ") + url); },
                      [&] { calls.push_back("paste"); }, [&] { calls.push_back("lock"); }});
  int layouts = 0;
  display->set_docked_layout([&] { ++layouts; });

  // Forty lines push the text past the visible area, so the address line below sits on the bottom
  // row.
  for (int i = 0; i < 40; ++i) display->display_text(("line " + std::to_string(i) + "\n").c_str());
  display->display_text("see www.example.com now");
  const kesl_text_model& model = display->model();
  // A press and release at one point a few characters into the bottom row land on the address
  // after "see " and must give exactly one open call.
  mouse(wxEVT_LEFT_DOWN, model.inset() + 6 * model.char_width('w') + 1, bottom_row_y(), true);
  mouse(wxEVT_LEFT_UP, model.inset() + 6 * model.char_width('w') + 1, bottom_row_y());
  // The middle click fires the paste hook, and the single wheel notch that follows fires the lock
  // hook.
  mouse(wxEVT_MIDDLE_DOWN, 10, 10);
  mouse(wxEVT_MOUSEWHEEL, 10, 10, false, 120);
  EXPECT_EQ(calls, (std::vector<std::string>{"open www.example.com", "paste", "lock"}));

  // Resizing the display runs the docked layout callback at least once.
  display->set_size(380, 180);
  EXPECT_GE(layouts, 1);
}

TEST_F(ansi_display_widget, resume_shows_held_text_at_the_end_while_staying_locked) {
  for (int i = 0; i < 40; ++i) display->display_text(("line " + std::to_string(i) + "\n").c_str());
  // Scrolling up three rows stops following; text held while suspended is added on resume as one
  // more row, the view is placed on the last line, and following stays off.
  display->scroll_up(3);
  ASSERT_FALSE(display->is_following());
  display->suspend_updates();
  game_text("\x1b[33mheld\n");
  const size_t rows_while_suspended = display->model().row_count();
  display->resume_updates();
  EXPECT_EQ(display->model().row_count(), rows_while_suspended + 1);
  EXPECT_EQ(display->model().view_position(), display->model().last_line());
  EXPECT_FALSE(display->is_following());
}

TEST_F(ansi_display_widget, debug_fill_writes_twenty_thousand_lines_straight_to_the_control) {
  display->display_text("kept\n");
  display->debug_fill();
  const kesl_text_model& model = display->model();
  size_t characters = 0;
  for (size_t i = 1; i < model.source_line_count(); ++i) characters += model.source_line_text(i).size();
  const std::string last(model.source_line_text(model.source_line_count() - 1));
  characters -= last.size();
  EXPECT_EQ(model.source_line_count(), 1u + 20000u + 1u);
  // The summary divides by 1000 with integer division: 123456 characters read "123456 characters
  // written (123 kb).\n".
  EXPECT_EQ(last, std::to_string(characters) + " characters written (" + std::to_string(characters / 1000) +
                      " kb).\n");
  // The words bypass the render list: it still holds only the first line.
  ASSERT_EQ(display->render_list().count(), 1u);
  EXPECT_STREQ(display->render_list().first()->text, "kept\n");
}

// Game text goes into the control's model a block at a time: the scroll bar
// still catches up with it on the next pass of the event loop.
TEST_F(ansi_display_widget, a_block_of_game_text_brings_the_scroll_bar_along) {
  std::string block;
  // Sixty lines, each with its own colour code cycling 31 to 37, all fed as one block.
  for (int i = 0; i < 60; ++i) block += "\x1b[3" + std::to_string(1 + i % 7) + "mline " + std::to_string(i) + "\n";
  game_text(block);
  // The scroll bar is brought up to date by queued events, so they are run before its values are
  // compared with the model's.
  wxTheApp->ProcessPendingEvents();
  const kesl_text_model::scrollbar_values bar = display->model().scrollbar();
  ASSERT_NE(display->scroll_bar(), nullptr);
  EXPECT_EQ(display->scroll_bar()->GetRange(), bar.range);
  EXPECT_EQ(display->scroll_bar()->GetThumbPosition(), bar.position);
  EXPECT_GT(bar.range, 60);
}

// The main display's line listener hears every completed line of a block in
// order, and may itself show or clear text while the block goes in.
TEST_F(ansi_display_widget, the_line_listener_hears_each_line_of_a_block_and_may_clear_the_display) {
  std::vector<std::string> heard;
  display->set_line_listener([&](const char* line) {
    heard.emplace_back(line);
    // The second heard line clears the display and the others each add "[heard]"; "one" and "two"
    // with the first "[heard]" are cleared, so only "three" and what follows remain.
    if (heard.size() == 2) display->clear_all();
    else display->display_text("[heard]\n");
  });
  game_text("one\n\x1b[31mtwo\nthree\npartial");
  EXPECT_EQ(heard, (std::vector<std::string>{"one", "two", "three"}));
  std::vector<std::string> rows;
  for (size_t row = 0; row < display->model().row_count(); ++row) rows.emplace_back(display->model().row_text(row));
  EXPECT_EQ(rows, (std::vector<std::string>{"three\n", "[heard]\n", "partial"}));
  EXPECT_EQ(display->unfinished_line(), "partial");
  // With no listener, further text only extends the unfinished line and nothing more is heard.
  display->set_line_listener(nullptr);
  game_text(" prompt");
  EXPECT_EQ(display->unfinished_line(), "partial prompt");
  EXPECT_EQ(heard.size(), 3u);
}
