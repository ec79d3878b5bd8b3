#pragma once
// The map as the player sees it: the map window under a title bar ("  Map  ",
// "Combat!" or the area's name) inside a frame in the button theme's colour.
// The display owns the 20 ms timer that animates its map and the timer of its
// frame flash; both end with the display.

#include <string>

#include "core/tick_timer.h"
#include "widgets/automap_frame_paint.h"
#include "widgets/wx/automap_renderer.h"
#include "widgets/wx/embedded_window.h"

class kesl_automap_display : public kesl_embedded_window {
 public:
  // The timers come from `timers` (the application's service by default).
  kesl_automap_display(wxWindow* parent, kesl_automap_port* port, int cell_size,
                       const wxPoint& position = wxDefaultPosition,
                       kesl_tick_timer_service& timers = kesl_tick_timers());
  ~kesl_automap_display() override;

  kesl_automap_renderer* renderer() { return renderer_; }

  void set_area_name(const char* name);
  void set_combat();
  void clear_combat();
  // Title empty, combat off, map cleared.
  void clear();
  // The frame flashes white and black for 20 fires 200 ms apart.
  void start_flash();
  // The session state changed: title and map are drawn again for it.
  void session_changed();

  // Zoom, then the display and its map take the new size.
  void set_cell_size(int size);
  void zoom_in();
  void zoom_out();

  // The display's size for its map's cell size.
  wxSize display_size() const;
  const std::string& area_name() const { return area_name_; }
  bool combat() const { return combat_; }
  int flash_state() const { return flash_; }

  void resized(bool size_changed) override;
  void render(kesl_bitmap& bitmap) override;
  void color_theme_changed() override { refresh(); }
  void interface_font_changed() override { refresh(); }

  static constexpr int flash_fires = 20;
  static constexpr int flash_period_ms = 200;
  static constexpr int animation_period_ms = 20;

 private:
  static void on_animation_tick(void* self, tick_timer* timer);
  static void on_flash_tick(void* self, tick_timer* timer);
  void fit_to_map();

  kesl_automap_port* port_;
  kesl_automap_renderer* renderer_;
  kesl_tick_timer_service& timers_;
  tick_timer* animation_timer_;
  tick_timer* flash_timer_;
  std::string area_name_;
  bool combat_ = false;
  int flash_ = 0;
};
