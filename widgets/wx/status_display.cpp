/*
 * Runs the status display. The setters store values in values_ and repaint. set_parts and its
 * three shorthand setters change which parts are shown, then relayout() and refresh(). resized()
 * rebuilds layout_ from the back buffer size, parts_ and the font's measures. render() gathers
 * values, parts, layout, edge flags and flash state into one picture for
 * kesl_paint_status_display. layout_ depends on parts_, so every change of parts lays out again
 * before the repaint.
 */
#include "widgets/wx/status_display.h"

#include <wx/event.h>

#include <cstring>

#include "widgets/status_painter.h"

kesl_status_display::kesl_status_display(wxWindow* parent, wxWindowID id, const wxString& name,
                                         const wxPoint& position, const wxSize& size)
    : kesl_status_display_base(parent, id, name, position, size, 0) {
  Bind(wxEVT_MOTION, &kesl_status_display::on_motion, this);
  resized(true);
}

bool kesl_status_display::set_points(int hp, int max_hp, int mana, int max_mana, int move,
                                     int max_move) {
  kesl_status_display_values& v = values_;
  // When all six numbers match the stored ones, for example when the same points arrive twice,
  // nothing is stored or repainted and false is returned.
  if (v.hp == hp && v.max_hp == max_hp && v.mana == mana && v.max_mana == max_mana &&
      v.move == move && v.max_move == max_move)
    return false;
  v.hp = hp;
  v.max_hp = max_hp;
  v.mana = mana;
  v.max_mana = max_mana;
  v.move = move;
  v.max_move = max_move;
  refresh();
  return true;
}

void kesl_status_display::set_enemy(const char* name, int percent) {
  // A null or empty name stores the no_enemy text and a percent of -1, and the given percent is
  // ignored.
  if (!name || !*name) {
    values_.enemy_name = kesl_status_display_values::no_enemy;
    values_.enemy_hp_percent = -1;
  } else {
    // A longer name is cut to max_enemy_name bytes.
    values_.enemy_name.assign(name, strnlen(name, kesl_status_display_values::max_enemy_name));
    values_.enemy_hp_percent = percent;
  }
  refresh();
}

bool kesl_status_display::set_experience(const char* text) {
  // kesl_parse_experience reports whether a value changed. The repaint is skipped while the
  // experience part is hidden.
  const bool changed = kesl_parse_experience(text, values_.exp);
  if (changed && parts_.experience) refresh();
  return changed;
}

void kesl_status_display::set_parts(const kesl_status_display_parts& parts) {
  parts_ = parts;
  relayout();
  refresh();
}

void kesl_status_display::set_points_shown(bool on) {
  // Copies the parts, changes one flag and goes through set_parts, so it lays out and repaints
  // even when the flag already had that value.
  kesl_status_display_parts parts = parts_;
  parts.points = on;
  set_parts(parts);
}

void kesl_status_display::set_experience_shown(bool on) {
  kesl_status_display_parts parts = parts_;
  parts.experience = on;
  set_parts(parts);
}

void kesl_status_display::set_enemy_shown(bool on) {
  kesl_status_display_parts parts = parts_;
  parts.enemy = on;
  set_parts(parts);
}

void kesl_status_display::reset() {
  // Only the values return to their defaults; parts_ and layout_ are kept, and the widget is
  // hidden rather than repainted.
  values_ = kesl_status_display_values{};
  Hide();
}

void kesl_status_display::resized(bool) {
  const kesl_size size = back_buffer().GetSize();
  layout_ = kesl_layout_status_display(size.width, size.height, parts_, text_width(), text_height());
}

void kesl_status_display::render(kesl_bitmap& bitmap) {
  kesl_status_display_picture picture;
  // The picture points at values_ instead of holding a copy, so it is valid only during this call.
  picture.values = &values_;
  picture.parts = parts_;
  picture.layout = layout_;
  picture.edge_flags = edge_flags();
  picture.flash_state = flash_state();
  kesl_paint_status_display(bitmap, font(), picture);
}

void kesl_status_display::on_motion(wxMouseEvent& event) {
  // The tooltip depends on both coordinates and on which parts are laid out.
  const char* tip = kesl_status_display_tooltip(layout_, parts_, event.GetX(), event.GetY());
  if ((tip ? tip : "") != tooltip()) set_tooltip(tip);
  event.Skip();
}
