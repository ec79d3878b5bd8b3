#pragma once
// The terrain table of the map: for each terrain index the colours its rooms
// are drawn in. One table serves every map of the process; the server
// replaces it as a whole.

#include <cstdint>
#include <vector>

#include "widgets/color.h"

struct kesl_terrain_colors {
  kesl_color main;
  kesl_color shade;
  kesl_color light;
  constexpr bool operator==(const kesl_terrain_colors&) const = default;
};

// Each channel of 0xRRGGBB times percent / 100, capped at 255.
kesl_color kesl_scale_color(uint32_t rgb, int percent);

class kesl_automap_terrain_table {
 public:
  // Entry i is (main[i], unused[i], shade[i], light[i]); the table has as
  // many entries as the shortest list. A zero shade or light value derives
  // that colour from the main one (85 and 120 percent).
  void set(const std::vector<uint32_t>& main, const std::vector<uint32_t>& unused,
           const std::vector<uint32_t>& shade, const std::vector<uint32_t>& light);
  void clear();

  int size() const { return static_cast<int>(entries_.size()); }
  // All black for an index with no entry.
  const kesl_terrain_colors& colors(int index) const;
  // Changes with every replacement, so a drawn picture can tell it is stale.
  unsigned generation() const { return generation_; }

 private:
  std::vector<kesl_terrain_colors> entries_;
  unsigned generation_ = 0;
};

// The process-wide table every map draws with.
kesl_automap_terrain_table& kesl_automap_terrain();
