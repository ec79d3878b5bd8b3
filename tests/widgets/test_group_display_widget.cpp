// The group panel as a window: it takes the group data, sizes itself to its
// rows (upward when asked, never beyond its cap), hides on bad data or when
// switched off, follows font changes, frames itself in the button theme and
// names the member under the pointer.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>

#include "pixel_picture.h"
#include "widgets/themes.h"
#include "widgets/wx/font.h"
#include "widgets/wx/group_display.h"
#include "wx_environment.h"

namespace {

// Bob has no mark, so he is a full row; "-Pet-" starts with a dash, so Pet is a compact row of
// kind 2 whose name drops both dashes.
const std::string two_members = "10 10 20 20 30 30 Bob\n5 10 5 10 5 10 -Pet-\n";

class group_display_test : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "group display test", wxDefaultPosition, wxSize(400, 500));
    frame->Show();
    // The panel starts 120 by 20; the data changes only its height, and the width stays 120 in
    // every check below.
    group = new kesl_group_display(frame, wxID_ANY, "group display", wxPoint(10, 10), wxSize(120, 20));
  }
  void TearDown() override {
    frame->Destroy();
    // wxFrame::Destroy only schedules the deletion, so pending events are run here and the frame
    // is gone before the next test builds its own.
    drain_events();
  }
  // The checks below read the result as whether the update changed the panel: true for new rows,
  // false for repeated data and for data that fails to parse.
  bool update(const std::string& data) { return group->update(data.data(), data.size()); }
  wxFrame* frame = nullptr;
  kesl_group_display* group = nullptr;
};

TEST_F(group_display_test, data_replaces_the_members_and_fits_the_height) {
  EXPECT_TRUE(update(two_members));
  EXPECT_TRUE(group->IsShown());
  ASSERT_EQ(group->members().size(), 2u);
  EXPECT_EQ(group->members()[1].name, "Pet");
  // The height is 7 plus each row's height plus one pixel per member: 7 + 24 (Bob) + 13 (Pet) + 2
  // = 46.
  EXPECT_EQ(group->computed_height(), 7 + 24 + 13 + 2);  // rows before a font change
  EXPECT_EQ(group->GetSize(), wxSize(120, 46));
  EXPECT_FALSE(update(two_members)) << "same rows, same height";

  // The third word is not a number, so no member parses; the panel hides and drops the members it
  // held.
  EXPECT_FALSE(update("10 20 Fred 1 2 3"));
  EXPECT_FALSE(group->IsShown());
  EXPECT_TRUE(group->members().empty());

  EXPECT_TRUE(update("1 1 1 1 1 1 Solo"));
  // clear() ends in the same state as failing data: hidden with no members.
  group->clear();
  EXPECT_FALSE(group->IsShown());
  EXPECT_TRUE(group->members().empty());
}

TEST_F(group_display_test, switched_off_it_keeps_the_members_but_stays_hidden) {
  // Switching the display on does not show an empty panel.
  group->set_display_mode(KESL_GROUP_VERTICAL);
  EXPECT_FALSE(group->IsShown()) << "nothing to show yet";
  // Mode 0 switches the panel off; data still arrives and is kept, as the next check shows.
  group->set_display_mode(0);
  update(two_members);
  EXPECT_EQ(group->members().size(), 2u);
  EXPECT_FALSE(group->IsShown());
  // The mode that switches it back on is also kept as the style's orientation.
  group->set_display_mode(KESL_GROUP_HORIZONTAL);
  EXPECT_TRUE(group->IsShown()) << "switched on, it shows the group it holds";
  EXPECT_EQ(group->style().orientation, KESL_GROUP_HORIZONTAL);
}

TEST_F(group_display_test, growing_upward_keeps_the_bottom_edge_and_the_cap_holds) {
  // The bottom edge is at 300 + 20 = 320.
  group->set_rect(10, 300, 120, 20);
  group->set_grow_upward(true);
  update(two_members);
  // Growing upward keeps the bottom at 320, so the new 46-pixel height moves the top to 320 - 46 =
  // 274.
  EXPECT_EQ(group->GetRect(), wxRect(10, 274, 120, 46));
  std::string many;
  // A hundred full rows would need about 7 + 100 × 24 + 100 pixels, far past the 200 cap set
  // below.
  for (int i = 0; i < 100; ++i) many += "1 1 1 1 1 1 Member" + std::to_string(i) + "\n";
  group->set_grow_upward(false);
  group->set_max_height(200);
  update(many);
  EXPECT_EQ(group->members().size(), 100u);
  EXPECT_EQ(group->GetSize().GetHeight(), 200);
}

TEST_F(group_display_test, row_heights_follow_the_interface_font) {
  update(two_members);
  kesl_set_interface_font_size(14);
  // t is the measured height of the interface font at size 14, the value the row heights below
  // derive from.
  const int t = kesl_bitmap::MeasureText(kesl_interface_font(), "Abcdefg").height;
  const kesl_group_row_heights rows = group->row_heights();
  const int height = group->GetSize().GetHeight();
  // The font size is set back to 9 before the checks, so a failing check cannot leave the larger
  // font for later tests.
  kesl_set_interface_font_size(9);
  // Full rows are two text lines less 6 and compact rows one line less 2: at t = 14 that gives 22
  // and 12.
  EXPECT_EQ(rows.full, 2 * t - 6);
  EXPECT_EQ(rows.compact, t - 2);
  // The window resized with the new rows: 7 + full + compact + one pixel for each of the two
  // members.
  EXPECT_EQ(height, 7 + rows.full + rows.compact + 2);
}

TEST_F(group_display_test, frame_takes_the_button_theme_and_the_tooltip_names_the_member) {
  update(two_members);
  set_button_theme_color(KESL_THEME_RED);
  // The check waits for a first real paint and then paints once more, so the back buffer holds the
  // red theme and not an earlier picture.
  ASSERT_TRUE(run_events_until([&] { return group->painted_once(); }));
  group->paint_now();
  // Column 0 is the panel frame, drawn in the first colour of the current button theme.
  EXPECT_EQ(color_at(group->back_buffer(), 0, 10), kesl_current_button_theme().colors[0]);
  set_button_theme_color(KESL_THEME_GREY);

  wxMouseEvent motion(wxEVT_MOTION);
  // y 10 lies inside Bob's full row, the first row of the panel.
  motion.m_x = 50;
  motion.m_y = 10;
  group->ProcessWindowEvent(motion);
  EXPECT_EQ(group->tooltip(), "Status for group member 'Bob'.");
  // y 45 is the last pixel of the 46-pixel panel, below every row, so no member is named and the
  // tooltip is empty.
  motion.m_y = 45;
  group->ProcessWindowEvent(motion);
  EXPECT_EQ(group->tooltip(), "");
}

}  // namespace
