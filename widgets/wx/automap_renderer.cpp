/*
 * Wraps a kesl_automap_view in a window. Each data, exit, zoom or pointer call goes to the view
 * and, when the picture may have changed, is followed by refresh(); render() lets the view paint
 * the back buffer in the interface font. Size changes go through fit_to_cell_size, which makes the
 * window a square of the view's widget size. The mouse handlers call event.Skip(), so the events
 * still reach other handlers.
 */
#include "widgets/wx/automap_renderer.h"

#include <wx/event.h>

#include "core/random.h"
#include "widgets/wx/font.h"

kesl_automap_renderer::kesl_automap_renderer(wxWindow* parent, kesl_automap_port* port, int cell_size,
                                             const wxPoint& position)
    : kesl_embedded_window(parent, wxID_ANY, "automap renderer", position,
                           wxSize(kesl_automap_view::widget_size_for(cell_size), kesl_automap_view::widget_size_for(cell_size))),
      view_(port, cell_size) {
  fit_to_cell_size();
  Bind(wxEVT_ENTER_WINDOW, &kesl_automap_renderer::on_enter, this);
  Bind(wxEVT_LEAVE_WINDOW, &kesl_automap_renderer::on_leave, this);
  Bind(wxEVT_MOTION, &kesl_automap_renderer::on_motion, this);
  Bind(wxEVT_LEFT_DOWN, &kesl_automap_renderer::on_left_down, this);
}

void kesl_automap_renderer::queue_socket_data(const char* data, size_t length) {
  view_.queue_socket_data(data, length);
  refresh();
}

void kesl_automap_renderer::display_socket_data(const char* data, size_t length) {
  view_.display_socket_data(data, length);
  refresh();
}

void kesl_automap_renderer::set_exits(int mask) {
  view_.set_exits(mask);
  refresh();
}

bool kesl_automap_renderer::wall_bump(int direction) {
  const bool bumped = view_.wall_bump(direction);
  // Repaints only when the view reports a bump; the result goes back to the caller either way.
  if (bumped) refresh();
  return bumped;
}

void kesl_automap_renderer::clear_map() {
  view_.clear_map();
  refresh();
}

void kesl_automap_renderer::set_cell_size(int size) {
  view_.set_cell_size(size);
  fit_to_cell_size();
}

void kesl_automap_renderer::zoom_in() {
  view_.zoom_in();
  fit_to_cell_size();
}

void kesl_automap_renderer::zoom_out() {
  view_.zoom_out();
  fit_to_cell_size();
}

void kesl_automap_renderer::fit_to_cell_size() {
  set_size(view_.widget_size(), view_.widget_size());
  refresh();
}

void kesl_automap_renderer::set_terrain_table(const std::vector<uint32_t>& main,
                                              const std::vector<uint32_t>& unused,
                                              const std::vector<uint32_t>& shade,
                                              const std::vector<uint32_t>& light) {
  // The terrain table is shared by every view, so all renderers in the registry are repainted, not
  // only this one; the dynamic_cast picks the renderers out of all embedded windows.
  kesl_automap_terrain().set(main, unused, shade, light);
  for (kesl_embedded_window* window : registry_snapshot())
    if (auto* renderer = dynamic_cast<kesl_automap_renderer*>(window)) renderer->refresh();
}

void kesl_automap_renderer::animation_tick() {
  // The view gets Random::rnd as its random source and reports whether anything changed, so a tick
  // that changes nothing asks for no repaint.
  if (view_.tick([](int n) { return Random::rnd(n); })) refresh();
}

void kesl_automap_renderer::resized(bool) { refresh(); }

void kesl_automap_renderer::render(kesl_bitmap& bitmap) { view_.paint(bitmap, kesl_interface_font()); }

void kesl_automap_renderer::on_enter(wxMouseEvent& event) {
  // The position is passed on entry too, so the view knows where the pointer is before the first
  // motion arrives.
  if (view_.set_pointer_inside(true)) refresh();
  view_.pointer_moved(event.GetX(), event.GetY());
  event.Skip();
}

void kesl_automap_renderer::on_leave(wxMouseEvent& event) {
  if (view_.set_pointer_inside(false)) refresh();
  event.Skip();
}

void kesl_automap_renderer::on_motion(wxMouseEvent& event) {
  // Some platforms send no enter event before the first motion.
  bool changed = view_.set_pointer_inside(true);
  // Uses |= rather than ||, so pointer_moved always runs, even when the inside flag already
  // changed.
  changed |= view_.pointer_moved(event.GetX(), event.GetY());
  if (changed) refresh();
  event.Skip();
}

void kesl_automap_renderer::on_left_down(wxMouseEvent& event) {
  // The view decides what a press does; no repaint is asked for here.
  view_.pointer_pressed(event.GetX(), event.GetY());
  event.Skip();
}
