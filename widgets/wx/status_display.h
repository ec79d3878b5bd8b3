#pragma once
// The status display: the player's hit points, mana and movement as bars
// with numbers, the experience towards the next level and the opponent's
// health. Whoever receives the server's data drives it through the setters
// below; it keeps its own values, lays itself out on every resize and shows
// a tooltip for the bar under the pointer.

#include "widgets/status_layout.h"
#include "widgets/status_values.h"
#include "widgets/wx/status_display_base.h"

class wxMouseEvent;

class kesl_status_display : public kesl_status_display_base {
 public:
  explicit kesl_status_display(wxWindow* parent, wxWindowID id = wxID_ANY,
                               const wxString& name = "status display",
                               const wxPoint& position = wxDefaultPosition,
                               const wxSize& size = wxDefaultSize);

  // Stores the points; repaints and returns true only when one changed.
  bool set_points(int hp, int max_hp, int mana, int max_mana, int move, int max_move);
  // The opponent; an empty or null name means none: "(no enemy)" at -1 %.
  void set_enemy(const char* name, int percent);
  // The "xpp" data: up to eight values, kept largest first. Repaints when a
  // value changed and experience is shown; returns whether one changed.
  bool set_experience(const char* text);

  // Which parts are shown (points, experience, enemy row); lays out again.
  void set_parts(const kesl_status_display_parts& parts);
  const kesl_status_display_parts& parts() const { return parts_; }
  void set_points_shown(bool on);
  void set_experience_shown(bool on);
  void set_enemy_shown(bool on);

  // The values themselves, for an owner that fills them directly; call
  // refresh() after changing them.
  kesl_status_display_values& values() { return values_; }
  const kesl_status_layout& layout() const { return layout_; }

  // Back to the reset values, and hidden (on disconnect).
  void reset();

  void resized(bool size_changed) override;
  void render(kesl_bitmap& bitmap) override;

 private:
  void on_motion(wxMouseEvent& event);

  kesl_status_display_values values_;
  kesl_status_display_parts parts_;
  kesl_status_layout layout_;
};
