// fuzz-libs: vellmoor_widgets vellmoor_core
// The status display, status bar and sky bar painted from arbitrary server
// values and window sizes: every product of server numbers must stay
// defined (UBSan) and every pixel written inside the bitmap (ASan).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>

#include "core/log.h"
#include "fuzz/block_glyphs.h"
#include "core/random.h"
#include "widgets/bitmap.h"
#include "widgets/glyph_table.h"
#include "widgets/sky.h"
#include "widgets/status_bar_painter.h"
#include "widgets/status_layout.h"
#include "widgets/status_painter.h"

namespace {

// Takes values from the front of the input; zeros once it is used up.
struct reader {
  // The unread part of the input. next_byte advances data and shrinks size together, so both
  // always describe the same remainder.
  const uint8_t* data;
  size_t size;
  // Builds a big-endian value from four bytes: 0x80 0x00 0x00 0x01 gives 0x80000001, which the
  // cast makes negative. Once the input runs out, the missing low bytes read as zero.
  int32_t next_int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | next_byte();
    return static_cast<int32_t>(v);
  }
  uint8_t next_byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::string rest() { return std::string(reinterpret_cast<const char*>(data), size); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    kesl_set_debug_level(0);
    return true;
  }();
  (void)quiet;
  reader in{data, size};
  // Width stays within 1 to 1600 and height (below) within 1 to 80, so every bitmap here has at
  // least one pixel.
  const int width = 1 + (in.next_byte() << 8 | in.next_byte()) % 1600;
  const int height = 1 + in.next_byte() % 80;
  // This one byte drives the rest. Bits 0 to 2 choose the display parts and the sky flags, bit 3
  // scroll lock and flashing, bits 4 to 7 the edge flags, and the low bits the icons.
  const uint8_t flags = in.next_byte();
  const kesl_status_display_parts parts{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
  const auto text_width = [](const char* text) { return kesl_bitmap::MeasureText(fuzz_block_glyphs(), text).width; };

  kesl_status_display_values values;
  values.hp = in.next_int();
  values.max_hp = in.next_int();
  values.mana = in.next_int();
  values.max_mana = in.next_int();
  values.move = in.next_int();
  values.max_move = in.next_int();
  values.enemy_hp_percent = in.next_int();
  const int minute = in.next_int();
  const int ping = in.next_int();
  const std::string rest = in.rest();
  values.enemy_name = rest.substr(0, 40);
  // The experience text stops at the first NUL of the rest, while the name above may keep NULs.
  kesl_parse_experience(rest.c_str(), values.exp);

  kesl_status_display_picture picture;
  picture.values = &values;
  picture.parts = parts;
  picture.layout = kesl_layout_status_display(width, height, parts, text_width, 9);
  picture.edge_flags = flags >> 4;
  // Flash state is 0 when bit 3 is clear, else 1 plus bit 0; flags 0x09 give 2.
  picture.flash_state = (flags >> 3) & 1 ? 1 + (flags & 1) : 0;
  kesl_bitmap display(width, height);
  kesl_paint_status_display(display, fuzz_block_glyphs(), picture);
  (void)kesl_status_display_tooltip(picture.layout, parts, width / 2, height / 2);

  kesl_status_bar_state state;
  state.ping_ms = ping;
  state.time_text = rest.substr(0, 20);
  state.scroll_locked = flags & 8;
  for (int i = 0; i < kesl_status_bar_state::icon_count; ++i) state.icons[i] = (flags >> i) & 1;
  kesl_status_bar_images images;
  images.scroll_lock.Create(21, 21);
  for (kesl_bitmap& icon : images.icons) icon.Create(17, 17);
  const kesl_status_bar_layout bar_layout = kesl_layout_status_bar(width, height, text_width, 9);
  kesl_bitmap bar(width, height);
  kesl_paint_status_bar(bar, fuzz_block_glyphs(), state, bar_layout, images, 15, 0);
  (void)kesl_status_bar_tooltip(state, bar_layout, width - 5);

  // Built once, on the first run, and shared by all later runs.
  static const kesl_star_table stars = [] {
    kesl_random_generator generator;
    return kesl_make_star_table(generator);
  }();
  const kesl_sky sky{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, minute, true};
  // The layout may give the sky no width or height, so the bitmap is kept at least 1 by 1.
  kesl_bitmap sky_bitmap(std::max(1, bar_layout.sky_width), std::max(1, bar_layout.sky_height));
  kesl_paint_sky(sky_bitmap, sky, stars);
  return 0;
}
