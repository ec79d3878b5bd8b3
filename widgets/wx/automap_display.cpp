/*
 * Builds the map display around a renderer placed at (1, 22) inside it, and keeps the title state
 * (area name, combat, flash phase) that render() passes to kesl_paint_automap_display. Every
 * change to that state ends in refresh(), and every size change goes through fit_to_map, which
 * makes the renderer a square of its widget size and then sizes the display around it. Two timers
 * from the injected service drive the map animation and the frame flash, calling back through
 * static functions that get the display as their argument.
 */
#include "widgets/wx/automap_display.h"

#include "widgets/themes.h"
#include "widgets/wx/font.h"

kesl_automap_display::kesl_automap_display(wxWindow* parent, kesl_automap_port* port, int cell_size,
                                           const wxPoint& position, kesl_tick_timer_service& timers)
    : kesl_embedded_window(parent, wxID_ANY, "automap", position, wxSize(1, 1)),
      port_(port),
      renderer_(new kesl_automap_renderer(this, port, cell_size, wxPoint(1, 22))),
      timers_(timers),
      animation_timer_(timers.create(&kesl_automap_display::on_animation_tick, this)),
      flash_timer_(timers.create(&kesl_automap_display::on_flash_tick, this)) {
  // The base was created 1x1; only now, with the renderer built, can the real size be derived from
  // its widget size.
  fit_to_map();
  timers_.start(animation_timer_, animation_period_ms);
}

kesl_automap_display::~kesl_automap_display() {
  // The timers hold a pointer to this display: they go with it.
  timers_.destroy(animation_timer_);
  timers_.destroy(flash_timer_);
}

void kesl_automap_display::on_animation_tick(void* self, tick_timer*) {
  static_cast<kesl_automap_display*>(self)->renderer_->animation_tick();
}

void kesl_automap_display::on_flash_tick(void* self, tick_timer* timer) {
  auto* display = static_cast<kesl_automap_display*>(self);
  // The phase is derived from how many times the timer has fired out of flash_fires, so the
  // display keeps no counter of its own.
  display->flash_ = kesl_automap_flash_state(timer->fire_count, flash_fires);
  display->refresh();
}

void kesl_automap_display::set_area_name(const char* name) {
  // A null name gives an empty title.
  area_name_ = name != nullptr ? name : "";
  refresh();
}

void kesl_automap_display::set_combat() {
  combat_ = true;
  refresh();
}

void kesl_automap_display::clear_combat() {
  combat_ = false;
  refresh();
}

void kesl_automap_display::clear() {
  area_name_.clear();
  combat_ = false;
  renderer_->clear_map();
  refresh();
}

void kesl_automap_display::session_changed() {
  renderer_->refresh();
  refresh();
}

void kesl_automap_display::start_flash() { timers_.start(flash_timer_, flash_fires, flash_period_ms); }

void kesl_automap_display::set_cell_size(int size) {
  renderer_->set_cell_size(size);
  fit_to_map();
}

void kesl_automap_display::zoom_in() {
  renderer_->zoom_in();
  fit_to_map();
}

void kesl_automap_display::zoom_out() {
  renderer_->zoom_out();
  fit_to_map();
}

wxSize kesl_automap_display::display_size() const {
  const int map = renderer_->widget_size();
  return {kesl_automap_display_width(map), kesl_automap_display_height(map)};
}

void kesl_automap_display::fit_to_map() {
  const int map = renderer_->widget_size();
  // The renderer stays square, one pixel in from the left and below the title bar; the display's
  // width and height come from the same widget size, so the two cannot drift apart.
  renderer_->set_rect(1, 22, map, map);
  const wxSize size = display_size();
  set_size(size.GetWidth(), size.GetHeight());
}

void kesl_automap_display::resized(bool) { refresh(); }

void kesl_automap_display::render(kesl_bitmap& bitmap) {
  kesl_automap_title title;
  title.area_name = area_name_.c_str();
  title.combat = combat_;
  // Counts as logged in only when a port exists and reports session state 2.
  title.logged_in = port_ != nullptr && port_->session_state() == 2;
  title.flash = flash_;
  // colors[0] is the button theme's frame colour, read at each paint, so a theme change shows once
  // color_theme_changed refreshes.
  kesl_paint_automap_display(bitmap, kesl_interface_font(), title, kesl_current_button_theme().colors[0]);
}
