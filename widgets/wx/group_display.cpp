/*
 * Implements the group panel, which keeps the parsed members and paints them through the shared
 * group painter in the interface font. update replaces the list, refits the height and shows or
 * hides the panel according to the display mode. Interface font changes re-measure the row heights
 * and refit. Mouse motion maps the pointer's y to a member and changes the tooltip only when its
 * text differs.
 */
#include "widgets/wx/group_display.h"

#include <wx/event.h>
#include <wx/settings.h>

#include <string>

#include "widgets/themes.h"
#include "widgets/wx/font.h"

kesl_group_display::kesl_group_display(wxWindow* parent, wxWindowID id, const wxString& name,
                                       const wxPoint& position, const wxSize& size)
    : kesl_embedded_window(parent, id, name, position, size) {
  Bind(wxEVT_MOTION, &kesl_group_display::on_motion, this);
  // Leaving the window clears the tooltip so it does not stay up for a member no longer under the
  // pointer.
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
    set_tooltip(nullptr);
    event.Skip();
  });
}

bool kesl_group_display::update(const char* data, std::size_t length) {
  members_ = kesl_parse_group(data, length);
  // An empty parse hides the panel and reports no height change, whatever the height was.
  if (members_.empty()) {
    Hide();
    return false;
  }
  const bool changed = fit_height();
  // Display mode 0 stores the members but keeps the panel hidden.
  Show(display_mode_ != 0);
  refresh();
  return changed;
}

void kesl_group_display::clear() {
  members_.clear();
  Hide();
}

int kesl_group_display::computed_height() const {
  const int screen = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
  // The cap is max_height_ when positive, else the screen height, else 4096 when the screen metric
  // is not available.
  const int cap = max_height_ > 0 ? max_height_ : (screen > 0 ? screen : 4096);
  return kesl_group_panel_height(members_, rows_, cap);
}

bool kesl_group_display::fit_height() {
  const int height = computed_height();
  const wxRect rect = GetRect();
  if (height == rect.height) return false;
  // Growing upward keeps the bottom edge: y 100, height 50 and a new height of 80 give y 70, with
  // the bottom still at 150.
  if (grow_upward_)
    set_rect(rect.x, rect.y + rect.height - height, rect.width, height);
  else
    set_size(rect.width, height);
  return true;
}

void kesl_group_display::set_placement_mode(int mode) {
  style_.placement = mode;
  refresh();
}

void kesl_group_display::set_display_mode(int mode) {
  display_mode_ = mode;
  style_.orientation = mode == KESL_GROUP_VERTICAL ? KESL_GROUP_VERTICAL : KESL_GROUP_HORIZONTAL;
  // Switching the panel back on shows the group it already holds.
  Show(mode != 0 && !members_.empty());
  refresh();
}

void kesl_group_display::set_inverted_bars(bool on) {
  style_.inverted = on;
  refresh();
}

void kesl_group_display::measure_rows() {
  rows_ = kesl_group_row_heights_for(kesl_bitmap::MeasureText(kesl_interface_font(), "Abcdefg").height);
}

void kesl_group_display::interface_font_changed() {
  measure_rows();
  if (!members_.empty()) fit_height();
  refresh();
}

void kesl_group_display::resized(bool) { refresh(); }

void kesl_group_display::render(kesl_bitmap& bitmap) {
  // The frame colour is read from theme slot 0 on each render, so theme changes need only a
  // repaint.
  style_.frame = kesl_current_button_theme().colors[0];
  kesl_paint_group(bitmap, kesl_interface_font(), members_, rows_, style_);
}

void kesl_group_display::on_motion(wxMouseEvent& event) {
  const int index = kesl_group_member_at(members_, rows_, event.GetY());
  // A negative index means no member is under the pointer, which gives an empty tip.
  const std::string tip = index < 0 ? std::string() : kesl_group_tooltip(members_[index]);
  if (tip != tooltip()) set_tooltip(tip.c_str());
  event.Skip();
}
