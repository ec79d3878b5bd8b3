// The scrollback text control under a real toolkit (run under xvfb-run):
// text appended, scrolled back with the wheel until the frame shows the
// locked colours, followed again, selected with the mouse, addresses clicked
// and background flashes ticked.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "core/tick_timer.h"
#include "display/text_model_fixture.h"
#include "display/wx/clipboard.h"
#include "display/wx/textctrl.h"

#include "support/wx_test_environment.h"

namespace {

// gtest takes ownership of the environment and sets it up before any test runs; the pointer is
// kept only so the call runs at static initialisation.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new wx_test_environment);

// Each test gets a fresh 500 x 300 frame holding a 400 x 200 control, shown, so events and
// rendering go through a live window; destroying the frame in TearDown takes the child control
// with it.
class textctrl_widget : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "textctrl test", wxDefaultPosition, wxSize(500, 300));
    control = new kesl_textctrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
    frame->Show(true);
    // The tests take column 399 and row 199 as the control's far edges, so the size is set again
    // once the frame is shown.
    control->set_size(400, 200);
  }
  void TearDown() override { frame->Destroy(); }

  // Renders into the back buffer first, so the colour read reflects the model's state now, not the
  // last paint.
  kesl_color pixel(int x, int y) {
    control->render(control->back_buffer());
    const kesl_pixel p = control->back_buffer().GetPixel(x, y);
    return {p.r, p.g, p.b};
  }
  // Hands a synthetic event straight to the control's handlers, skipping the toolkit's input
  // queue; wheel is in units of 120, one notch each.
  void mouse(wxEventType type, int x, int y, bool left_down = false, int wheel = 0) {
    wxMouseEvent event(type);
    event.SetEventObject(control);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = left_down;
    event.m_wheelRotation = wheel;
    event.m_wheelDelta = 120;
    control->ProcessWindowEvent(event);
  }
  void append_lines(int from, int to) {
    for (int i = from; i < to; ++i) control->append_text(("line number " + std::to_string(i) + "\n").c_str());
  }
  // The y of the middle of a visible row counted from the bottom (0).
  int row_y(int from_bottom) {
    const kesl_text_model& m = control->model();
    // Bottom row's top edge plus half a line: with height 200, line height 14 and inset 2 it is
    // 200 - 14 - 2 - 1 + 7 = 190 for row 0 and 176 for row 1.
    return control->GetClientSize().GetHeight() - m.line_height() - m.inset() - 1 -
           from_bottom * m.line_height() + m.line_height() / 2;
  }

  wxFrame* frame = nullptr;
  kesl_textctrl* control = nullptr;
};

}  // namespace

TEST_F(textctrl_widget, scrolls_back_locks_and_follows_again) {
  const kesl_text_model& model = control->model();
  ASSERT_GT(model.line_height(), 1);
  ASSERT_GT(model.char_width('m'), 0);
  EXPECT_TRUE(control->is_scrollbar_shown());
  EXPECT_EQ(control->scroll_bar()->GetName(), "scrollBar");
  // The last pixel column of text; the scroll bar takes the columns to its right.
  const int text_right = model.text_area_width() - 1;
  EXPECT_LT(text_right, 399);  // the scroll bar takes its room at the right

  append_lines(0, 100);
  EXPECT_TRUE(control->is_following());
  EXPECT_EQ(model.view_position(), model.last_line());
  const kesl_color base = model.background();
  EXPECT_EQ(pixel(0, 0), base);  // the frame shows only while locked

  mouse(wxEVT_MOUSEWHEEL, 50, 50, false, 120);  // wheel away from the user
  EXPECT_FALSE(control->is_following());
  // One notch of 120 moves the view three lines back.
  EXPECT_EQ(model.last_line() - model.view_position(), 3u);
  const kesl_textctrl_frame& frame_colors = kesl_text_model::default_frame;
  // The locked frame: an outer ring at the corners (0,0) and (text_right,199), and an inner ring
  // one pixel in.
  EXPECT_EQ(pixel(0, 0), frame_colors.outer_locked);
  EXPECT_EQ(pixel(text_right, 199), frame_colors.outer_locked);
  EXPECT_EQ(pixel(1, 1), frame_colors.inner_locked);

  const size_t held = model.view_position();
  append_lines(100, 110);
  EXPECT_EQ(model.view_position(), held);  // new text does not move a locked view

  // A right click ends the lock and jumps back to the last line.
  mouse(wxEVT_RIGHT_DOWN, 50, 50);
  EXPECT_TRUE(control->is_following());
  EXPECT_EQ(model.view_position(), model.last_line());
  EXPECT_EQ(pixel(0, 0), base);

  // The thumb dragged to the top shows the first line on the top row.
  wxScrollEvent top(wxEVT_SCROLL_THUMBTRACK, control->scroll_bar()->GetId(), 0, wxVERTICAL);
  top.SetEventObject(control->scroll_bar());
  control->scroll_bar()->ProcessWindowEvent(top);
  EXPECT_EQ(model.view_position(), static_cast<size_t>(model.visible_rows() - 1));
  EXPECT_EQ(control->scroll_bar()->GetThumbPosition(), 0);
}

TEST_F(textctrl_widget, hiding_the_scroll_bar_rewraps_to_the_wider_area) {
  const int narrow = control->model().wrap_width();
  // Hiding the bar gives its width back to the text, so the text area becomes the full 400 pixels
  // and the text wraps wider.
  control->set_scrollbar_shown(false);
  EXPECT_FALSE(control->scroll_bar()->IsShown());
  EXPECT_GT(control->model().wrap_width(), narrow);
  EXPECT_EQ(control->model().text_area_width(), 400);
}

TEST_F(textctrl_widget, mouse_selection_is_copied_to_the_clipboard) {
  append_lines(0, 30);
  control->append_text("alpha beta gamma");
  const kesl_text_model& model = control->model();
  const int inset = model.inset();
  const int w = model.char_width('a');
  // "beta" takes columns 6 to 9 of "alpha beta gamma"; the extra pixel lands inside each
  // character's cell, and the character under the release point is selected too.
  mouse(wxEVT_LEFT_DOWN, inset + 6 * w + 1, row_y(0), true);   // on "beta"
  mouse(wxEVT_MOTION, inset + 9 * w + 1, row_y(0), true);
  mouse(wxEVT_LEFT_UP, inset + 9 * w + 1, row_y(0), false);
  ASSERT_TRUE(control->has_selection());
  std::string selected;
  ASSERT_TRUE(model.selection_text(&selected));
  EXPECT_EQ(selected, "beta");
  std::string clipboard;
  ASSERT_TRUE(get_clipboard_data(&clipboard));
  EXPECT_EQ(clipboard, "beta");
  EXPECT_FALSE(control->is_following());  // dragging locked the view

  // Right to left across the line end: one line end between the lines.
  mouse(wxEVT_LEFT_DOWN, inset + 1, row_y(0), true);
  // Row 1 holds "line number 29", the last of the 30 appended lines. Dragging up from column 0 of
  // the bottom row to column 5 there selects "number 29", the line end and the "a" under the press
  // point.
  mouse(wxEVT_MOTION, inset + 5 * w + 1, row_y(1), true);
  mouse(wxEVT_LEFT_UP, inset + 5 * w + 1, row_y(1), false);
  ASSERT_TRUE(model.selection_text(&selected));
  EXPECT_EQ(selected, "number 29\na");
}

TEST_F(textctrl_widget, holding_the_pointer_above_scrolls_the_selection_back) {
  append_lines(0, 100);
  const kesl_text_model& model = control->model();
  const size_t end = model.view_position();
  mouse(wxEVT_LEFT_DOWN, model.inset() + 1, row_y(0), true);
  mouse(wxEVT_MOTION, 10, -60, true);  // held above the control
  EXPECT_TRUE(control->has_selection());
  // Each run of the shared timers by the drag interval fires the drag tick once, which scrolls the
  // view back while the pointer stays above.
  for (int tick = 0; tick < 3; ++tick) kesl_tick_timers().run(kesl_textctrl::drag_tick_ms);
  const size_t rows_back = end - model.view_position();
  EXPECT_GT(rows_back, 3u);
  // More than one line per tick in all, but at most half a page per tick.
  EXPECT_LE(rows_back, 3u * static_cast<size_t>(model.half_page()));
  EXPECT_FALSE(control->is_following());
  // The selection reaches from the top edge (the top row, or the one
  // peeking in above it) to where it began.
  const size_t top_row = model.view_position() - (model.visible_rows() - 1);
  EXPECT_LE(model.selection_start().line, top_row);
  EXPECT_GE(model.selection_start().line, top_row - 1);
  // The end of the selection stays on the bottom line, where the press began.
  EXPECT_EQ(model.selection_end().line, end);

  mouse(wxEVT_MOTION, 10, row_y(2), true);  // back inside: the drag stops
  const size_t held = model.view_position();
  // Two further ticks with the pointer inside must leave the view where it is.
  kesl_tick_timers().run(kesl_textctrl::drag_tick_ms);
  kesl_tick_timers().run(kesl_textctrl::drag_tick_ms);
  EXPECT_EQ(model.view_position(), held);
  mouse(wxEVT_LEFT_UP, 10, row_y(2));
}

// A middle click with no handler and a lost capture in mid-drag each write a log line, and the
// lost capture also drops the selection.
TEST_F(textctrl_widget, middle_click_and_lost_capture_are_reported) {
  log_capture log;
  mouse(wxEVT_MIDDLE_DOWN, 10, 10);
  append_lines(0, 3);
  mouse(wxEVT_LEFT_DOWN, 10, row_y(1), true);
  mouse(wxEVT_MOTION, 60, row_y(1), true);
  ASSERT_TRUE(control->has_selection());
  wxMouseCaptureLostEvent lost(control->GetId());
  lost.SetEventObject(control);
  control->ProcessWindowEvent(lost);
  EXPECT_FALSE(control->has_selection());
  const std::string text = log.text();
  EXPECT_NE(text.find("kesl_textctrl::handle_middle_mouse_click() - no handler.\n"), std::string::npos);
  EXPECT_NE(text.find("kesl_textctrl::mouse_capture_lost_handler()\n"), std::string::npos);
  // Releases any pointer grab still held, so it does not outlast the test.
  if (control->HasCapture()) control->ReleaseMouse();
}

TEST_F(textctrl_widget, clicked_address_goes_to_the_handler) {
  std::vector<std::string> opened;
  control->set_url_handler([&](const char* url) { opened.push_back(url); });
  control->append_text("visit www.example.com today");
  const kesl_text_model& model = control->model();
  const int w = model.char_width('a');
  mouse(wxEVT_LEFT_DOWN, model.inset() + 10 * w + 1, row_y(0), true);
  ASSERT_EQ(opened, std::vector<std::string>{"www.example.com"});
  EXPECT_TRUE(control->has_selection());
  EXPECT_EQ(model.selection_start().offset, 6u);
  EXPECT_EQ(model.selection_end().offset, 20u);
  mouse(wxEVT_LEFT_UP, model.inset() + 10 * w + 1, row_y(0));  // swallowed

  // The setting is static and so shared by every control; it is switched back on at once so later
  // tests still link.
  kesl_textctrl::set_url_linking(false);
  mouse(wxEVT_LEFT_DOWN, model.inset() + 10 * w + 1, row_y(0), true);
  mouse(wxEVT_LEFT_UP, model.inset() + 10 * w + 1, row_y(0));
  kesl_textctrl::set_url_linking(true);
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(textctrl_widget, colour_flash_runs_on_the_tick_timer_and_ends_on_the_base) {
  // Expected trace: red 255 at once (with the base's blue replaced), 127 after one tick, then 0;
  // the blue of the base shows again once the flash is over.
  control->set_text_colors({255, 255, 255}, {0, 0, 30});
  control->parse_colorflash("ff0000 000000 2");
  EXPECT_EQ(pixel(100, 100), kesl_color(255, 0, 30 * 0));
  std::vector<int> reds;
  for (int tick = 0; tick < 6; ++tick) {
    kesl_tick_timers().run(kesl_color_flash_list::tick_ms);
    reds.push_back(pixel(100, 100).r);
  }
  EXPECT_EQ(reds, (std::vector<int>{127, 0, 0, 0, 0, 0}));
  EXPECT_EQ(pixel(100, 100), kesl_color(0, 0, 30));
  EXPECT_FALSE(control->model().flashing());
}

TEST_F(textctrl_widget, a_control_hidden_while_text_arrives_shows_its_bar_in_step_with_the_text) {
  control->Hide();
  append_lines(0, 100);
  // Handles the events queued while the control was hidden, before it is shown and the native bar
  // is compared with the model.
  wxTheApp->ProcessPendingEvents();
  control->Show();
  const kesl_text_model::scrollbar_values bar = control->model().scrollbar();
  ASSERT_GT(bar.range, 1);
  EXPECT_EQ(control->scroll_bar()->GetRange(), bar.range);
  EXPECT_EQ(control->scroll_bar()->GetThumbPosition(), bar.position);
}
