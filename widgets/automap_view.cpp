/*
 * Turns map packets and pointer events into what the map widget shows. Each incoming map is parsed
 * into the grid with a slide offset and an optional square effect. tick, called repeatedly, eases
 * the offset to zero and advances the effect, and only then takes the next queued map, speeding up
 * while more wait. The grid's picture is cached and redrawn lazily when its inputs change. paint
 * lays that picture under a centre marker and, while the pointer is inside, a compass whose arrows
 * turn pointer positions into walk commands sent through the port.
 */
#include "widgets/automap_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/direction.h"
#include "core/log.h"
#include "widgets/automap_picture.h"

namespace {

// Indexed by heading value; entry 0 stands for no heading and has no word.
constexpr const char* heading_words[] = {nullptr,     "east",  "southeast", "south", "southwest",
                                         "west",      "northwest", "north", "northeast", "down",
                                         "up"};
// Same indexing as heading_words; entry 0 is 0, so no heading ever matches a bit in exits_.
constexpr int heading_exit_bits[] = {0, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x1, 0x2, 0x200, 0x100};
constexpr int last_heading = KESL_HEADING_UP;

void square_outline(kesl_bitmap& bitmap, int from, int to, const kesl_color& colour) {
  bitmap.DrawLine(from, from, to, from, colour);
  bitmap.DrawLine(from, to, to, to, colour);
  bitmap.DrawLine(from, from, from, to, colour);
  bitmap.DrawLine(to, from, to, to, colour);
}

// Black where a room is light, white where it is dark, channel by channel.
kesl_color contrast(const kesl_color& c) {
  // Thresholded per channel, so a main colour of {200, 100, 50} gives a marker of {0, 255, 255}.
  auto channel = [](int32_t v) { return v < 176 ? 255 : 0; };
  return {channel(c.r), channel(c.g), channel(c.b)};
}

struct arrow_colors {
  kesl_color fill, outline, label;
};

// Hover lightens the fill and tints the outline, and an existing exit brightens the arrow; an
// arrow that is neither hovered nor an exit has a grey label.
arrow_colors colors_for(bool hovered, bool exit) {
  if (hovered && exit) return {{255, 255, 255}, {64, 160, 64}, {255, 255, 255}};
  if (hovered) return {{128, 128, 128}, {64, 32, 32}, {255, 255, 255}};
  if (exit) return {{255, 255, 255}, {32, 64, 32}, {255, 255, 255}};
  return {{96, 96, 96}, {32, 32, 32}, {96, 96, 96}};
}

}  // namespace

const char* kesl_automap_heading_word(int heading) {
  return heading > 0 && heading <= last_heading ? heading_words[heading] : nullptr;
}

int kesl_automap_heading_exit_bit(int heading) {
  return heading > 0 && heading <= last_heading ? heading_exit_bits[heading] : 0;
}

// The right-hand corner strips are checked first, so Up and Down win over compass sectors: with a
// widget of 250 the strip is 40 pixels, and (230, 10) is Up. A point within cell_size + 1 of the
// centre hits nothing.
int kesl_automap_heading_at(int x, int y, int widget_size, int cell_size) {
  const int strip = widget_size * 16 / 100;
  if (x >= widget_size - strip) {
    if (y >= widget_size - strip) return KESL_HEADING_DOWN;
    if (y < strip) return KESL_HEADING_UP;
  }
  const int m = widget_size / 2;
  const int dx = x - m, dy = y - m;
  if (std::abs(dx) <= cell_size + 1 && std::abs(dy) <= cell_size + 1) return KESL_HEADING_NONE;
  // Adding 22 rounds to the nearest 45-degree sector, and sectors start at 1: a direction of 350
  // gives 372 / 45 + 1 = 9, which wraps to East.
  const int e = (kesl_direction(dx, dy) + 22) / 45 + 1;
  return e == 9 ? KESL_HEADING_EAST : e;
}

// Seven vertices around the arrow's centre, with offsets in whole multiples of the rounded quarter
// size. At 0 degrees and size 20, h is 5, giving (0,-20), (20,0), (10,0), (10,15), (-10,15),
// (-10,0), (-20,0): a head on top of a shaft.
kesl_arrow_points kesl_automap_arrow_points(double degrees, int size) {
  const double theta = degrees * 3.14159265358979323846 / 180.0;
  const int h = size / 4;
  const int hc = static_cast<int>(std::floor(h * std::cos(theta) + 0.5));
  const int hs = static_cast<int>(std::floor(h * std::sin(theta) + 0.5));
  const int hn = static_cast<int>(std::floor(-h * std::sin(theta) + 0.5));
  return {{{-4 * hn, -4 * hc},
           {4 * hc, 4 * hs},
           {2 * hc, 2 * hs},
           {2 * hc + 3 * hn, 2 * hs + 3 * hc},
           {-2 * hc + 3 * hn, 3 * hc - 2 * hs},
           {-2 * hc, -2 * hs},
           {-4 * hc, -4 * hs}}};
}

kesl_automap_view::kesl_automap_view(kesl_automap_port* port, int cell_size) : port_(port), cell_size_(9) {
  // OR with 1 turns an even request into the next odd value before clamping, so 8 becomes 9.
  cell_size_ = std::clamp(cell_size | 1, min_cell_size, max_cell_size);
}

void kesl_automap_view::queue_socket_data(const char* data, size_t length) {
  // Null data is dropped here; display_socket_data instead treats null as zero bytes.
  if (data == nullptr) return;
  // A map that arrives while earlier ones still wait goes behind them, so
  // the last map received is the one left on screen.
  if (!moving() && queue_.empty()) {
    display_socket_data(data, length);
    return;
  }
  // An oversized map is truncated to the limit and still queued.
  if (length > max_queued_bytes) {
    kesl_log_at(2, "queue_socket_data() - automap too big, got len %d.\n", static_cast<int>(length));
    length = max_queued_bytes;
  }
  // When the queue is full the oldest map goes, so the newest is always kept.
  if (queue_.size() >= max_queued_maps) {
    kesl_log_at(2,
                "Warning in kesl_automap_renderer::queue_socket_data() - %d maps waiting, the oldest "
                "is dropped.\n",
                static_cast<int>(queue_.size()));
    queue_.pop_front();
  }
  queue_.emplace_back(data, length);
}

void kesl_automap_view::display_socket_data(const char* data, size_t length) {
  const kesl_automap_parsed parsed =
      kesl_parse_automap(reinterpret_cast<const unsigned char*>(data), data == nullptr ? 0 : length);
  grid_ = parsed.grid;
  offset_ = kesl_automap_slide_offset(parsed.slide_letter, cell_size_);
  effect_kind_ = parsed.effect_kind;
  // Kind 1 starts the counter at 1 and grows it, and kind 2 starts at 9 and shrinks it; any other
  // kind shows no effect.
  effect_counter_ = effect_kind_ == 1 ? 1 : (effect_kind_ == 2 ? 9 : 0);
  picture_stale_ = true;
  running_ = true;
}

bool kesl_automap_view::wall_bump(int direction) {
  // A bump is refused while any animation runs or for a direction outside 0..7; the return value
  // tells whether it started.
  if (running_ || direction < 0 || direction > 7) return false;
  offset_ = kesl_automap_bump_offset(direction, cell_size_);
  if (port_ != nullptr) port_->play_wall_bump();
  running_ = true;
  return true;
}

void kesl_automap_view::clear_map() {
  grid_.clear();
  queue_.clear();
  offset_ = {};
  effect_kind_ = 0;
  effect_counter_ = 0;
  boost_ = 0;
  running_ = false;
  picture_stale_ = true;
}

void kesl_automap_view::set_cell_size(int size) {
  // The port is told even when the clamped size equals the old one.
  cell_size_ = std::clamp(size | 1, min_cell_size, max_cell_size);
  picture_stale_ = true;
  if (port_ != nullptr) port_->cell_size_changed(cell_size_);
}

bool kesl_automap_view::tick(const std::function<int(int)>& rnd) {
  if (!running_) return false;
  // About a third of the cell size, jittered by rnd(3), plus boost and at least 1: with cell size
  // 9 and rnd returning 1 the step is 3 + boost.
  const int step = std::max(1, (cell_size_ + rnd(3) - 1) / 3 + boost_);
  // Moves toward zero without overshooting: 5 with step 3 becomes 2, then 0.
  auto approach = [step](int& v) {
    if (v > 0) v = std::max(0, v - step);
    else if (v < 0) v = std::min(0, v + step);
  };
  approach(offset_.x);
  approach(offset_.y);
  if (effect_counter_ > 0) {
    if (effect_kind_ == 1) {
      effect_counter_ += std::max(1, boost_);
      if (effect_counter_ > 9) effect_counter_ = 0;
    } else if (effect_kind_ == 2) {
      effect_counter_ = std::max(0, effect_counter_ - (boost_ == 0 ? 1 : boost_));
    }
  }
  // The next queued map is taken only after the slide and the effect have both finished.
  if (moving()) return true;
  // With nothing queued, boost decays by one and the animation stops. True is still returned so
  // the caller paints this last frame.
  if (queue_.empty()) {
    if (boost_ > 0) --boost_;
    running_ = false;
    return true;
  }
  // The string is moved out before pop_front destroys the element it lives in.
  const std::string next = std::move(queue_.front());
  queue_.pop_front();
  display_socket_data(next.data(), next.size());
  // A backlog raises boost so queued maps play faster. Here boost only falls while above 1; it
  // reaches 0 only in the idle branch above.
  if (!queue_.empty()) ++boost_;
  else if (boost_ > 1) --boost_;
  return true;
}

bool kesl_automap_view::set_pointer_inside(bool inside) {
  // Leaving with an arrow still hovered counts as a change, so the caller repaints to drop the
  // highlight.
  const bool changed = inside != pointer_inside_ || (!inside && hovered_ != KESL_HEADING_NONE);
  pointer_inside_ = inside;
  if (!inside) hovered_ = KESL_HEADING_NONE;
  return changed;
}

bool kesl_automap_view::pointer_moved(int x, int y) {
  if (!logged_in()) return false;
  const int heading = kesl_automap_heading_at(x, y, widget_size(), cell_size_);
  // True only when the hovered heading changes, so the caller repaints only then.
  if (heading == hovered_) return false;
  hovered_ = heading;
  return true;
}

const char* kesl_automap_view::pointer_pressed(int x, int y) {
  if (!logged_in()) return nullptr;
  const char* word = kesl_automap_heading_word(kesl_automap_heading_at(x, y, widget_size(), cell_size_));
  // The centre and positions outside every sector have no word, so nothing is sent and null is
  // returned.
  if (word != nullptr) port_->walk(word, true);
  return word;
}

void kesl_automap_view::redraw_picture() {
  const bool in = logged_in();
  kesl_draw_automap_picture(picture_, grid_, kesl_automap_terrain(), cell_size_, in);
  picture_stale_ = false;
  picture_logged_in_ = in;
  picture_generation_ = kesl_automap_terrain().generation();
  picture_cell_size_ = cell_size_;
}

const kesl_bitmap& kesl_automap_view::picture() {
  // Redraws when marked stale or when the login state, terrain generation or cell size differs
  // from those the picture was drawn with.
  if (picture_stale_ || picture_logged_in_ != logged_in() ||
      picture_generation_ != kesl_automap_terrain().generation() || picture_cell_size_ != cell_size_)
    redraw_picture();
  return picture_;
}

void kesl_automap_view::paint(kesl_bitmap& bitmap, const kesl_glyph_table& glyphs) {
  const int w = widget_size(), s = cell_size_, m = w / 2;
  if (!bitmap.IsOk()) bitmap.Create(w, w);
  bitmap.Clear({0, 0, 0});
  if (!logged_in()) return;
  const kesl_color white{255, 255, 255};
  if (effect_counter_ > 0) {
    // While the effect runs it replaces the map with three nested white squares of half-side s *
    // counter - i; with s 9 and counter 9 the outer square reaches 81 pixels from the centre.
    for (int i = 0; i < 3; ++i) square_outline(bitmap, m + i - s * effect_counter_, m + s * effect_counter_ - i, white);
    return;
  }
  const int half = kesl_automap_grid_cells * s / 2;
  // The picture is centred on the widget and shifted against offset_, so the map slides into place
  // as tick shrinks the offset.
  bitmap.DrawBitmapIgnoreAlpha(picture(), m - half - offset_.x - 1, m - half - offset_.y - 1);
  constexpr int centre_cell = kesl_automap_grid_cells / 2;
  // The centre marker takes the contrast of the centre room's main terrain colour, or white where
  // there is no room.
  const kesl_color mark = grid_.room(centre_cell, centre_cell)
                              ? contrast(kesl_automap_terrain().colors(grid_.value(centre_cell, centre_cell, KESL_ROOM_TERRAIN)).main)
                              : white;
  square_outline(bitmap, m - s / 2, m + s / 2, mark);
  square_outline(bitmap, m - s / 2 + 1, m + s / 2 - 1, mark);
  if (pointer_inside_) paint_compass(bitmap, glyphs);
}

void kesl_automap_view::paint_compass(kesl_bitmap& bitmap, const kesl_glyph_table& glyphs) {
  const int w = widget_size(), m = w / 2;
  // Straight arrows sit 41 percent of the width from the centre. Diagonals sit 71 percent of that
  // on each axis, which puts them at about the same radius. Up and Down sit in the right-hand
  // corners.
  const int a = w * 41 / 100, d = a * 71 / 100, l = w * 92 / 100;
  const int straight = w * 20 / 250, diagonal = w / 10;
  struct arrow {
    int heading;
    const char* label;
    int x, y;
    double degrees;
    int size;
  };
  const arrow arrows[] = {
      {KESL_HEADING_NORTH, "N", m, m - a, 0, straight},
      {KESL_HEADING_SOUTH, "S", m, m + a, 180, straight},
      {KESL_HEADING_EAST, "E", m + a, m, 90, straight},
      {KESL_HEADING_WEST, "W", m - a, m, 270, straight},
      {KESL_HEADING_NORTHWEST, "NW", m - d, m - d, -45, diagonal},
      {KESL_HEADING_NORTHEAST, "NE", m + d, m - d, 45, diagonal},
      {KESL_HEADING_SOUTHWEST, "SW", m - d, m + d, -135, diagonal},
      {KESL_HEADING_SOUTHEAST, "SE", m + d, m + d, 135, diagonal},
      {KESL_HEADING_DOWN, "D", l, l, 180, straight},
      {KESL_HEADING_UP, "U", l, w * 8 / 100, 0, straight},
  };
  const kesl_size one_letter = kesl_bitmap::MeasureText(glyphs, "W");
  const kesl_size two_letters = kesl_bitmap::MeasureText(glyphs, "NW");
  // Lines drawn at these eight one-pixel offsets put a black rim around each arrow before it is
  // filled.
  constexpr kesl_point halo[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const arrow& ar : arrows) {
    const kesl_arrow_points shape = kesl_automap_arrow_points(ar.degrees, ar.size);
    const bool exit = (exits_ & kesl_automap_heading_exit_bit(ar.heading)) != 0;
    const arrow_colors c = colors_for(hovered_ == ar.heading, exit);
    for (int i = 0; i < 7; ++i) {
      const kesl_point& p = shape.points[i];
      const kesl_point& q = shape.points[(i + 1) % 7];
      for (const kesl_point& o : halo)
        bitmap.DrawLine(ar.x + p.x + o.x, ar.y + p.y + o.y, ar.x + q.x + o.x, ar.y + q.y + o.y, {0, 0, 0});
    }
    bitmap.DrawPolygon(7, shape.points, ar.x, ar.y, c.fill, c.outline);
    // Labels are centred on the arrow using the measured size of "W" or "NW", chosen by the
    // label's length.
    const kesl_size& text = ar.label[1] == '\0' ? one_letter : two_letters;
    bitmap.DrawText(glyphs, ar.label, ar.x - text.width / 2, ar.y - text.height / 2, c.label);
  }
}
