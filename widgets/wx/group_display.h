#pragma once
// The group panel: one row per member of the player's group, each with a
// name and three point bars, replaced whole whenever the server sends the
// group. It sizes itself to its rows, never taller than the screen.

#include <cstddef>
#include <vector>

#include "widgets/group_status.h"
#include "widgets/wx/embedded_window.h"

class wxMouseEvent;

class kesl_group_display : public kesl_embedded_window {
 public:
  explicit kesl_group_display(wxWindow* parent, wxWindowID id = wxID_ANY,
                              const wxString& name = "group display",
                              const wxPoint& position = wxDefaultPosition,
                              const wxSize& size = wxDefaultSize);

  // The "group" data: replaces the members, resizes, shows the panel (unless
  // the display setting is 0) and repaints. A bad first line empties and
  // hides the panel. Returns whether the panel's height changed.
  bool update(const char* data, std::size_t length);
  static bool parse_update_line(const char* line, std::size_t length, kesl_group_member& member) {
    return kesl_parse_group_line(line, length, member);
  }
  // Empties the list and hides the panel.
  void clear();
  // The height the current members need.
  int computed_height() const;

  // 1 child of the main window, 2 inside the main display (fills from the right).
  void set_placement_mode(int mode);
  // The group_status_display setting: 0 hidden, 1 vertical, 2 horizontal
  // rows; a panel holding members is shown at once when switched on.
  void set_display_mode(int mode);
  // "Bar Invert": the bars show the missing part.
  void set_inverted_bars(bool on);
  // Keep the bottom edge when the height changes (the panel grows upward).
  void set_grow_upward(bool on) { grow_upward_ = on; }
  // Cap on the height; 0 means the screen's height.
  void set_max_height(int height) { max_height_ = height; }

  const std::vector<kesl_group_member>& members() const { return members_; }
  const kesl_group_row_heights& row_heights() const { return rows_; }
  const kesl_group_style& style() const { return style_; }
  int display_mode() const { return display_mode_; }

  void interface_font_changed() override;
  void color_theme_changed() override { refresh(); }
  void resized(bool size_changed) override;
  void render(kesl_bitmap& bitmap) override;

 private:
  void measure_rows();
  // Takes the computed height; true when it changed.
  bool fit_height();
  void on_motion(wxMouseEvent& event);

  std::vector<kesl_group_member> members_;
  kesl_group_row_heights rows_;
  kesl_group_style style_;
  int display_mode_ = KESL_GROUP_VERTICAL;
  bool grow_upward_ = false;
  int max_height_ = 0;
};
