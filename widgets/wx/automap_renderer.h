#pragma once
// The map window: paints the map widget's picture and turns pointer events
// into hovering and walking. All map behaviour lives in kesl_automap_view;
// the owner drives it through the calls below.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "widgets/automap_view.h"
#include "widgets/wx/embedded_window.h"

class wxMouseEvent;

class kesl_automap_renderer : public kesl_embedded_window {
 public:
  kesl_automap_renderer(wxWindow* parent, kesl_automap_port* port, int cell_size,
                        const wxPoint& position = wxDefaultPosition);

  void queue_socket_data(const char* data, size_t length);
  void display_socket_data(const char* data, size_t length);
  void set_exits(int mask);
  bool wall_bump(int direction);
  void clear_map();
  // Each resizes the window to the new widget size.
  void set_cell_size(int size);
  void zoom_in();
  void zoom_out();

  // Replaces the terrain table of every map and repaints them all. Entry i is
  // (main[i], unused[i], shade[i], light[i]), as many as the shortest list.
  static void set_terrain_table(const std::vector<uint32_t>& main, const std::vector<uint32_t>& unused,
                                const std::vector<uint32_t>& shade, const std::vector<uint32_t>& light);

  // One animation step of 20 ms; repaints when the picture changed.
  void animation_tick();

  kesl_automap_view& view() { return view_; }
  int widget_size() const { return view_.widget_size(); }

  void resized(bool size_changed) override;
  void render(kesl_bitmap& bitmap) override;
  void interface_font_changed() override { refresh(); }

 private:
  void on_enter(wxMouseEvent& event);
  void on_leave(wxMouseEvent& event);
  void on_motion(wxMouseEvent& event);
  void on_left_down(wxMouseEvent& event);
  void fit_to_cell_size();

  kesl_automap_view view_;
};
