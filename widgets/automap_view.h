#pragma once
// The map widget without its window: the parsed grid and its picture, the
// slide and effect animation with the queue of maps that arrive during one,
// the exits and the compass under the pointer, and the painting of the whole
// widget onto a bitmap. The window class feeds it events and paints what it
// draws.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "widgets/automap_map.h"
#include "widgets/automap_port.h"
#include "widgets/automap_terrain.h"
#include "widgets/bitmap.h"
#include "widgets/glyph_table.h"

// Compass directions of the pointer, numbered as the words below.
enum kesl_automap_heading : int {
  KESL_HEADING_NONE = 0,
  KESL_HEADING_EAST = 1,
  KESL_HEADING_SOUTHEAST,
  KESL_HEADING_SOUTH,
  KESL_HEADING_SOUTHWEST,
  KESL_HEADING_WEST,
  KESL_HEADING_NORTHWEST,
  KESL_HEADING_NORTH,
  KESL_HEADING_NORTHEAST,
  KESL_HEADING_DOWN,
  KESL_HEADING_UP,
};
// "east", ..., "up"; null for KESL_HEADING_NONE or an unknown number.
const char* kesl_automap_heading_word(int heading);
// The exits-mask bit of a heading (north 0x1 ... down 0x200); 0 for none.
int kesl_automap_heading_exit_bit(int heading);

// The direction under the pointer at (x, y) of a widget `widget_size` square
// with cell size s: up and down in the corners of the right-hand strip, none
// near the centre, else the nearest of the eight compass directions.
int kesl_automap_heading_at(int x, int y, int widget_size, int cell_size);

// The seven corners of a compass arrow of size z pointing `degrees`
// clockwise from straight up, relative to its position.
struct kesl_arrow_points {
  kesl_point points[7];
};
kesl_arrow_points kesl_automap_arrow_points(double degrees, int size);

class kesl_automap_view {
 public:
  static constexpr int min_cell_size = 5;
  // The largest odd cell size below the cap of 400.
  static constexpr int max_cell_size = 399;
  static constexpr size_t max_queued_bytes = 4079;
  static constexpr size_t max_queued_maps = 100;

  explicit kesl_automap_view(kesl_automap_port* port = nullptr, int cell_size = 9);

  void set_port(kesl_automap_port* port) { port_ = port; }
  bool logged_in() const { return port_ != nullptr && port_->session_state() == 2; }

  // --- map data ---

  // Shows the map at once when nothing moves; else it waits its turn.
  void queue_socket_data(const char* data, size_t length);
  // Parses and shows a map and starts its slide and effect.
  void display_socket_data(const char* data, size_t length);
  void set_exits(int mask) { exits_ = mask; }
  int exits() const { return exits_; }
  // A failed walk in direction 0..7 jolts the map when it stands still, and
  // asks the owner for the bump sound. Returns whether it did.
  bool wall_bump(int direction);
  // Empties the grid and the queue, stops the animation.
  void clear_map();

  // --- size ---

  // Odd, within 5..399. Each reports the new size to the owner.
  void set_cell_size(int size);
  void zoom_in() { set_cell_size(cell_size_ + 2); }
  void zoom_out() { set_cell_size(cell_size_ - 2); }
  int cell_size() const { return cell_size_; }
  // The side of the square widget: 18 cells and a little.
  int widget_size() const { return 18 * cell_size_ + 3; }
  static int widget_size_for(int cell_size) { return 18 * cell_size + 3; }

  // --- animation ---

  // Whether a slide, an effect or queued maps keep the animation going.
  bool animating() const { return running_; }
  bool moving() const { return offset_.x != 0 || offset_.y != 0 || effect_counter_ != 0; }
  // One animation step; `rnd(3)` gives 1..3. Returns whether the picture
  // changed and wants a repaint.
  bool tick(const std::function<int(int)>& rnd);

  // --- pointer ---

  // The pointer entered (or left) the widget: the compass shows while it is in.
  bool set_pointer_inside(bool inside);
  // The pointer moved to (x, y); returns whether the hovered direction changed.
  bool pointer_moved(int x, int y);
  // A left press at (x, y): the word walked, or null when nothing happened.
  const char* pointer_pressed(int x, int y);
  bool pointer_inside() const { return pointer_inside_; }
  int hovered() const { return hovered_; }

  // --- painting ---

  // The whole widget, widget_size() square, with labels from `glyphs`; an
  // empty bitmap is made that size first.
  void paint(kesl_bitmap& bitmap, const kesl_glyph_table& glyphs);
  // The map picture, redrawn first when the map, the terrain table or the
  // login changed since it was last drawn.
  const kesl_bitmap& picture();

  // --- state for tests and the owner ---

  const kesl_automap_grid& grid() const { return grid_; }
  kesl_automap_offset offset() const { return offset_; }
  int effect_kind() const { return effect_kind_; }
  int effect_counter() const { return effect_counter_; }
  int speed_boost() const { return boost_; }
  size_t queued() const { return queue_.size(); }

 private:
  void redraw_picture();
  void paint_compass(kesl_bitmap& bitmap, const kesl_glyph_table& glyphs);

  kesl_automap_port* port_;
  int cell_size_;
  kesl_automap_grid grid_;
  kesl_bitmap picture_;
  bool picture_stale_ = true;
  bool picture_logged_in_ = false;
  unsigned picture_generation_ = 0;
  int picture_cell_size_ = 0;

  kesl_automap_offset offset_;
  int effect_kind_ = 0;
  int effect_counter_ = 0;
  int boost_ = 0;
  bool running_ = false;
  std::deque<std::string> queue_;

  int exits_ = 0;
  bool pointer_inside_ = false;
  int hovered_ = KESL_HEADING_NONE;
};
