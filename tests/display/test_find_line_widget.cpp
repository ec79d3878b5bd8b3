// The find line over a scrollback view under a real toolkit (run under
// xvfb-run): typing searches from the newest text back, Enter and
// Shift-Enter step, matches are highlighted and the view stays locked on the
// current one while more text floods in, Escape follows again.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "display/text_highlights.h"
#include "display/wx/accessible_name.h"
#include "display/wx/find_line.h"
#include "display/wx/textctrl.h"

#include "support/wx_test_environment.h"

namespace {

// Registered at static initialisation so the toolkit environment is in place before any fixture
// builds a window.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new wx_test_environment);

// Each test gets a shown frame holding a scrollback view of 100 lines and a find line attached to
// it, with hooks that record every found line, every notice and every close, so the tests can
// check what the find line reported.
class find_line_widget : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "find line test", wxDefaultPosition, wxSize(500, 300));
    view = new kesl_textctrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
    frame->Show(true);
    view->set_size(400, 200);
    find = new kesl_find_line(*view);
    // The hooks capture this fixture, so they write into found, notices and closed for as long as
    // the find line calls them.
    kesl_find_line::hooks hooks;
    hooks.found = [this](std::string_view line) { found.emplace_back(line); };
    hooks.not_found = [this](const std::string& notice) { notices.push_back(notice); };
    hooks.closed = [this] { ++closed; };
    find->set_hooks(std::move(hooks));
    // 100 lines; "gold" at lines 10 (in two colours) and 80 (twice).
    for (int i = 0; i < 100; ++i) {
      if (i == 10) {
        view->append_text("a go");
        view->set_text_colors({255, 255, 0}, {0, 0, 0});
        view->append_text("ld coin\n");
        view->set_text_colors({255, 255, 255}, {0, 0, 0});
      } else if (i == 80) {
        view->append_text("Gold and more GOLD\n");
      } else {
        view->append_text(("line number " + std::to_string(i) + "\n").c_str());
      }
    }
  }
  void TearDown() override { frame->Destroy(); }

  // Sends a key-down straight to the find field's own handlers, so Enter, Escape and the arrows
  // reach the find line without real keyboard focus; shift turns Enter into Shift-Enter.
  void key(int code, bool shift = false) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.SetEventObject(find->field());
    event.m_keyCode = code;
    event.m_shiftDown = shift;
    find->field()->ProcessWindowEvent(event);
  }
  // The background under the middle of byte `offset` of source line `line`,
  // which must be on screen.
  kesl_color background_at(size_t line, size_t offset) {
    // Renders into the back buffer first so the pixels read below show the current highlights.
    view->render(view->back_buffer());
    const kesl_text_model& m = view->model();
    const size_t row = m.row_of(line, offset);
    EXPECT_LE(row, m.view_position());
    // Rows count up from the bottom: view_position is the bottom visible row, so a row two above
    // it has from_bottom 2.
    const int from_bottom = static_cast<int>(m.view_position() - row);
    // The sum reduces to client height minus inset minus 3, moved up one line height per row above
    // the bottom; for the bottom row of a 200-pixel view with inset 2 that is y = 195, the lowest
    // pixel row inside that glyph cell.
    const int y = view->GetClientSize().GetHeight() - m.line_height() - m.inset() - 1 -
                  from_bottom * m.line_height() + m.line_height() - 2;
    // x starts at the inset, adds the width of each byte before offset within its wrapped row,
    // then half the width of the target byte, landing mid-cell; offset minus the row's source
    // start is the byte's index in the row text.
    int x = m.inset();
    const std::string_view text = m.row_text(row);
    for (size_t k = 0; k < offset - m.row_source(row).start; ++k) x += m.char_width(static_cast<unsigned char>(text[k]));
    x += m.char_width(static_cast<unsigned char>(text[offset - m.row_source(row).start])) / 2;
    // The bottom pixel row of a glyph cell is background in every font.
    const kesl_pixel p = view->back_buffer().GetPixel(x, y);
    return {p.r, p.g, p.b};
  }
  // A line counts as on screen when the row holding its first byte is within visible_rows of the
  // bottom row: with view_position 99 and 10 visible rows, rows 90 to 99 qualify.
  bool on_screen(size_t line) const {
    const kesl_text_model& m = view->model();
    const size_t row = m.row_of(line, 0);
    return row <= m.view_position() && m.view_position() - row < static_cast<size_t>(m.visible_rows());
  }

  wxFrame* frame = nullptr;
  kesl_textctrl* view = nullptr;
  kesl_find_line* find = nullptr;
  std::vector<std::string> found;
  std::vector<std::string> notices;
  int closed = 0;
};

using match = kesl_search_match;

}  // namespace

TEST_F(find_line_widget, finds_the_newest_match_first_and_steps_both_ways) {
  // background_at picks a pixel row from the line height, which needs cells taller than one pixel.
  ASSERT_GT(view->model().line_height(), 1);
  find->open("gold");
  EXPECT_TRUE(find->is_open());
  EXPECT_EQ(find->field()->GetValue(), "gold");
  EXPECT_EQ(find->search().current(), (match{80, 14, 4}));
  EXPECT_FALSE(view->is_following());
  EXPECT_TRUE(view->model().is_locked());
  EXPECT_TRUE(on_screen(80));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.back(), "Gold and more GOLD");

  // The current match in its colour, the other one on screen in the match colour.
  EXPECT_EQ(background_at(80, 15), kesl_search_highlighter::current_background);
  // Column 1 is inside the other "Gold" on the same line; column 6 is inside "and", outside every
  // match, so it keeps the plain background.
  EXPECT_EQ(background_at(80, 1), kesl_search_highlighter::match_background);
  EXPECT_EQ(background_at(80, 6), view->model().background());

  key(WXK_RETURN);
  EXPECT_EQ(find->search().current(), (match{80, 0, 4}));
  key(WXK_RETURN);
  EXPECT_EQ(find->search().current(), (match{10, 2, 4}));  // across the colour change
  EXPECT_TRUE(on_screen(10));
  EXPECT_FALSE(on_screen(80));
  EXPECT_EQ(background_at(10, 3), kesl_search_highlighter::current_background);
  EXPECT_EQ(found.back(), "a gold coin");

  key(WXK_RETURN);  // nothing older: the match stays, the line says so
  EXPECT_EQ(find->search().current(), (match{10, 2, 4}));
  EXPECT_EQ(find->notice(), kesl_find_line::no_more_notice);
  EXPECT_EQ(notices, std::vector<std::string>{kesl_find_line::no_more_notice});

  key(WXK_RETURN, true);  // Shift-Enter: newer
  EXPECT_EQ(find->search().current(), (match{80, 0, 4}));
  // A successful step clears the notice left by the failed one.
  EXPECT_EQ(find->notice(), "");
  // Up steps older and Down newer, the same as Enter and Shift-Enter.
  key(WXK_UP);
  EXPECT_EQ(find->search().current(), (match{10, 2, 4}));
  key(WXK_DOWN);
  EXPECT_EQ(find->search().current(), (match{80, 0, 4}));
}

TEST_F(find_line_widget, stays_on_its_match_while_a_flood_arrives_and_finds_in_the_new_text) {
  find->open("gold");
  key(WXK_RETURN);
  key(WXK_RETURN);
  ASSERT_EQ(find->search().current(), (match{10, 2, 4}));
  // Recorded so the flood can be shown not to move the locked view.
  const size_t view_before = view->model().view_position();
  for (int i = 0; i < 2000; ++i) view->append_text(i == 1500 ? "fresh GOLD here\n" : "flood line\n");
  EXPECT_EQ(view->model().view_position(), view_before);
  EXPECT_TRUE(on_screen(10));
  // Down steps newer through the old matches and then reaches the one in the flood, scrolling the
  // view to it.
  key(WXK_DOWN);
  EXPECT_EQ(find->search().current(), (match{80, 0, 4}));
  key(WXK_DOWN);
  EXPECT_EQ(find->search().current(), (match{80, 14, 4}));
  key(WXK_DOWN);
  EXPECT_EQ(find->search().current(), (match{1600, 6, 4}));
  EXPECT_TRUE(on_screen(1600));
  EXPECT_EQ(background_at(1600, 7), kesl_search_highlighter::current_background);
}

TEST_F(find_line_widget, typing_searches_and_escape_follows_again) {
  find->open();
  EXPECT_TRUE(find->is_open());
  EXPECT_TRUE(view->is_following());  // nothing to search yet
  find->field()->SetValue("silver");  // as typing it would
  EXPECT_FALSE(find->search().current());
  EXPECT_EQ(find->notice(), kesl_find_line::not_found_notice);
  EXPECT_TRUE(view->is_following());
  // Matching ignores case, so "COIN" finds "coin" at column 7 of "a gold coin".
  find->field()->SetValue("COIN");
  EXPECT_EQ(find->search().current(), (match{10, 7, 4}));
  EXPECT_EQ(find->notice(), "");
  EXPECT_TRUE(view->model().is_locked());

  // The field carries an accessible name and a text role for screen readers.
  EXPECT_EQ(kesl_accessible_name(find->field()), "Find in scrollback");
  EXPECT_EQ(kesl_accessible_role(find->field()), "text");

  key(WXK_ESCAPE);
  EXPECT_FALSE(find->is_open());
  EXPECT_FALSE(find->search().active());
  EXPECT_TRUE(view->is_following());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(view->model().highlighters().empty());
}
