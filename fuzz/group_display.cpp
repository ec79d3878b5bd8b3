// fuzz-libs: vellmoor_widgets vellmoor_core
// Group data from the server through the line parser and onto a panel of a
// size taken from the input: the parser must stay inside the data, names
// stay within their limit, the panel height within its cap, and painting
// must stay defined for any numbers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/log.h"
#include "fuzz/block_glyphs.h"
#include "widgets/bitmap.h"
#include "widgets/glyph_table.h"
#include "widgets/group_status.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    kesl_set_debug_level(0);
    return true;
  }();
  (void)quiet;
  if (size < 5) return 0;
  const int width = 1 + data[0] % 200;
  const int cap = 1 + data[1] * 4;
  const int text_height = data[2] % 40 - 5;  // odd fonts give odd, even negative, rows
  kesl_group_style style;
  style.placement = 1 + (data[3] & 1);
  style.orientation = 1 + ((data[3] >> 1) & 1);
  style.inverted = (data[3] >> 2) & 1;
  const bool default_rows = (data[3] >> 3) & 1;
  // The data is copied so that reading past its end is caught.
  const std::vector<char> text(data + 4, data + size);

  const std::vector<kesl_group_member> members = kesl_parse_group(text.data(), text.size());
  for (const kesl_group_member& m : members) {
    if (m.kind < 0 || m.kind > 2 || m.name.size() > kesl_group_member::max_name) __builtin_trap();
  }
  const kesl_group_row_heights rows =
      default_rows ? kesl_group_row_heights{} : kesl_group_row_heights_for(text_height);
  const int height = kesl_group_panel_height(members, rows, cap);
  if (height < 1 || height > cap) __builtin_trap();

  kesl_bitmap panel(width, height);
  kesl_paint_group(panel, fuzz_block_glyphs(), members, rows, style);
  const int index = kesl_group_member_at(members, rows, data[4]);
  if (index >= static_cast<int>(members.size())) __builtin_trap();
  return 0;
}
