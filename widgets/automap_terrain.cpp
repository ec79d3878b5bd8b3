/*
 * Keeps the process-wide terrain colour table. set turns parallel 0xRRGGBB lists into main, shade
 * and light colours, and fills any zero shade or light value from the main colour. Each set or
 * clear bumps a generation counter that drawn pictures compare against to know they are out of
 * date.
 */
#include "widgets/automap_terrain.h"

#include <algorithm>

kesl_color kesl_scale_color(uint32_t rgb, int percent) {
  auto channel = [percent](uint32_t value) {
    // Each channel is masked to its own byte before scaling, so 0x804020 at 120 percent gives
    // r=153, g=76, b=38; min caps overflow, so 0xF0 at 120 percent gives 288, stored as 255.
    return static_cast<int32_t>(std::min<uint32_t>(255, (value & 0xFF) * percent / 100));
  };
  return {channel(rgb >> 16), channel(rgb >> 8), channel(rgb)};
}

void kesl_automap_terrain_table::set(const std::vector<uint32_t>& main,
                                     const std::vector<uint32_t>& unused,
                                     const std::vector<uint32_t>& shade,
                                     const std::vector<uint32_t>& light) {
  const size_t n = std::min({main.size(), unused.size(), shade.size(), light.size()});
  entries_.clear();
  entries_.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    entries_.push_back({kesl_scale_color(main[i], 100),
                        shade[i] != 0 ? kesl_scale_color(shade[i], 100) : kesl_scale_color(main[i], 85),
                        light[i] != 0 ? kesl_scale_color(light[i], 100) : kesl_scale_color(main[i], 120)});
  }
  // Bumped even when the new lists equal the old ones, so every set makes each cached picture
  // redraw.
  ++generation_;
}

void kesl_automap_terrain_table::clear() {
  entries_.clear();
  ++generation_;
}

const kesl_terrain_colors& kesl_automap_terrain_table::colors(int index) const {
  // A static lets an out-of-range index still return a reference; its default colours are the
  // black the header promises.
  static const kesl_terrain_colors black{};
  if (index < 0 || index >= size()) return black;
  return entries_[static_cast<size_t>(index)];
}

kesl_automap_terrain_table& kesl_automap_terrain() {
  static kesl_automap_terrain_table table;
  return table;
}
